/*
 * Checks an animator that maps frames to frames. Its keys sit on the diagonal, where value equals
 * frame, and handles bend time between them, while frames outside the keys come back unchanged.
 * The fixture puts the curve into a scene, and its addKey needs only a frame because the value
 * follows from it.
 */
#include "testanimators.h"

#include "Animators/interpolationanimator.h"
#include "Animators/interpolationkey.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Stores nothing: it writes a null element and ignores what it is given to read, so it cannot
// serve for testing a save.
class TimeCurve : public InterpolationAnimator
{
public:
    TimeCurve() : InterpolationAnimator("time") {}
    QDomElement prp_writePropertyXKL_impl(const XklExporter&) const override
    {
        return QDomElement();
    }
    void prp_readPropertyXKL_impl(const QDomElement&, const XklImporter&) override {}
};

struct TimeCurveFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<TimeCurve> curve = SelfRef::sCreate<TimeCurve>();
    void SetUp() override { scene->ca_addChild(curve); }
    std::shared_ptr<InterpolationKey> addKey(int frame)
    {
        // The key is given its animator when created, but becomes part of the curve only when it
        // is appended.
        const auto key = StdSelfRef::sCreate<InterpolationKey>(frame, curve.get());
        curve->anim_appendKey(key);
        return key;
    }
};

} // namespace

TEST_F(TimeCurveFixture, FramesOutsideSegmentsStay)
{
    for (const qreal frame : {-7.5, 0., 3.25})
        EXPECT_DOUBLE_EQ(curve->getInterpolatedFrameAtRelFrame(frame), frame);
    addKey(0);
    addKey(10);
    // Frames on a key or just past the last one, such as 10.00003, already count as outside.
    for (const qreal frame : {-7.5, 0., 10., 10.00003, 13.25})
        EXPECT_DOUBLE_EQ(curve->getInterpolatedFrameAtRelFrame(frame), frame) << frame;
    // Inside a segment the result may be off by a small error, even where plain keys leave time as
    // it is.
    EXPECT_NEAR(curve->getInterpolatedFrameAtRelFrame(2.5), 2.5, 1e-4);
    EXPECT_NEAR(curve->getInterpolatedFrameAtRelFrame(7), 7, 1e-4);
}

TEST_F(TimeCurveFixture, HandlesRemapTime)
{
    const auto a = addKey(0);
    const auto b = addKey(10);
    // ease in: time starts slowly and catches up
    a->setC1Enabled(true);
    a->setC1FrameVar(5);
    a->setC1ValueVar(0);
    b->setC0Enabled(true);
    b->setC0FrameVar(10);
    b->setC0ValueVar(10);
    // The control points are (0, 0), (5, 0), (10, 10) and (10, 10). The curve passes frame 2 at
    // about t = 0.134, where its value is about 0.49, well behind plain time.
    const qreal early = curve->getInterpolatedFrameAtRelFrame(2);
    EXPECT_LT(early, 1);
    EXPECT_GT(early, 0);
    EXPECT_NEAR(curve->getInterpolatedFrameAtRelFrame(9.999), 9.999, 0.01);
}

TEST_F(TimeCurveFixture, KeysKeepHandlesOnTheirDiagonal)
{
    const auto key = addKey(4);
    key->setC0Enabled(true);
    key->setC1Enabled(true);
    key->setC0FrameVar(1);
    key->setC0ValueVar(2);
    key->setC1FrameVar(7);
    key->setC1ValueVar(5);
    // Moving the key from 4 to 6 shifts its handles by 2 in both frame and value: (1, 2) becomes
    // (3, 4) and (7, 5) becomes (9, 7).
    key->moveToRelFrame(6);
    EXPECT_EQ(key->getRelFrame(), 6);
    EXPECT_DOUBLE_EQ(key->getValueForGraph(), 6);
    EXPECT_DOUBLE_EQ(key->getC0Clamped().getRawXValue(), 3);
    EXPECT_DOUBLE_EQ(key->getC0Clamped().getRawYValue(), 4);
    EXPECT_DOUBLE_EQ(key->getC1Clamped().getRawXValue(), 9);
    EXPECT_DOUBLE_EQ(key->getC1Clamped().getRawYValue(), 7);
    // The value is tied to the frame, so setting it has no effect.
    key->setValueForGraph(100);
    EXPECT_DOUBLE_EQ(key->getValueForGraph(), 6);

    qreal min;
    qreal max;
    // A key point has its own frame as both limits and cannot be dragged up or down, whereas
    // handles are free in value.
    curve->graph_getValueConstraints(key.get(), QrealPointType::keyPt, min, max);
    EXPECT_EQ(min, 6);
    EXPECT_EQ(max, 6);
    curve->graph_getValueConstraints(key.get(), QrealPointType::c0Pt, min, max);
    EXPECT_EQ(min, std::numeric_limits<qreal>::lowest());
    EXPECT_EQ(max, std::numeric_limits<qreal>::max());
}

// A curve of time draws the diagonal outside its keys, where frames stay as they are.
TEST_F(TimeCurveFixture, CurveOutsideTheKeysRunsAlongTheDiagonal)
{
    // Taken before any key exists, this path has to cover every frame on its own.
    const auto none = curve->graph_getPathForSegment(nullptr, nullptr);
    const auto first = addKey(5);
    const auto last = addKey(10);
    const auto before = curve->graph_getPathForSegment(nullptr, first.get());
    const auto after = curve->graph_getPathForSegment(last.get(), nullptr);
    for (const qreal frame : {-40., 0., 4.5}) {
        EXPECT_DOUBLE_EQ(lineValueAt(none, frame), frame);
        EXPECT_DOUBLE_EQ(lineValueAt(before, frame), curve->getInterpolatedFrameAtRelFrame(frame));
    }
    for (const qreal frame : {10.5, 30., 4000.})
        EXPECT_DOUBLE_EQ(lineValueAt(after, frame), curve->getInterpolatedFrameAtRelFrame(frame));
}
