/*
 * Checks the HTML built for single-line tooltips, and that a widget bound with connectAppFont()
 * keeps its own font until the font size setting changes.
 */
#include "sizesetter.h"
#include "uihelpers.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(UiHelpers, SingleLineTooltipsWithAndWithoutShortcut)
{
    EXPECT_EQ(gSingleLineTooltip("Raise"), "<p style='white-space:pre'>Raise</p>");
    EXPECT_EQ(gSingleLineTooltip("Raise", "Page Up"),
              "<p style='white-space:pre'>Raise <font color='grey'>Page Up</font></p>");
}

TEST(UiHelpers, AppFontIsTakenOnlyWhenTheFontSizeChanges)
{
    const int oldSize = kSizesUI::font.get();
    QFont own = QApplication::font();
    // Seven points above the application font, so the first size check fails if connecting alone
    // applied the application font.
    own.setPointSize(QApplication::font().pointSize() + 7);
    auto widget = std::make_unique<QWidget>();
    widget->setFont(own);
    connectAppFont(widget.get());
    EXPECT_EQ(widget->font().pointSize(), own.pointSize());

    kSizesUI::font.set(oldSize + 3);
    EXPECT_EQ(widget->font().pointSize(), QApplication::font().pointSize());

    widget.reset();
    // nothing reaches the destroyed widget
    kSizesUI::font.set(oldSize);
}

} // namespace
