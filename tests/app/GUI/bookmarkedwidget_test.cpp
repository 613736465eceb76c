/*
 * Checks how a strip of equal items shares a limited length between the items and two scroll
 * arrows, and how scrolling and removal change which items show. A table drives the resting
 * layouts, a second test follows one overfull strip through scrolling and a removal, and a third
 * covers the horizontal direction. The first two set the global widget size, which the expected
 * numbers are worked out for, and put it back on leaving.
 */
#include "GUI/bookmarkedwidget.h"
#include "sizesetter.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct StripCase
{
    const char* what;
    int items;
    int maxLength;
    int length;
    // the y of every item shown, in order, from the first shown one
    int firstShown;
    QVector<int> shownAt;
    // -1 when hidden
    int upLength;
    int downAt;
    int downLength;
};

TEST(BookmarkedWidget, ShowsWhatFitsBetweenItsArrows)
{
    const int oldSize = kSizesUI::widget.get();
    const auto restore = qScopeGuard([oldSize] { kSizesUI::widget.set(oldSize); });
    kSizesUI::widget.set(20);
    // Items are 64 long. Five need 320, more than 300; four take 256 and the remaining 44 make two
    // arrows of 22, so the lower arrow starts at 278. At 90, one item would leave only 26 for both
    // arrows, so none shows and each arrow takes 45.
    const StripCase cases[] = {
        {"three fit", 3, 300, 192, 0, {0, 64, 128}, -1, -1, -1},
        {"five do not", 5, 300, 300, 0, {22, 86, 150, 214}, 22, 278, 22},
        {"too short for one item between the arrows", 2, 90, 90, 0, {}, 45, 45, 45},
        {"no items", 0, 300, 0, 0, {}, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BookmarkedWidget strip(true, 64);
        strip.setMaximumHeight(c.maxLength);
        QVector<QWidget*> items;
        for (int i = 0; i < c.items; i++) {
            items << new QWidget;
            strip.addWidget(items.last());
        }
        strip.updateSize();
        EXPECT_EQ(strip.height(), c.length);
        EXPECT_EQ(strip.width(), 64);
        QVector<int> shownAt;
        for (const auto item : items) {
            // The strip itself is never shown, so isVisible() would be false for each item;
            // isHidden() tells the strip's own choice.
            if (!item->isHidden())
                shownAt << item->y();
        }
        EXPECT_EQ(shownAt, c.shownAt);
        EXPECT_EQ(strip.upArrow()->isHidden() ? -1 : strip.upArrow()->height(), c.upLength);
        EXPECT_EQ(strip.downArrow()->isHidden() ? -1 : strip.downArrow()->y(), c.downAt);
        EXPECT_EQ(strip.downArrow()->isHidden() ? -1 : strip.downArrow()->height(), c.downLength);
    }
}

TEST(BookmarkedWidget, ArrowsScrollAnItemAtATimeAndRemovalPullsBack)
{
    const int oldSize = kSizesUI::widget.get();
    const auto restore = qScopeGuard([oldSize] { kSizesUI::widget.set(oldSize); });
    kSizesUI::widget.set(20);
    BookmarkedWidget strip(true, 64);
    strip.setMaximumHeight(300);
    QVector<QWidget*> items;
    for (int i = 0; i < 5; i++) {
        items << new QWidget;
        strip.addWidget(items.last());
    }
    EXPECT_FALSE(strip.upArrow()->isEnabled());
    EXPECT_TRUE(strip.downArrow()->isEnabled());
    // Emitting the signal skips the button's enabled check, which lets the second emit below reach
    // the strip although the arrow is disabled by then.
    emit strip.downArrow()->pressed();
    // Four of the five items fit, so 1 is the last possible start.
    EXPECT_EQ(strip.firstShown(), 1);
    EXPECT_TRUE(items[0]->isHidden());
    EXPECT_EQ(items[4]->y(), 214);
    EXPECT_TRUE(strip.upArrow()->isEnabled());
    EXPECT_FALSE(strip.downArrow()->isEnabled());
    // at the end already
    emit strip.downArrow()->pressed();
    EXPECT_EQ(strip.firstShown(), 1);
    // with one item fewer all four fit and the window goes back to the start
    strip.removeWidget(items[2]);
    EXPECT_EQ(strip.count(), 4);
    // Four items take 4 * 64 = 256, within 300, so the arrows go and the last item sits at 3 * 64
    // = 192.
    EXPECT_EQ(strip.height(), 256);
    EXPECT_EQ(strip.firstShown(), 0);
    EXPECT_EQ(items[4]->y(), 192);
    EXPECT_TRUE(strip.downArrow()->isHidden());
}

TEST(BookmarkedWidget, HorizontalStripLaysOutAlongItsWidth)
{
    // Three items take 96 of the 500 allowed, so the arrows' size plays no part here.
    BookmarkedWidget strip(false, 32);
    strip.setMaximumWidth(500);
    QVector<QWidget*> items;
    for (int i = 0; i < 3; i++) {
        items << new QWidget;
        strip.addWidget(items.last());
    }
    EXPECT_EQ(strip.size(), QSize(96, 32));
    EXPECT_EQ(items[2]->pos(), QPoint(64, 0));
    EXPECT_EQ(items[2]->size(), QSize(32, 32));
}

} // namespace
