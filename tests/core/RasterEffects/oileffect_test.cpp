/*
 * Follows the oil painting effect from its animated settings to the painted image. Helpers write
 * an OilSettings into an effect and ask it for a caller, whose values are scaled to the
 * resolution, handed to an OilSimulator by setUp and painted by the CPU pass. Strokes are random,
 * so tests that compare paintings or count strokes fix a seed first. Other tests cover the margin,
 * old and current saved records, the image size limit and a run through an effect list on the
 * workers.
 */
#include "RasterEffects/oileffect.h"

#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/OilImpl/oilbrush.h"
#include "RasterEffects/OilImpl/oilsimulator.h"
#include "RasterEffects/effectsrenderer.h"
#include "RasterEffects/rastereffectcollection.h"
#include "core/Animators/recordhelpers.h"
#include "core/Boxes/filltestrenderdata.h"
#include "cpupasses.h"
#include "simplemath.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

constexpr auto kCpu = HardwareSupport::cpuOnly;

// the brush size, accuracy, stroke length, max strokes, bristle thickness and density
struct OilSettings
{
    // These defaults must equal those of a new OilEffect: the record test expects them for the
    // settings that an old record does not hold.
    QPointF brushSize{16, 64};
    qreal accuracy = 0.7;
    qreal strokeLength = 2.3;
    qreal maxStrokes = 100;
    qreal bristleThickness = 0.2;
    qreal bristleDensity = 0.7;
};

QPointFAnimator* brushSizeOf(OilEffect& effect)
{
    return effect.ca_getChildAt<QPointFAnimator>(0);
}

// Indices 1 to 5 follow the order of the fields in OilSettings after the brush size, which is
// child 0 and a point.
QrealAnimator* valueOf(OilEffect& effect, const int index)
{
    return effect.ca_getChildAt<QrealAnimator>(index);
}

qsptr<OilEffect> oilOf(const OilSettings& s)
{
    const auto effect = SelfRef::sCreate<OilEffect>();
    brushSizeOf(*effect)->setBaseValue(s.brushSize);
    // The order has to match the children of the effect, since value i goes to child i + 1.
    const qreal values[] = {s.accuracy, s.strokeLength, s.maxStrokes, s.bristleThickness,
                            s.bristleDensity};
    for (int i = 0; i < 5; i++)
        valueOf(*effect, i + 1)->setCurrentBaseValue(values[i]);
    return effect;
}

OilSettings settingsOf(OilEffect& effect)
{
    OilSettings s;
    s.brushSize = brushSizeOf(effect)->getEffectiveValue();
    s.accuracy = valueOf(effect, 1)->getCurrentBaseValue();
    s.strokeLength = valueOf(effect, 2)->getCurrentBaseValue();
    s.maxStrokes = valueOf(effect, 3)->getCurrentBaseValue();
    s.bristleThickness = valueOf(effect, 4)->getCurrentBaseValue();
    s.bristleDensity = valueOf(effect, 5)->getCurrentBaseValue();
    return s;
}

void expectSettings(const OilSettings& got, const OilSettings& expected, const char* name)
{
    // QPointF compares with Qt's own small tolerance, while the other fields must agree to within
    // a few units in the last place.
    EXPECT_EQ(got.brushSize, expected.brushSize) << name;
    EXPECT_DOUBLE_EQ(got.accuracy, expected.accuracy) << name;
    EXPECT_DOUBLE_EQ(got.strokeLength, expected.strokeLength) << name;
    EXPECT_DOUBLE_EQ(got.maxStrokes, expected.maxStrokes) << name;
    EXPECT_DOUBLE_EQ(got.bristleThickness, expected.bristleThickness) << name;
    EXPECT_DOUBLE_EQ(got.bristleDensity, expected.bristleDensity) << name;
}

// Asks at frame 0 with full influence and without render data, which is enough for this effect to
// build its caller.
std::shared_ptr<OilEffectCaller> callerOf(const OilEffect& effect, const qreal resolution = 1)
{
    return std::static_pointer_cast<OilEffectCaller>(
        effect.getEffectCaller(0, resolution, 1, nullptr));
}

// Small brushes and short strokes: a painting of a few strokes takes milliseconds.
OilSettings smallBrushes(const qreal maxStrokes)
{
    OilSettings s;
    s.brushSize = QPointF(4, 8);
    s.strokeLength = 1;
    s.maxStrokes = maxStrokes;
    return s;
}

QImage transparent(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(OilEffect, CallerValuesAtResolutionsOneAndAHalf)
{
    struct Case
    {
        qreal resolution;
        OilPaintingValues values;
        float minTraceLength;
        int margin;
    };
    // At half resolution the lengths in pixels halve: brush sizes, bristle thickness, shortest
    // trace. The stroke length is a multiple of the brush size and stays 2.3, and the density
    // doubles. The margin is stroke length times largest brush, rounded up: 2.3 * 64 = 147.2 gives
    // 148, and 2.3 * 32 = 73.6 gives 74.
    const Case cases[] = {
        {1, {16, 64, 0.7, 2.3, 1, 100, 0.2, 0.7}, 16, 148},
        {0.5, {8, 32, 0.7, 2.3, 0.5, 100, 0.1, 1.4}, 8, 74},
    };
    const auto effect = SelfRef::sCreate<OilEffect>();
    EXPECT_EQ(effect->getType(), RasterEffectType::OIL);
    EXPECT_FALSE(effect->forceMargin());
    EXPECT_EQ(effect->instanceHwSupport(), HardwareSupport::cpuPreffered);
    for (const auto& c : cases) {
        const auto caller = callerOf(*effect, c.resolution);
        ASSERT_TRUE(caller) << c.resolution;
        const OilPaintingValues& v = caller->values();
        EXPECT_DOUBLE_EQ(v.minBrushSize, c.values.minBrushSize) << c.resolution;
        EXPECT_DOUBLE_EQ(v.maxBrushSize, c.values.maxBrushSize) << c.resolution;
        EXPECT_DOUBLE_EQ(v.accuracy, c.values.accuracy) << c.resolution;
        EXPECT_DOUBLE_EQ(v.strokeLength, c.values.strokeLength) << c.resolution;
        EXPECT_EQ(v.maxStrokes, c.values.maxStrokes) << c.resolution;
        EXPECT_DOUBLE_EQ(v.bristleThickness, c.values.bristleThickness) << c.resolution;
        EXPECT_DOUBLE_EQ(v.bristleDensity, c.values.bristleDensity) << c.resolution;
        EXPECT_EQ(caller->fMargin, QMargins(c.margin, c.margin, c.margin, c.margin));
        EXPECT_FALSE(caller->fForceMargin);
        // One thread, even with 8 on offer and a large image: a painting is made in one piece.
        EXPECT_EQ(caller->cpuThreads(8, 4000 * 4000), 1);

        QImage painted;
        // A null image is enough here, because setUp is checked through the fields it sets and
        // nothing is painted.
        OilSimulator simulator(&painted, false, false);
        caller->setUp(simulator);
        EXPECT_EQ(simulator.similarColorThresholds, std::vector<int>({51, 51, 51}));
        EXPECT_EQ(simulator.minTraceLength, c.minTraceLength);
        EXPECT_EQ(simulator.brushSizeDecrement, 1.3f);
        EXPECT_EQ(simulator.smallerBrushSize, float(c.values.minBrushSize));
        // The simulator stores floats, so the expected doubles are narrowed first to allow an
        // exact comparison.
        EXPECT_EQ(simulator.biggerBrushSize, float(c.values.maxBrushSize));
    }
    // the list's margin: the values now, whatever the resolution
    EXPECT_EQ(effect->getMargin(), QMargins(148, 148, 148, 148));
}

// The density follows the resolution inversely, so a brush of the same size in scene
// units has as many bristles at any resolution.
TEST(OilEffect, BristleCountStaysTheSameAtHalfResolution)
{
    const auto effect = SelfRef::sCreate<OilEffect>();
    for (const quint32 seed : {1u, 2u, 3u, 4u}) {
        QList<unsigned> counts;
        for (const qreal resolution : {1., 0.5}) {
            const OilPaintingValues v = callerOf(*effect, resolution)->values();
            // Seeding again before each brush gives both resolutions the same random numbers, so a
            // difference in the count can come only from the scaled values. Size times density is
            // the same for both: 64 * 0.7 and 32 * 1.4 are 44.8.
            gSeedRandOnThisThread(seed);
            const OilBrush brush(kPoint(0, 0), float(v.maxBrushSize), float(v.bristleThickness),
                                 float(v.bristleDensity));
            counts << brush.getNBristles();
        }
        EXPECT_EQ(counts.at(0), counts.at(1)) << seed;
        // Two brushes without bristles would also be equal, so the count must be above zero.
        EXPECT_GT(counts.at(0), 0u);
    }
}

TEST(OilEffect, AccuracySetsTheColourThresholds)
{
    struct Case
    {
        qreal accuracy;
        int threshold;
    };
    // The threshold falls in a straight line from 100 at accuracy 0 to 30 at accuracy 1, so 0.7
    // gives 100 - 49 = 51. A higher accuracy tolerates less difference in colour.
    for (const auto& [accuracy, threshold] : {Case{0, 100}, Case{0.7, 51}, Case{1, 30}}) {
        OilSettings s;
        s.accuracy = accuracy;
        QImage painted;
        OilSimulator simulator(&painted, false, false);
        callerOf(*oilOf(s))->setUp(simulator);
        EXPECT_EQ(simulator.similarColorThresholds,
                  std::vector<int>({threshold, threshold, threshold}))
            << accuracy;
    }
}

TEST(OilEffect, MaxStrokesRoundToTheNearestAndBoundThePainting)
{
    const QImage image = shapes(60, 40);
    struct Case
    {
        qreal maxStrokes;
        int rounded;
    };
    for (const auto& c : {Case{2.5, 3}, Case{0.4, 0}, Case{0, 0}, Case{7, 7}}) {
        // The effect is a temporary that is gone after this line, while the caller and its values
        // are still used below.
        const auto caller = callerOf(*oilOf(smallBrushes(c.maxStrokes)));
        EXPECT_EQ(caller->values().maxStrokes, c.rounded) << c.maxStrokes;
        // Rebuilt with a fixed seed, so that the number of strokes that find room is the same on
        // each run.
        OilEffectCaller seeded(kCpu, caller->values(), 5);
        const QImage painted = runCpuPass(seeded, image, 1);
        // these few strokes all find room: the simulator stops at the bound
        EXPECT_EQ(seeded.strokesPainted(), c.rounded) << c.maxStrokes;
        if (c.rounded == 0)
            EXPECT_EQ(painted, transparent(image.size())) << c.maxStrokes;
        else
            EXPECT_NE(painted, transparent(image.size())) << c.maxStrokes;
    }
}

// A brush size whose largest is below its smallest paints with the smallest only: the
// average starts at the larger of the two and never goes below it.
TEST(OilEffect, BrushSizeYBelowXPaintsWithTheSmallestSizeOnly)
{
    OilSettings s;
    s.brushSize = QPointF(12, 6);
    const auto caller = callerOf(*oilOf(s));
    // Unlike in the tests that just read the set-up, the simulator paints here and needs a real,
    // cleared image.
    QImage painted = transparent(QSize(48, 48));
    OilSimulator simulator(&painted, false, false);
    caller->setUp(simulator);
    // The seed is set before the image is handed over and the first update runs, which makes the
    // whole painting repeatable.
    gSeedRandOnThisThread(3);
    simulator.setImage(shapes(48, 48), true);
    EXPECT_EQ(simulator.averageSize(), 12);
    // The cap of 1000 updates turns a simulator that never finishes into a failure below instead
    // of a test that hangs.
    for (int i = 0; i < 1000 && !simulator.isFinished(); i++) {
        simulator.update(false);
        EXPECT_GE(simulator.averageSize(), 12) << i;
    }
    EXPECT_TRUE(simulator.isFinished());
    EXPECT_GT(simulator.tracesPainted(), 0u);
}

TEST(OilEffect, MarginSignalFollowsTheLargestBrushAndTheStrokeLength)
{
    const auto effect = SelfRef::sCreate<OilEffect>();
    int signalled = 0;
    QObject::connect(effect.get(), &RasterEffect::forcedMarginChanged, [&]() { signalled++; });
    brushSizeOf(*effect)->getYAnimator()->setCurrentBaseValue(80);
    EXPECT_EQ(signalled, 1);
    valueOf(*effect, 2)->setCurrentBaseValue(3);
    EXPECT_EQ(signalled, 2);
    // The new margin is 3 * 80 = 240. The smallest brush size and the accuracy have no part in it,
    // so changing them afterwards must leave the count of signals at 2.
    EXPECT_EQ(effect->getMargin(), QMargins(240, 240, 240, 240));
    brushSizeOf(*effect)->getXAnimator()->setCurrentBaseValue(20);
    valueOf(*effect, 1)->setCurrentBaseValue(0.2);
    EXPECT_EQ(signalled, 2);
}

// The record of a property in the versions before the tree's abstraction was kept.
void writeOldRecord(const Property& property, kWriteStream& dst)
{
    // In the old layout a point is just its x value followed by its y value, so the two animators
    // are written directly.
    if (const auto point = dynamic_cast<const QPointFAnimator*>(&property)) {
        point->getXAnimator()->prp_writeProperty_impl(dst);
        point->getYAnimator()->prp_writeProperty_impl(dst);
    } else {
        property.prp_writeProperty_impl(dst);
    }
}

// The first values' old records, then the visibility.
QByteArray oldRecord(OilEffect& effect, const int values)
{
    return kelotest::written([&](kWriteStream& dst) {
        for (int i = 0; i < values; i++)
            writeOldRecord(*effect.ca_getChildAt(i), dst);
        // Visibility is stored as false, so that the reader has to take it from this very place
        // for the effect to end up hidden.
        dst << false;
        // A marker behind the record. If the reader takes too few or too many bytes, it does not
        // come back as 1234.
        dst << 1234;
    });
}

TEST(OilEffect, RecordsBeforeVersion18HoldOnlyBrushSizeAndAccuracy)
{
    OilSettings changed;
    changed.brushSize = QPointF(10, 40);
    changed.accuracy = 0.25;
    changed.strokeLength = 1.5;
    changed.maxStrokes = 20;
    changed.bristleThickness = 0.6;
    changed.bristleDensity = 0.3;
    const auto source = oilOf(changed);
    // What a version 17 record can restore: the brush size and accuracy from the source, the rest
    // as in a new effect.
    OilSettings brushAndAccuracy;
    brushAndAccuracy.brushSize = changed.brushSize;
    brushAndAccuracy.accuracy = changed.accuracy;
    struct Case
    {
        const char* name;
        int version;
        int values;
        OilSettings expected;
    };
    // The number of values written has to fit the version, because the reader decides by the
    // version how many to expect: two children before sFullRecordVersion, all six from then on.
    const Case cases[] = {
        {"version 17", OilEffect::sFullRecordVersion - 1, 2, brushAndAccuracy},
        {"version 18", OilEffect::sFullRecordVersion, 6, changed},
    };
    for (const auto& c : cases) {
        const auto read = SelfRef::sCreate<OilEffect>();
        int after = 0;
        kelotest::readFrom(oldRecord(*source, c.values), c.version, [&](kReadStream& src) {
            read->prp_readProperty(src);
            src >> after;
        });
        EXPECT_EQ(after, 1234) << c.name;
        expectSettings(settingsOf(*read), c.expected, c.name);
        EXPECT_FALSE(read->isVisible()) << c.name;
    }
}

TEST(OilEffect, RoundTripsInBothFormats)
{
    // No value here equals its default, so a setting lost on the way shows up as a difference.
    OilSettings changed;
    changed.brushSize = QPointF(7, 90);
    changed.accuracy = 0.4;
    changed.strokeLength = 4;
    changed.maxStrokes = 2500;
    changed.bristleThickness = 0.9;
    changed.bristleDensity = 0.1;
    const auto source = oilOf(changed);
    const QByteArray bytes =
        kelotest::written([&](kWriteStream& dst) { source->prp_writeProperty(dst); });
    // Each format is read into a new effect, so nothing left from the first reading can hide a
    // loss in the second.
    const auto fromBytes = SelfRef::sCreate<OilEffect>();
    kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { fromBytes->prp_readProperty(src); });
    expectSettings(settingsOf(*fromBytes), changed, "binary");

    records::XmlContext xml;
    const auto fromXml = SelfRef::sCreate<OilEffect>();
    fromXml->prp_readPropertyXKL(source->prp_writePropertyXKL(xml.exporter()), xml.importer());
    expectSettings(settingsOf(*fromXml), changed, "zipped XML");
}

// Seeded, a painting repeats byte for byte; unseeded, two paintings of a frame differ.
TEST(OilEffect, SeededPaintingsRepeatAndUnseededOnesDiffer)
{
    const QImage image = shapes(60, 40);
    const auto effect = oilOf(smallBrushes(30));
    effect->setPaintingSeed(9);
    // Each run gets a caller of its own, so the repetition comes from the seed kept in the effect
    // and not from state left in a caller.
    const QImage first = runCpuPass(*callerOf(*effect), image, 1);
    EXPECT_EQ(runCpuPass(*callerOf(*effect), image, 1), first);
    effect->setPaintingSeed(std::nullopt);
    EXPECT_NE(runCpuPass(*callerOf(*effect), image, 1), runCpuPass(*callerOf(*effect), image, 1));
}

// Below resolution 0.125 the smallest brush and stroke give traces shorter than a step:
// they still paint.
TEST(OilEffect, LowResolutionsPaint)
{
    OilSettings s;
    // At resolution 0.1 the brush is 0.4 pixels wide and its stroke 0.2 * 0.4 = 0.08 pixels long;
    // at 0.05 both are half of that.
    s.brushSize = QPointF(4, 4);
    s.strokeLength = 0.2;
    s.maxStrokes = 20;
    const auto effect = oilOf(s);
    effect->setPaintingSeed(2);
    for (const qreal resolution : {0.1, 0.05}) {
        const auto caller = callerOf(*effect, resolution);
        // An empty string means that nothing was thrown. The stroke count is checked as well,
        // since a pass could end without an error and still paint nothing.
        EXPECT_EQ(kelotest::failureOf([&]() { runCpuPass(*caller, shapes(30, 20), 1); }), "")
            << resolution;
        EXPECT_GT(caller->strokesPainted(), 0) << resolution;
    }
}

TEST(OilEffect, ImageSidePastTheBoundIsRefusedNamingTheEffect)
{
    OilEffectCaller caller(kCpu, callerOf(*SelfRef::sCreate<OilEffect>())->values());
    caller.setEffectName("oil painting");
    // One pixel past the limit of 32768 on one side. A single row is enough, as the sides are
    // checked and not the area, and it keeps the image small.
    QImage wide(EffectsRenderer::sMaxImageSide + 1, 1, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::red);
    const std::string failure = kelotest::failureOf([&]() { runCpuPass(caller, wide, 1); });
    EXPECT_NE(failure.find("The raster effect 'oil painting' needs an image of 32769 x 1 pixels"),
              std::string::npos)
        << failure;
    // The refusal comes before any stroke is painted.
    EXPECT_EQ(caller.strokesPainted(), 0);
}

namespace {

// Draws shapes over its rectangle.
class ShapesRenderData : public FillTestRenderData
{
public:
    ShapesRenderData() : FillTestRenderData(QRectF(0, 0, 60, 40), Qt::transparent) {}
    void drawSk(kCanvas* canvas) override { canvas->drawImage(shapes(60, 40), 0, 0); }
};

// Keeps a copy of the image it is handed, changing nothing.
class ImageRecorder : public RasterEffectCaller
{
public:
    // Placed ahead of another effect, it captures exactly what that effect receives. It writes no
    // output and therefore asks for no separate destination, and it runs on one thread so that a
    // single call stores the image.
    ImageRecorder() : RasterEffectCaller(kCpu, false, QMargins()) {}
    bool srcDstSeparation() const override { return false; }
    int cpuThreads(int, int) const override { return 1; }
    void processCpu(CpuRenderTools& tools, const CpuRenderData&) override
    {
        // A copy of its own, because the effect that follows goes on to work with the rendered
        // image.
        image = tools.fSrcBtmp.copy();
    }
    QImage image;
};

} // namespace

// Through a box's effect list and the CPU workers, a seeded frame is the painting of the
// whole image in one piece.
TEST(OilEffect, SeededFrameThroughTheListIsPaintedInOnePiece)
{
    TaskScheduler scheduler(4);
    RasterEffectCollection list;
    const auto effect = oilOf(smallBrushes(40));
    effect->setPaintingSeed(17);
    list.addChild(effect);
    const auto data = StdSelfRef::sCreate<ShapesRenderData>();
    const auto recorder = std::make_shared<ImageRecorder>();
    // The recorder is added before the list's effects, so it runs first and sees the image with
    // its margin but not yet painted.
    data->effectsRenderer().add(recorder);
    list.addEffects(0, data.get(), 1);
    ASSERT_EQ(data->effectsRenderer().count(), 2);
    data->queTask();
    ASSERT_TRUE(kelotest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
    // Having no tasks left does not mean success, so the state is checked before the results are
    // used.
    ASSERT_EQ(data->getState(), kTaskBase::FINISHED);
    // the stroke length times the largest brush on every side
    ASSERT_EQ(recorder->image.size(), QSize(60 + 16, 40 + 16));
    // The reference uses the same values and seed on the recorded input. Splitting the frame
    // between workers, or starting from another image, would change the strokes and break the
    // equality.
    OilEffectCaller alone(kCpu, callerOf(*effect)->values(), 17);
    EXPECT_EQ(data->fRenderedImage, runCpuPass(alone, recorder->image, 1));
    // Rules out that the two results agree merely because neither was painted.
    EXPECT_GT(alone.strokesPainted(), 0);
}
