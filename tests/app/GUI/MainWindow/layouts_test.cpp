/*
 * Checks the placement rules of FlowLayout and the structure of three small helpers:
 * TwoColumnLayout, LabeledSlider and NamedContainer. Most flow tests give the layout a rectangle
 * directly and read back positions or heights, so no window has to be shown. The helpers are
 * checked through the items, labels and sliders they expose.
 */
#include "GUI/flowlayout.h"
#include "GUI/labeledslider.h"
#include "GUI/namedcontainer.h"
#include "GUI/twocolumnlayout.h"

#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A fixed-size item, so the flow depends on nothing but the sizes under test.
class SizedItem : public QWidget
{
public:
    SizedItem(const QSize& size) : mSize(size) {}
    // The hint and the minimum are the same, so an item has one acceptable size and must not be
    // squeezed into a narrow row.
    QSize sizeHint() const override { return mSize; }
    QSize minimumSizeHint() const override { return mSize; }

private:
    const QSize mSize;
};

struct FlowCase
{
    const char* what;
    QVector<QSize> items;
    int width;
    // The top left corner of each item, by the same index as items.
    QVector<QPoint> expected;
    // The height the layout asks for at this width: the sum of its rows.
    int height;
};

TEST(FlowLayout, PlacesItemsInRowsAndNeverWrapsTheFirstOfARow)
{
    // An item wraps when its right edge would pass the width. Three of 64 end at 192, which fits
    // 192 but not 191. The 300 wide item fits nowhere, so it gets a row of its own at y = 20, and
    // the next begins at 20 + 30 = 50.
    const FlowCase cases[] = {
        {"three 64 px items a row in 200 px",
         {{64, 64}, {64, 64}, {64, 64}, {64, 64}},
         200,
         {{0, 0}, {64, 0}, {128, 0}, {0, 64}},
         128},
        {"exactly three fit in 192 px",
         {{64, 64}, {64, 64}, {64, 64}},
         192,
         {{0, 0}, {64, 0}, {128, 0}},
         64},
        {"one pixel less wraps the third",
         {{64, 64}, {64, 64}, {64, 64}},
         191,
         {{0, 0}, {64, 0}, {0, 64}},
         128},
        {"an item wider than the area stays alone, unshrunk",
         {{32, 20}, {300, 30}, {32, 20}},
         200,
         {{0, 0}, {0, 20}, {0, 50}},
         70},
        {"rows take their tallest item",
         {{50, 10}, {50, 40}, {50, 10}},
         120,
         {{0, 0}, {50, 0}, {0, 40}},
         50},
    };
    for (const FlowCase& c : cases) {
        QWidget area;
        const auto layout = new FlowLayout(&area, 0, 0, 0);
        QVector<QWidget*> widgets;
        for (const QSize& size : c.items) {
            // Adding the widget to the layout makes area its parent, which deletes it at the end
            // of the round.
            widgets << new SizedItem(size);
            layout->addWidget(widgets.last());
        }
        // Called directly, so the items are placed at once. The height of 500 plays no part in the
        // wrapping.
        layout->setGeometry(QRect(0, 0, c.width, 500));
        for (int i = 0; i < widgets.count(); i++) {
            EXPECT_EQ(widgets[i]->geometry(), QRect(c.expected[i], c.items[i]))
                << c.what << ", item " << i;
        }
        EXPECT_EQ(layout->heightForWidth(c.width), c.height) << c.what;
    }
}

TEST(FlowLayout, SpacingAndMarginsSeparateTheItems)
{
    QWidget area;
    // The arguments are the margin, the horizontal spacing and the vertical spacing; three
    // different values show up a mix-up.
    const auto layout = new FlowLayout(&area, 5, 3, 7);
    QVector<QWidget*> widgets;
    for (int i = 0; i < 3; i++) {
        widgets << new SizedItem({40, 40});
        layout->addWidget(widgets.last());
    }
    // 5 + 40 + 3 + 40 = 88 fits an edge at 99 - 5; the third would end at 131
    layout->setGeometry(QRect(0, 0, 100, 500));
    EXPECT_EQ(widgets[0]->pos(), QPoint(5, 5));
    // 5 + 40 + 3 = 48 across; the wrapped item below is at 5 + 40 + 7 = 52 down.
    EXPECT_EQ(widgets[1]->pos(), QPoint(48, 5));
    EXPECT_EQ(widgets[2]->pos(), QPoint(5, 52));
    EXPECT_EQ(layout->heightForWidth(100), 5 + 40 + 7 + 40 + 5);
    // The minimum is the largest item plus the margin on both sides: 40 + 2 * 5 = 50.
    EXPECT_EQ(layout->minimumSize(), QSize(50, 50));
}

TEST(FlowLayout, EmptyLayoutSizes)
{
    FlowLayout bare(0, 0, 0);
    EXPECT_EQ(bare.heightForWidth(300), 0);
    // An invalid size, Qt's way of saying that there is none, rather than 0 by 0.
    EXPECT_EQ(bare.minimumSize(), QSize(-1, -1));
    EXPECT_EQ(bare.sizeHint(), QSize(-1, -1));
    FlowLayout margined(6, 0, 0);
    // The margins count even without items: 2 * 6 = 12.
    EXPECT_EQ(margined.heightForWidth(300), 12);
    // Qt walks a layout until it gets null, so an index out of range must give null and not fail.
    EXPECT_EQ(margined.itemAt(0), nullptr);
    EXPECT_EQ(margined.itemAt(-1), nullptr);
    EXPECT_EQ(margined.takeAt(0), nullptr);
    EXPECT_TRUE(margined.hasHeightForWidth());
    EXPECT_EQ(margined.expandingDirections(), Qt::Orientations());
}

TEST(FlowLayout, SpacingFromTheSurroundings)
{
    FlowLayout orphan;
    // Without a set spacing the layout asks its parent, and an orphan has none to ask. Below, a
    // parent widget answers with its style's metric and a parent layout with its own spacing.
    EXPECT_EQ(orphan.horizontalSpacing(), -1);
    QWidget area;
    const auto inWidget = new FlowLayout(&area);
    EXPECT_EQ(inWidget->horizontalSpacing(),
              area.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &area));
    QVBoxLayout outer;
    outer.setSpacing(11);
    const auto inLayout = new FlowLayout;
    outer.addLayout(inLayout);
    EXPECT_EQ(inLayout->verticalSpacing(), 11);
}

TEST(TwoColumnLayout, PairsLineUpLabelBesideField)
{
    QWidget dialog;
    const auto layout = new TwoColumnLayout;
    dialog.setLayout(layout);
    const auto nameLabel = new QLabel("Name:");
    const auto nameField = new QLabel("field");
    const auto sizeLabel = new QLabel("Size:");
    const auto sizeFields = new QHBoxLayout;
    layout->addPair(nameLabel, nameField);
    layout->addSpacing(9);
    layout->addPair(sizeLabel, sizeFields);
    // Two columns, not two pairs: the first holds the labels, the second the fields.
    ASSERT_EQ(layout->count(), 2);
    const auto first = layout->itemAt(0)->layout();
    const auto second = layout->itemAt(1)->layout();
    ASSERT_TRUE(first && second);
    // Label, gap, label. The gap is added to both columns, or the second pair would no longer line
    // up.
    ASSERT_EQ(first->count(), 3);
    ASSERT_EQ(second->count(), 3);
    EXPECT_EQ(first->itemAt(0)->widget(), nameLabel);
    EXPECT_EQ(second->itemAt(0)->widget(), nameField);
    EXPECT_EQ(first->itemAt(1)->spacerItem()->sizeHint().height(), 9);
    EXPECT_EQ(second->itemAt(1)->spacerItem()->sizeHint().height(), 9);
    EXPECT_EQ(first->itemAt(2)->widget(), sizeLabel);
    // A field may be a layout as well as a widget and is then nested as it is.
    EXPECT_EQ(second->itemAt(2)->layout(), sizeFields);
}

TEST(LabeledSlider, LabelFollowsTheValueWithItsSuffix)
{
    QWidget owner;
    const auto slider = new LabeledSlider("px", &owner);
    // The label stays empty until the value first changes.
    EXPECT_TRUE(slider->label()->text().isEmpty());
    slider->mSlider->setRange(-10, 100);
    const struct
    {
        int value;
        // QSlider clamps to its range, so 500 becomes 100 and the label shows the value the slider
        // really took. Each row's value differs from the one before, as an unchanged value sends
        // no signal.
        const char* text;
    } cases[] = {{42, "42 px"}, {-3, "-3 px"}, {500, "100 px"}};
    for (const auto& c : cases) {
        slider->mSlider->setValue(c.value);
        EXPECT_EQ(slider->label()->text(), c.text);
    }
    EXPECT_EQ(slider->mSlider->orientation(), Qt::Horizontal);
}

TEST(NamedContainer, CaptionComesFirstInTheChosenDirection)
{
    for (const bool vertical : {true, false}) {
        const auto content = new QWidget;
        // The container's layout takes the content over, so it is not deleted here.
        NamedContainer container("Fill", content, vertical);
        EXPECT_EQ(container.label()->text(), "<center>Fill</center>");
        EXPECT_EQ(container.label()->objectName(), "dockLabel");
        const auto layout = qobject_cast<QBoxLayout*>(container.layout());
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->direction(),
                  vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        EXPECT_EQ(layout->spacing(), 0);
        EXPECT_EQ(layout->itemAt(0)->widget(), container.label());
        EXPECT_EQ(layout->itemAt(1)->widget(), content);
    }
}

} // namespace
