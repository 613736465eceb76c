/*
 * Checks the conversions between plain values and their XML text: matrices, numbers and blend
 * modes. Matrix and number parsing throws on malformed text, and chainOf collects the messages for
 * comparison, while an unknown blend mode quietly becomes source-over. The last test feeds damaged
 * text through the parsers and counts the failures.
 */
#include "XML/xmlexporthelpers.h"

#include "core/ziptestutils.h"
#include "support/mutations.h"

#include <gtest/gtest.h>

using namespace XmlExportHelpers;
using ziptest::chainOf;

TEST(XmlExportHelpersTest, MatrixTextUsesSixSignificantDigits)
{
    // Six digits lose precision: 1234567 is written as 1.23457e+06 and would read back as 1234570.
    EXPECT_EQ(matrixToString(QTransform()), "1 0 0 1 0 0");
    EXPECT_EQ(matrixToString(QTransform::fromTranslate(0.1234567, -2)), "1 0 0 1 0.123457 -2");
    EXPECT_EQ(matrixToString(QTransform(2.5, -0.5, 1e-7, 1234567, 0, 3)),
              "2.5 -0.5 1e-07 1.23457e+06 0 3");
}

TEST(XmlExportHelpersTest, MatrixTextParsesSixNumbersOnly)
{
    const QTransform m = stringToMatrix("  2 0.5   -1 4 10.25    -3 ");
    EXPECT_EQ(m, QTransform(2, 0.5, -1, 4, 10.25, -3));
    // Exact equality holds because each number here fits into six digits.
    EXPECT_EQ(stringToMatrix(matrixToString(m)), m);

    // Five, seven or no numbers are refused and the whole text is quoted; with the right count, a
    // bad number is named alone.
    for (const QString bad : {"1 0 0 1 0", "1 0 0 1 0 0 0", "", "   "}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(chainOf([&] { stringToMatrix(bad); }),
                  QStringList({"Invalid matrix value '" + bad + "'"}));
    }
    EXPECT_EQ(chainOf([] { stringToMatrix("1 0 0 1 x 0"); }), QStringList({"Invalid value x"}));
}

TEST(XmlExportHelpersTest, NumbersParseStrictlyAndIgnoreLocale)
{
    const QLocale old;
    // German uses a comma as decimal sign, so 2.5 only parses if the default locale is ignored.
    // The default is process-wide and is put back below for later tests.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_DOUBLE_EQ(stringToDouble("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(stringToDouble("-1e3"), -1000);
    EXPECT_EQ(stringToInt("-42"), -42);
    QLocale::setDefault(old);

    struct Case
    {
        QString text;
        bool asInt;
    };
    // 99999999999 is beyond the int maximum of 2147483647, and 0x10 fails because only decimal
    // digits are read.
    const Case cases[] = {
        {"1.5", true},         {"", true},  {"12abc", true}, {"0x10", true},
        {"99999999999", true}, {"", false}, {"2,5", false},  {"abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto chain = c.asInt ? chainOf([&] { stringToInt(c.text); })
                                   : chainOf([&] { stringToDouble(c.text); });
        EXPECT_EQ(chain, QStringList({"Invalid value " + c.text}));
    }
    // The references point into text, which therefore has to stay alive through both calls.
    const QString text = "7 8.5";
    EXPECT_EQ(stringToInt(text.leftRef(1)), 7);
    EXPECT_DOUBLE_EQ(stringToDouble(text.midRef(2)), 8.5);
}

TEST(XmlExportHelpersTest, BlendModeTableRoundTripsAndFallsBackToSourceOver)
{
    const std::pair<int, const char*> named[] = {
        {3, "svg:src-over"},    {6, "svg:dst-in"},       {8, "svg:dst-out"},
        {9, "svg:src-atop"},    {10, "svg:dst-atop"},    {12, "svg:plus"},
        {14, "svg:screen"},     {15, "svg:overlay"},     {16, "svg:darken"},
        {17, "svg:lighten"},    {18, "svg:color-dodge"}, {19, "svg:color-burn"},
        {20, "svg:hard-light"}, {21, "svg:soft-light"},  {22, "svg:difference"},
        {24, "svg:multiply"},   {25, "svg:hue"},         {26, "svg:saturation"},
        {27, "svg:color"},      {28, "svg:luminosity"},
    };
    // Starts with every code and loses the named ones, so a mode added to the enum without a row
    // ends up in the list below and fails the comparison.
    QList<int> unnamed;
    for (int code = 0; code <= static_cast<int>(kBlendMode::kLastMode); code++)
        unnamed << code;
    for (const auto& n : named) {
        SCOPED_TRACE(n.second);
        const auto mode = static_cast<kBlendMode>(n.first);
        EXPECT_EQ(blendModeToString(mode), n.second);
        EXPECT_EQ(stringToBlendMode(n.second), mode);
        unnamed.removeAll(n.first);
    }
    // clear, source, destination, destination-over, source-in, source-out, xor,
    // modulate and exclusion have no name of their own.
    EXPECT_EQ(unnamed, QList<int>({0, 1, 2, 4, 5, 7, 11, 13, 23}));
    // These modes do not survive a save: code 13 is written as svg:src-over and reads back as
    // kSrcOver.
    for (const int code : unnamed) {
        SCOPED_TRACE(code);
        const QString text = blendModeToString(static_cast<kBlendMode>(code));
        EXPECT_EQ(text, "svg:src-over");
        EXPECT_EQ(stringToBlendMode(text), kBlendMode::kSrcOver);
    }
    for (const QString text : {"SVG:Multiply", "svg:multiply ", "", "svg:exclusion"}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(stringToBlendMode(text), kBlendMode::kSrcOver);
    }
}

// Seeded damage to the text forms of plain values: each parses or fails with
// an error.
TEST(XmlExportHelpers, DamagedValueTextsParseOrFailCleanly)
{
    using namespace XmlExportHelpers;
    const QList<QByteArray> tokens = {"nan", "inf", "-", "e", "1e999", "0x10", " ", "2147483648"};
    const int errors = kelotest::readMutations(
        "1 0.5 -0.25 1 12.5 -7", 3000, 1220,
        [](const QByteArray& bytes) {
            const QString text = QString::fromUtf8(bytes);
            // An error here ends the callback, so the later parsers only see text that passed as a
            // matrix.
            stringToMatrix(text);
            stringToBlendMode(text);
            const auto first = text.section(' ', 0, 0);
            stringToDouble(first);
            stringToEnum<kBlendMode>(first, 0, 3);
        },
        tokens);
    EXPECT_GT(errors, 0);
}
