/*
 * Exercises the frame ranges of timeline items, from a single movable value with clamps up to a
 * range with a source range behind it. A range holds a shift and two edges; each edge can be
 * dragged on its own, while dragging the range itself changes the shift. Drags follow one order:
 * start, change, then finish or cancel, after which newUndoRedoSet tells whether a step was
 * recorded. The drag tests therefore need a box in a scene, while signals and records are tested
 * with a bare animator as owner. Both edge frames belong to a range, so 10 to 14 lasts five
 * frames.
 */
#include "core/Animators/recordhelpers.h"
#include "core/Animators/testanimators.h"
#include "core/Boxes/testbox.h"

#include "Timeline/durationrectangle.h"
#include "Timeline/fixedlenanimationrect.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// a box in a scene, so that drags record undo steps
class RangeFixture : public ::testing::Test
{
protected:
    // The box joins the scene before it gets its range, and the set is closed last so that this
    // setup is not undone together with a test's first drag.
    RangeFixture()
    {
        scene->ca_addChild(box);
        box->setDurationRectangle(rect, false);
        scene->newUndoRedoSet();
    }
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<TestBox> box = SelfRef::sCreate<TestBox>();
    // Built from *box, so it has to stay declared after it.
    qsptr<DurationRectangle> rect = SelfRef::sCreate<DurationRectangle>(*box);
};

TEST_F(RangeFixture, ValuesStayWithinTheirClamps)
{
    struct Case
    {
        int min;
        int max;
        int set;
        int expected;
    };
    // In the last case the clamps are crossed: 5 is raised to 8 and then lowered to 2. Applying
    // the maximum first would end at 8 instead.
    const Case cases[] = {
        {0, 10, 4, 4}, {0, 10, -3, 0}, {0, 10, 12, 10}, {8, 2, 5, 2}, // the maximum wins
    };
    for (const auto& c : cases) {
        TimelineMovable movable(TimelineMovable::durationRect, *box);
        movable.setClamp(c.min, c.max);
        movable.setValue(c.set);
        EXPECT_EQ(movable.getValue(), c.expected) << c.min << ".." << c.max << " <- " << c.set;
    }

    TimelineMovable movable(TimelineMovable::durationRect, *box);
    QList<std::pair<int, int>> changes;
    QObject::connect(&movable, &TimelineMovable::valueChanged, [&changes](int from, int to) {
        changes.append({from, to});
    });
    movable.setValueUnClamped(50);
    movable.setValueUnClamped(50);
    EXPECT_EQ(movable.getValue(), 50);
    // Setting 50 a second time still reports, as 50 to 50. Listeners therefore cannot take the
    // signal as proof that the value differs.
    EXPECT_EQ(changes, (QList<std::pair<int, int>>{{0, 50}, {50, 50}}));
    movable.setClamp(-5, 5);
    EXPECT_EQ(movable.getValue(), 50); // the clamps do not move the value
}

TEST_F(RangeFixture, EdgesKeepApart)
{
    // right after construction the start may pass the still unset end
    rect->setMinRelFrame(500);
    EXPECT_EQ(rect->getMinRelFrame(), 500);

    rect->setValues({0, 10, 20});
    rect->setMinRelFrame(10);
    rect->setMaxRelFrame(20);
    // 10 + 30 would be 40, but the start stops at the end, 20. The edges may meet, which leaves a
    // range of one frame.
    rect->moveMinFrame(30);
    EXPECT_EQ(rect->getMinRelFrame(), 20);
    rect->setMinRelFrame(10);
    // The same rule from the other side: 20 - 30 would be -10, and the end stops at the start, 10.
    rect->moveMaxFrame(-30);
    EXPECT_EQ(rect->getMaxRelFrame(), 10);
    // The start stays and the end moves. Both edge frames count, so the end is 10 + 5 - 1 = 14.
    rect->setFramesDuration(5);
    EXPECT_EQ(rect->getMaxRelFrame(), 14);
    EXPECT_EQ(rect->getFrameDuration(), 5);
}

TEST_F(RangeFixture, DragsAreOneUndoStepOrCancelled)
{
    struct Case
    {
        const char* what;
        // Picks the part of the range to drag. The lambdas below spell out their return type
        // because a lambda converts only to a function pointer with the same return type.
        TimelineMovable* (*movable)(DurationRectangle&);
        QList<int> moves;
        bool finish;
        int expected;
    };
    const auto body = [](DurationRectangle& r) -> TimelineMovable* { return &r; };
    const auto start = [](DurationRectangle& r) -> TimelineMovable* { return &r.getMinFrame(); };
    const auto end = [](DurationRectangle& r) -> TimelineMovable* { return &r.getMaxFrame(); };
    // Body moves change the shift, which starts at 0: 3 + 2 = 5. The start goes from 0 to -4, and
    // the end from 10 to 10 + 6 - 1 = 15.
    const Case cases[] = {
        {"shift finished", body, {3, 2}, true, 5}, {"shift cancelled", body, {3, 2}, false, 0},
        {"start finished", start, {-4}, true, -4}, {"end finished", end, {6, -1}, true, 15},
        {"end cancelled", end, {6}, false, 10},    {"shift dragged back", body, {3, -3}, true, 0},
    };
    for (const auto& c : cases) {
        // The reset is closed into its own set, so that the drag's step holds the drag alone.
        rect->setValues({0, 0, 10});
        scene->newUndoRedoSet();
        const auto movable = c.movable(*rect);
        const int before = movable->getValue();
        movable->startPosTransform();
        for (const int by : c.moves) {
            movable->changeFramePosBy(by);
            movable->startPosTransform(); // keeps the first saved value
        }
        // The repeated start calls must not move the point of return: after moves of 3 and 2 a
        // cancel goes back to 0, not to 3.
        if (c.finish)
            movable->finishPosTransform();
        else
            movable->cancelPosTransform();
        EXPECT_EQ(movable->getValue(), c.expected) << c.what;
        // a drag that moved nothing is no step
        const bool recorded = c.finish && c.expected != before;
        // The return value says whether the set held a change. Moves of 3 and -3 end where they
        // began, so even a finished drag records nothing.
        EXPECT_EQ(scene->newUndoRedoSet(), recorded) << c.what;
        if (!recorded)
            continue;
        EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo box Change") << c.what;
        scene->undo();
        EXPECT_EQ(movable->getValue(), before) << c.what;
        scene->redo();
        EXPECT_EQ(movable->getValue(), c.expected) << c.what;
    }
}

TEST_F(RangeFixture, CancelRestoresClampedAndUndoOutlivesTheRange)
{
    rect->setClamp(0, 10);
    // Puts the value outside its clamps before the drag saves it. The drag goes from 40 to 5; the
    // cancel returns to the saved 40, which the clamp then cuts to 10.
    rect->setValueUnClamped(40);
    rect->startPosTransform();
    rect->changeFramePosBy(-35);
    rect->cancelPosTransform();
    EXPECT_EQ(rect->getValue(), 10);

    // a range gone since its drag leaves its undo step doing nothing
    auto loose = SelfRef::sCreate<DurationRectangle>(*box);
    loose->startPosTransform();
    loose->changeFramePosBy(4);
    loose->finishPosTransform();
    EXPECT_TRUE(scene->newUndoRedoSet());
    // This range was never given to the box, so the test drops its own hold on it while the step
    // is still on the stack.
    loose.reset();
    scene->undo();
    scene->redo();
    // The step without a range still passes through undo and redo like the others and stays on the
    // stack.
    EXPECT_TRUE(scene->getUndoRedoStack()->canUndo());
}

TEST_F(RangeFixture, HitTest)
{
    struct Case
    {
        int min;
        int max;
        double pixelsPerFrame;
        int minViewed;
        int x;
        const char* expected;
    };
    // At 10 pixels a frame, frames 10 to 19 span pixels 100 to 200, as the end edge lies after the
    // last frame. 104 and 196 are 4 from an edge and hit it, while 205 is 5 away and misses. With
    // the view starting at frame 5 the start edge lies at (10 - 5) * 10 = 50, so 54 hits it. In
    // the first case both edges are equally near, and the start wins.
    const Case cases[] = {
        {10, 15, 1, 0, 13, "start"}, // 6 pixels wide: the middle is 3 from each edge
        {10, 15, 1, 0, 5, "none"},   // exactly 5 left of the start
        {10, 19, 10, 0, 104, "start"}, {10, 19, 10, 0, 196, "end"},  {10, 19, 10, 0, 150, "range"},
        {10, 19, 10, 0, 205, "none"},  {10, 19, 10, 5, 54, "start"},
    };
    for (const auto& c : cases) {
        rect->setValues({0, c.min, c.max});
        const auto hit = box->anim_getTimelineMovable(c.x, c.minViewed, c.pixelsPerFrame);
        // A miss is a null pointer. Hits are told apart by address, which works because the box
        // was given this very range.
        const char* got = !hit                          ? "none"
                          : hit == &rect->getMinFrame() ? "start"
                          : hit == &rect->getMaxFrame() ? "end"
                          : hit == rect.get()           ? "range"
                                                        : "other";
        EXPECT_STREQ(got, c.expected) << c.min << ".." << c.max << " at " << c.x;
    }
    EXPECT_EQ(rect->getMinFrame().getHoverCursorShape(), Qt::SplitHCursor);
    EXPECT_EQ(rect->getHoverCursorShape(), Qt::OpenHandCursor);
}

TEST_F(RangeFixture, DrawsOnlyWhatIsInView)
{
    rect->setValues({0, 2, 5});
    const auto draw = [&](const iValueRange& view) {
        QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is cleared first; a pixel that nothing was
        // drawn on then reads as 0.
        image.fill(Qt::transparent);
        QPainter p(&image);
        box->drawDurationRectangle(&p, 10, view, 20);
        // The painter has to let go of the image before it is returned.
        p.end();
        return image;
    };
    // Frames 20 to 29 do not touch 2 to 5, so the image must stay blank. ASSERT_EQ ends the test
    // at the first wrong pixel instead of reporting up to 2000 of them.
    const auto outside = draw({20, 29});
    for (int y = 0; y < outside.height(); y++) {
        for (int x = 0; x < outside.width(); x++)
            ASSERT_EQ(outside.pixel(x, y), 0u) << x << ", " << y;
    }
    const auto inside = draw({0, 9});
    // frames 2..5 span pixels 20..59: black edge lines, the fill between
    EXPECT_EQ(QColor(inside.pixel(20, 10)), QColor(Qt::black));
    // Frame 5 ends just before frame 6 starts, so its last pixel is 6 * 10 - 1 = 59. Pixels 19 and
    // 60 are the first ones outside.
    EXPECT_EQ(QColor(inside.pixel(59, 10)), QColor(Qt::black));
    EXPECT_NE(inside.pixel(40, 10), 0u);
    EXPECT_EQ(inside.pixel(40, 0), 0u); // the fill leaves the row's top line
    EXPECT_EQ(inside.pixel(19, 10), 0u);
    EXPECT_EQ(inside.pixel(60, 10), 0u);
}

TEST(DurationRectangle, SetValuesReportsTheUnionOfRanges)
{
    ValAnimator owner("owner");
    DurationRectangle rect(owner);
    // Set before the signal is connected, so it is not reported. The first case repeats these
    // values and must stay silent.
    rect.setValues({0, 0, 10});
    QList<iValueRange> reported;
    QObject::connect(&owner, &Property::prp_absFrameRangeChanged,
                     [&reported](const iValueRange& range, bool) { reported << range; });
    struct Case
    {
        RangeRectValues values;
        QList<iValueRange> expected;
    };
    // The order matters, as each case starts from the values the last one left. A new shift alone
    // reports the range 0 to 10. Going from 0..10 to 5..20 reports 0 to 20, with the shift of 4
    // not added. An empty new range adds nothing, so the old 5 to 20 is reported.
    const Case cases[] = {
        {{0, 0, 10}, {}},
        {{4, 0, 10}, {{0, 10}}},
        {{4, 5, 20}, {{0, 20}}},
        {{4, 30, 20}, {{5, 20}}}, // the new range is empty
    };
    for (const auto& c : cases) {
        reported.clear();
        rect.setValues(c.values);
        EXPECT_EQ(reported, c.expected) << c.values.fShift << " " << c.values.fMin;
        // The values are kept as given, even when the start lies after the end.
        EXPECT_TRUE(rect.getValues() == c.values);
    }
}

TEST(DurationRectangle, RecordsInBothFormats)
{
    ValAnimator owner("owner");
    DurationRectangle rect(owner);
    rect.setValues({-3, 4, 40});
    const auto data =
        kelotest::written([&](kWriteStream& dst) { rect.writeDurationRectangle(dst); });
    records::Bytes expected;
    // The record holds start, end and then shift, while RangeRectValues lists the shift first.
    // Changing this order would make existing records unreadable.
    expected << qint32(4) << qint32(40) << qint32(-3);
    EXPECT_EQ(data, expected.fData);
    DurationRectangle read(owner);
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { read.readDurationRectangle(src); });
    EXPECT_TRUE(read.getValues() == rect.getValues());

    QDomDocument doc;
    auto ele = doc.createElement("Object");
    rect.writeDurationRectangleXKL(ele);
    EXPECT_EQ(ele.attribute("visFrameRange"), "4 40");
    EXPECT_EQ(ele.attribute("frameShift"), "-3");

    struct Case
    {
        const char* range;
        bool fails;
        int min;
        int max;
    };
    // Extra spaces do not matter, but there must be exactly two parts and both must be numbers.
    const Case cases[] = {
        {"4 40", false, 4, 40}, {"  7   9 ", false, 7, 9}, {"10", true, 0, 0},
        {"1 2 3", true, 0, 0},  {"a 2", true, 0, 0},       {"", true, 0, 0},
    };
    for (const auto& c : cases) {
        // Replaces the range alone. The element keeps the frameShift written above, hence the -3
        // expected below.
        ele.setAttribute("visFrameRange", c.range);
        DurationRectangle fromXml(owner);
        if (c.fails) {
            EXPECT_THROW(fromXml.readDurationRectangleXKL(ele), std::exception) << c.range;
            continue;
        }
        fromXml.readDurationRectangleXKL(ele);
        EXPECT_EQ(fromXml.getMinRelFrame(), c.min) << c.range;
        EXPECT_EQ(fromXml.getMaxRelFrame(), c.max) << c.range;
        EXPECT_EQ(fromXml.getValue(), -3) << c.range;
    }
    ele.setAttribute("visFrameRange", "10");
    try {
        DurationRectangle(owner).readDurationRectangleXKL(ele);
    } catch (const std::exception& e) {
        // The message has to quote the text that was refused, so that a bad file can be traced.
        EXPECT_NE(gAllTextFromException(e, "", 0).indexOf("Invalid frame range 10"), -1);
    }
}

TEST(FixedLenAnimationRect, VisibleEndFollowsTheSourceEndOnlyWhileAtIt)
{
    ValAnimator owner("owner");
    FixedLenAnimationRect unbound(owner, false);
    unbound.setMaxAnimRelFrame(20);
    EXPECT_EQ(unbound.getMaxRelFrame(), 20);
    unbound.setMaxAnimRelFrame(30);
    EXPECT_EQ(unbound.getMaxRelFrame(), 30);
    // Moves the visible end away from the source end, 30. From here on a longer source no longer
    // pulls it along, so it stays at 25.
    unbound.setMaxRelFrame(25);
    unbound.setMaxAnimRelFrame(40);
    EXPECT_EQ(unbound.getMaxRelFrame(), 25);
    // The source now runs from 0 to 40, which is 41 frames, whatever part of it is visible.
    EXPECT_EQ(unbound.getAnimationFrameDuration(), 41);

    FixedLenAnimationRect bound(owner, true);
    bound.setValues({0, -10, 100});
    // Fifty frames from 0 end at 49. A bound range may not show more than its source, so -10 to
    // 100 is cut to 0 to 49.
    bound.setAnimationFrameDuration(50);
    EXPECT_EQ(bound.getMinRelFrame(), 0);
    EXPECT_EQ(bound.getMaxRelFrame(), 49);
    // Both edges already lie at the limits of the source, so neither move has an effect.
    bound.moveMinFrame(-5);
    bound.moveMaxFrame(5);
    EXPECT_EQ(bound.getMinRelFrame(), 0);
    EXPECT_EQ(bound.getMaxRelFrame(), 49);

    // a source range given start first still binds the whole visible range
    FixedLenAnimationRect startFirst(owner, true);
    startFirst.setMinAnimRelFrame(2);
    startFirst.setMaxAnimRelFrame(12);
    EXPECT_EQ(startFirst.getMinRelFrame(), 2);
    EXPECT_EQ(startFirst.getMaxRelFrame(), 12);
    // The visible end stood at the source end, 12, so it follows to 20 in a bound range too.
    startFirst.setMaxAnimRelFrame(20);
    EXPECT_EQ(startFirst.getMaxRelFrame(), 20);
}

TEST(FixedLenAnimationRect, RecordsKeepTheConstructedBinding)
{
    ValAnimator owner("owner");
    FixedLenAnimationRect src(owner, false);
    src.setMinAnimRelFrame(2);
    src.setMaxAnimRelFrame(12);
    const auto data =
        kelotest::written([&](kWriteStream& dst) { src.writeDurationRectangle(dst); });
    // Built bound although the record comes from an unbound range: reading must take over the
    // frames and leave the binding as constructed.
    FixedLenAnimationRect read(owner, true);
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& s) { read.readDurationRectangle(s); });
    EXPECT_TRUE(read.isBound());
    EXPECT_EQ(read.getMinAnimRelFrame(), 2);
    EXPECT_EQ(read.getMaxAnimRelFrame(), 12);
    EXPECT_TRUE(read.getValues() == src.getValues());

    QDomDocument doc;
    auto ele = doc.createElement("Object");
    src.writeDurationRectangleXKL(ele);
    EXPECT_EQ(ele.attribute("animFrameRange"), "2 12");
    EXPECT_EQ(ele.attribute("maxFrameSet"), "true");
    ele.setAttribute("maxFrameSet", "TRUE");
    FixedLenAnimationRect fromXml(owner, false);
    fromXml.readDurationRectangleXKL(ele);
    EXPECT_EQ(fromXml.getMaxAnimRelFrame(), 12);
    // "TRUE" is not "true": the next end is taken as the first one
    fromXml.setMaxAnimRelFrame(30);
    EXPECT_EQ(fromXml.getMaxRelFrame(), 30);
    // A source range needs two numbers as well. The visible range in the element is still the one
    // written above, so the exception comes from this attribute.
    ele.setAttribute("animFrameRange", "2");
    EXPECT_THROW(fromXml.readDurationRectangleXKL(ele), std::exception);
}

} // namespace
