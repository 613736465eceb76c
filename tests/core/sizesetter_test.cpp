/*
 * Checks that a size held by a SizeSetter reaches what depends on it, namely signal listeners,
 * callbacks and layout spacers, and that it stops reaching them once they are gone. Each test has
 * its own setter. Spacers are read back as item 0 of their layout, so a layout here holds nothing
 * else.
 */
#include "sizesetter.h"

#include "signalcounter.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(SizeSetter, OnlyANewSizeIsAnnounced)
{
    SizeSetter setter;
    setter.set(12);
    // Counting starts after the first set, so that change is not in the total.
    const auto changes = countOf(&setter, &SizeSetter::sizeChanged);
    setter.set(12);
    setter.setEvaluator([]() { return 12; });
    EXPECT_EQ(*changes, 0);

    int evaluated = 14;
    // The lambda reads the variable anew at each call, but changing the variable announces nothing
    // until updateSize() asks again. 12 to 14 and 14 to 16 make the two changes counted below.
    setter.setEvaluator([&evaluated]() { return evaluated; });
    EXPECT_EQ(setter.get(), 14);
    evaluated = 16;
    setter.updateSize();
    EXPECT_EQ(setter.get(), 16);
    EXPECT_EQ(*changes, 2);
}

TEST(SizeSetter, SetterRunsAtOnceAndFollowsUntilItsContextGoes)
{
    SizeSetter setter;
    setter.set(3);
    QList<int> seen;
    auto context = std::make_unique<QObject>();
    // The callback runs at once with the current 3, then with 5. Its context is gone before 8 is
    // set, so 8 reaches only the callback added without a context.
    setter.add(context.get(), [&seen](int size) { seen << size; });
    QList<int> seenWithout;
    setter.add([&seenWithout](int size) { seenWithout << size; });
    setter.set(5);
    context.reset();
    setter.set(8);
    EXPECT_EQ(seen, (QList<int>{3, 5}));
    EXPECT_EQ(seenWithout, (QList<int>{3, 5, 8}));
}

// the spacer's extent along the layout and across it
QPair<int, int> spacerExtents(QBoxLayout& layout, bool vertical)
{
    // The layout must have an item at 0. One that is not a spacer gives -1, -1, which matches no
    // expected size.
    QSpacerItem* const spacer = layout.itemAt(0)->spacerItem();
    if (!spacer)
        return {-1, -1};
    const QSize size = spacer->sizeHint();
    return vertical ? qMakePair(size.height(), size.width())
                    : qMakePair(size.width(), size.height());
}

TEST(SizeSetter, SpacersFollowTheSizeAlongTheirLayout)
{
    struct Case
    {
        bool vertical;
        bool half;
        // Halves are whole pixels with the rest dropped: 11 gives 5, 20 gives 10.
        int along11;
        int along20;
    };
    for (const Case& c : {Case{true, true, 5, 10}, Case{false, true, 5, 10},
                          Case{true, false, 11, 20}, Case{false, false, 11, 20}}) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.vertical << " half " << c.half);
        SizeSetter setter;
        setter.set(11);
        QWidget host;
        QBoxLayout* layout;
        if (c.vertical) {
            const auto v = new QVBoxLayout(&host);
            c.half ? setter.addHalfSpacing(v) : setter.addSpacing(v);
            layout = v;
        } else {
            const auto h = new QHBoxLayout(&host);
            c.half ? setter.addHalfSpacing(h) : setter.addSpacing(h);
            layout = h;
        }
        EXPECT_EQ(spacerExtents(*layout, c.vertical), qMakePair(c.along11, 0));
        // The policy must be fixed along the layout, or the layout could stretch or squeeze the
        // spacer away from the size set.
        const QSizePolicy::Policy along =
            c.vertical ? layout->itemAt(0)->spacerItem()->sizePolicy().verticalPolicy()
                       : layout->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy();
        EXPECT_EQ(along, QSizePolicy::Fixed);
        setter.set(20);
        EXPECT_EQ(spacerExtents(*layout, c.vertical), qMakePair(c.along20, 0));
    }
}

TEST(SizeSetter, SpacingOfAFunctionIsEvaluatedAtEachChange)
{
    SizeSetter setter;
    int extra = 1;
    QWidget host;
    const auto layout = new QVBoxLayout(&host);
    // At size 0 this gives 0 * 2 + 1 = 1. Changing the captured number alone moves nothing; the
    // next set(4) evaluates it again as 4 * 2 + 3 = 11.
    setter.addSpacing(layout, [&]() { return setter.get() * 2 + extra; });
    EXPECT_EQ(spacerExtents(*layout, true).first, 1);
    extra = 3;
    setter.set(4);
    EXPECT_EQ(spacerExtents(*layout, true).first, 11);
}

TEST(SizeSetter, SpacerConnectionEndsWithItsLayout)
{
    SizeSetter setter;
    {
        // The host owns the layout, and the layout its spacer, so both are destroyed at the end of
        // this block while the setter lives on.
        QWidget host;
        setter.addSpacing(new QHBoxLayout(&host));
    }
    // would touch the destroyed spacer if the connection outlived the layout
    setter.set(7);
    EXPECT_EQ(setter.get(), 7);
}

} // namespace
