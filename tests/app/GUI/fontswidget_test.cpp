/*
 * Drives the font panel through its combo boxes and buttons and checks which signals leave it.
 * Edits by the user send a size, a family with its style, or an alignment, while settings shown
 * from a text box send nothing, so that displaying a value cannot change it. The spies are cleared
 * between steps because setting up a field can itself emit. Tests that need particular styles
 * search the installed fonts and skip when none fit.
 */
#include "GUI/actionbutton.h"
#include "GUI/editablecombobox.h"
#include "GUI/fontswidget.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// the first family that has (or lacks) a style name, other than the one excluded
QString familyWith(const QString& style, const bool has, const QString& except = QString())
{
    const QFontDatabase fonts;
    for (const QString& family : fonts.families()) {
        if (family != except && fonts.styles(family).contains(style) == has)
            return family;
    }
    // An empty name means that no installed family fits, and callers skip their test on it.
    return QString();
}

TEST(FontsWidget, OnlyASizeAboveZeroLeaves)
{
    struct Case
    {
        QString typed;
        qreal sent; // 0: nothing leaves
    };
    // "0" and "-4" are numbers but not above zero, and "1e" is merely the beginning of one, such
    // as 1e2.
    const Case cases[] = {
        {"", 0}, {"12", 12}, {"10.5", 10.5}, {"abc", 0}, {"0", 0}, {"-4", 0}, {"1e", 0},
    };
    FontsWidget widget;
    QSignalSpy sizes(&widget, &FontsWidget::fontSizeChanged);
    for (const Case& c : cases) {
        sizes.clear();
        widget.sizeCombo()->setEditText(c.typed);
        if (c.sent == 0) {
            EXPECT_EQ(sizes.count(), 0) << c.typed.toStdString();
        } else {
            // ASSERT stops before at(0) would read from an empty list.
            ASSERT_EQ(sizes.count(), 1) << c.typed.toStdString();
            EXPECT_EQ(sizes.at(0).at(0).toReal(), c.sent);
        }
    }
}

TEST(FontsWidget, ShowingATextBoxsSettingsSendsNothing)
{
    FontsWidget widget;
    QSignalSpy sizes(&widget, &FontsWidget::fontSizeChanged);
    QSignalSpy families(&widget, &FontsWidget::fontFamilyAndStyleChanged);
    // 23.5 is exact in binary, so the float turns into the text "23.5" without stray digits.
    widget.setDisplayedSettings(widget.familyCombo()->itemText(0), kFontStyle(), 23.5f);
    EXPECT_EQ(widget.sizeCombo()->currentText(), "23.5");
    EXPECT_EQ(sizes.count(), 0);
    EXPECT_EQ(families.count(), 0);
}

TEST(FontsWidget, StyleNamesJoinWeightAndSlant)
{
    struct Case
    {
        int weight;
        int slant;
        const char* name;
    };
    // Regular gives way to a slant, so 400 italic is plain "Italic". Weights between the usual
    // hundreds do not round one way: 250 goes up to Light at 300, while 650 goes down to Demi Bold
    // at 600 and 850 to Extra Bold at 800.
    const Case cases[] = {
        {400, kFontStyle::upright, "Regular"},    {400, kFontStyle::italic, "Italic"},
        {700, kFontStyle::upright, "Bold"},       {700, kFontStyle::oblique, "Bold Oblique"},
        {100, kFontStyle::upright, "Thin"},       {250, kFontStyle::italic, "Light Italic"},
        {500, kFontStyle::upright, "Medium"},     {650, kFontStyle::upright, "Demi Bold"},
        {850, kFontStyle::upright, "Extra Bold"}, {1000, kFontStyle::upright, "Black"},
    };
    for (const Case& c : cases) {
        kFontStyle style;
        style.weight = c.weight;
        style.slant = c.slant;
        EXPECT_EQ(FontsWidget::sStyleName(style), c.name) << c.weight << " " << c.slant;
    }
}

TEST(FontsWidget, TypedSizesLeaveAsTheyAreTyped)
{
    FontsWidget widget;
    QSignalSpy sizes(&widget, &FontsWidget::fontSizeChanged);
    QLineEdit* const field = widget.sizeCombo()->lineEdit();
    field->clear();
    // Emptying the field may have sent something, which must not count below.
    sizes.clear();
    // The field reads "1", "12", "1" and then nothing. The first three each send a size and the
    // empty text does not, so four keys give three signals.
    QTest::keyClicks(field, "12");
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_EQ(sizes.count(), 3);
    EXPECT_EQ(sizes.at(0).at(0).toReal(), 1);
    EXPECT_EQ(sizes.at(1).at(0).toReal(), 12);
    EXPECT_EQ(sizes.at(2).at(0).toReal(), 1);
}

TEST(FontsWidget, AnotherFamilyKeepsTheStyleItHasAndTheTypedSize)
{
    const QString bold = familyWith("Bold", true);
    const QString otherBold = familyWith("Bold", true, bold);
    const QString noBold = familyWith("Bold", false);
    if (bold.isEmpty() || otherBold.isEmpty() || noBold.isEmpty())
        GTEST_SKIP() << "needs two font families with a Bold style and one without";
    FontsWidget widget;
    QString sentFamily;
    kFontStyle sentStyle;
    // Only the latest signal is kept, so the checks below see what the last change sent.
    QObject::connect(&widget, &FontsWidget::fontFamilyAndStyleChanged,
                     [&](const QString& family, const kFontStyle& style) {
                         sentFamily = family;
                         sentStyle = style;
                     });
    widget.familyCombo()->setCurrentText(bold);
    widget.styleCombo()->setCurrentText("Bold");
    widget.sizeCombo()->setEditText("13.5");

    widget.familyCombo()->setCurrentText(otherBold);
    EXPECT_EQ(widget.styleCombo()->currentText(), "Bold");
    EXPECT_EQ(widget.sizeCombo()->currentText(), "13.5");
    EXPECT_EQ(sentFamily, otherBold);
    // A lower bound leaves room for fonts whose Bold is not exactly 700.
    EXPECT_GE(sentStyle.weight, 600);

    // This family has no Bold to keep, so the selection falls back to its first style, while the
    // size stays.
    widget.familyCombo()->setCurrentText(noBold);
    EXPECT_EQ(widget.styleCombo()->currentIndex(), 0);
    EXPECT_EQ(widget.sizeCombo()->currentText(), "13.5");
}

TEST(FontsWidget, ShownSettingsSelectTheStyleTheFamilyHas)
{
    const QString family = familyWith("Bold", true);
    // The last step asks for a weight named Black, so a family that has this style would prove
    // nothing.
    if (family.isEmpty() || QFontDatabase().styles(family).contains("Black"))
        GTEST_SKIP() << "needs a font family with a Bold style and without Black";
    FontsWidget widget;
    kFontStyle style;
    style.weight = 700;
    widget.setDisplayedSettings(family, style, 12);
    EXPECT_EQ(widget.familyCombo()->currentText(), family);
    EXPECT_EQ(widget.styleCombo()->currentText(), "Bold");
    EXPECT_EQ(widget.sizeCombo()->currentText(), "12");
    // a style the family lacks leaves the combo as it was
    style.weight = 950;
    widget.setDisplayedSettings(family, style, 10.5f);
    // The size is updated even though the style was not found.
    EXPECT_EQ(widget.styleCombo()->currentText(), "Bold");
    EXPECT_EQ(widget.sizeCombo()->currentText(), "10.5");
}

TEST(FontsWidget, BothCentreButtonsSendTheCombinedCentreFlags)
{
    struct Case
    {
        int button; // in layout order: left, centre, right, top, vertical centre, bottom
        bool vertical;
        Qt::Alignment sent;
    };
    // Buttons 1 and 4 are the two centres. Both send AlignCenter, not the flag of their own
    // direction, so a receiver has to tell them apart by the signal.
    const Case cases[] = {
        {0, false, Qt::AlignLeft}, {1, false, Qt::AlignCenter}, {2, false, Qt::AlignRight},
        {3, true, Qt::AlignTop},   {4, true, Qt::AlignCenter},  {5, true, Qt::AlignBottom},
    };
    FontsWidget widget;
    // The cases index this list, so it relies on the buttons being created in layout order and on
    // there being six of them.
    const auto buttons = widget.findChildren<ActionButton*>();
    ASSERT_EQ(buttons.count(), 6);
    QList<Qt::Alignment> horizontal;
    QList<Qt::Alignment> vertical;
    QObject::connect(&widget, &FontsWidget::textAlignmentChanged,
                     [&](const Qt::Alignment a) { horizontal << a; });
    QObject::connect(&widget, &FontsWidget::textVAlignmentChanged,
                     [&](const Qt::Alignment a) { vertical << a; });
    for (const Case& c : cases) {
        horizontal.clear();
        vertical.clear();
        QTest::mousePress(buttons.at(c.button), Qt::LeftButton);
        QTest::mouseRelease(buttons.at(c.button), Qt::LeftButton);
        // Comparing whole lists also shows that a press with its release sends exactly one signal.
        EXPECT_EQ(c.vertical ? vertical : horizontal, QList<Qt::Alignment>{c.sent}) << c.button;
        EXPECT_TRUE((c.vertical ? horizontal : vertical).isEmpty()) << c.button;
    }
    // AlignHCenter is 0x04 and AlignVCenter is 0x80, which together make 0x84.
    EXPECT_EQ(int(Qt::AlignCenter), 0x84);
}

} // namespace
