/*
 * Checks how NameFixer strips trailing digits and finds a free name. makeNameUnique is given the
 * wanted name and a callback that receives the base name and returns the names in use, which the
 * tests answer from fixed lists.
 */
#include "namefixer.h"

#include <gtest/gtest.h>

TEST(NameFixer, ScrapsTrailingDigitsOnly)
{
    // The blank before the number stays.
    EXPECT_EQ(NameFixer::stringScrapEndDigits("Rectangle 12"), QString("Rectangle "));
    EXPECT_EQ(NameFixer::stringScrapEndDigits("12ab34"), QString("12ab"));
    EXPECT_EQ(NameFixer::stringScrapEndDigits("Circle"), QString("Circle"));
}

TEST(NameFixer, NumbersFromZeroAfterTheBaseName)
{
    QString asked;
    // The names are captured by value, because the list passed in ends with the calling statement,
    // while the base asked for is written to the variable outside.
    auto inUse = [&](const QStringList& names) {
        return [&asked, names](const QString& base) {
            asked = base;
            return names;
        };
    };
    EXPECT_EQ(NameFixer::makeNameUnique("Circle", inUse({"Rect"})), QString("Circle"));
    EXPECT_EQ(NameFixer::makeNameUnique("Circle", inUse({"Circle", "Circle 0"})),
              QString("Circle 1"));
    // A taken numbered name starts again from zero instead of counting on from 3, and the bare
    // "Circle" is not offered although it is free.
    EXPECT_EQ(NameFixer::makeNameUnique("Circle 3", inUse({"Circle 3"})), QString("Circle 0"));
    EXPECT_EQ(asked, QString("Circle"));
    // Without its digits nothing is left of "12", so "Object" serves as the base even with no
    // names in use.
    EXPECT_EQ(NameFixer::makeNameUnique("12", inUse({})), QString("Object 0"));
    EXPECT_EQ(asked, QString("Object"));
}

TEST(NameFixer, CountsOnlyNamesThatAreACandidate)
{
    struct Case
    {
        QStringList inUse;
        QString expected;
    };
    // The third case has a number too large for 32 bits, which must not wrap into a candidate. In
    // the last one the plain name is free, so it is kept whatever numbers are taken.
    const Case cases[] = {
        // not exactly base, blank and a number as the numbering writes it
        {{"Circle", "Circle 00", "Circle 01", "Circle -1", "Circle 0x", "Circle  0", "Circle0"},
         "Circle 0"},
        {{"Circle", "Circle 1", "Circle 0", "Circle 3"}, "Circle 2"},
        {{"Circle", "Circle 99999999999"}, "Circle 0"},
        {{"Circle 0", "Circle 1"}, "Circle"},
    };
    for (const Case& c : cases) {
        const auto names = [&c](const QString&) { return c.inUse; };
        EXPECT_EQ(NameFixer::makeNameUnique("Circle", names), c.expected)
            << c.inUse.join('|').toStdString();
    }
}

TEST(NameFixer, TakesTheFirstGapAmongManyNumberedNames)
{
    QStringList names{"Box"};
    for (int i = 0; i < 20000; i++) {
        if (i != 12345)
            names << "Box " + QString::number(i);
    }
    const auto inUse = [&names](const QString&) { return names; };
    EXPECT_EQ(NameFixer::makeNameUnique("Box", inUse), QString("Box 12345"));
    names << "Box 12345";
    // With the gap filled, 0 to 19999 are all taken, so 20000 is next.
    EXPECT_EQ(NameFixer::makeNameUnique("Box 7", inUse), QString("Box 20000"));
}
