#include "GUI/editablecombobox.h"
#include "GUI/fontswidget.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(FontsWidget, OnlyASizeAboveZeroLeaves)
{
    struct Case
    {
        QString typed;
        qreal sent; // 0: nothing leaves
    };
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

} // namespace
