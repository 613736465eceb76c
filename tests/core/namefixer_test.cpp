#include "namefixer.h"

#include <gtest/gtest.h>

TEST(NameFixer, ScrapsTrailingDigitsOnly)
{
    EXPECT_EQ(NameFixer::stringScrapEndDigits("Rectangle 12"), QString("Rectangle "));
    EXPECT_EQ(NameFixer::stringScrapEndDigits("12ab34"), QString("12ab"));
    EXPECT_EQ(NameFixer::stringScrapEndDigits("Circle"), QString("Circle"));
}

TEST(NameFixer, NumbersFromZeroAfterTheBaseName)
{
    QString asked;
    auto inUse = [&](const QStringList& names) {
        return [&asked, names](const QString& base) {
            asked = base;
            return names;
        };
    };
    EXPECT_EQ(NameFixer::makeNameUnique("Circle", inUse({"Rect"})), QString("Circle"));
    EXPECT_EQ(NameFixer::makeNameUnique("Circle", inUse({"Circle", "Circle 0"})),
              QString("Circle 1"));
    EXPECT_EQ(NameFixer::makeNameUnique("Circle 3", inUse({"Circle 3"})), QString("Circle 0"));
    EXPECT_EQ(asked, QString("Circle"));
    EXPECT_EQ(NameFixer::makeNameUnique("12", inUse({})), QString("Object 0"));
    EXPECT_EQ(asked, QString("Object"));
}
