/*
 * Checks how motion blur chooses neighbouring frames of a moving box, weights them and merges
 * their images under the current one. The fixture puts a box with the effect into a scene and asks
 * for its caller, whose samples and opacities are then compared with worked values. Further tests
 * cover the frames over which the blurred result stays the same, and the merging of pixels on the
 * CPU without any scene. The last test goes the whole way, from keys through the scheduler to the
 * rendered image.
 */
#include "RasterEffects/motionblureffect.h"

#include "Animators/basictransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/boxrenderdata.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffectcollection.h"
#include "canvas.h"
#include "core/Boxes/filltestrenderdata.h"
#include "cpupasses.h"
#include "document.h"

#include <gtest/gtest.h>

namespace {

// a box moving 10 pixels right on every frame from frame 0 to 100
class MovingBox : public FillBox
{
public:
    // The keys hold 0 at frame 0 and 1000 at frame 100. With C0 and C1 disabled on both, the value
    // runs straight between them, so frame 7 gives x 70 and frame 10 gives x 100.
    MovingBox() : FillBox("moving")
    {
        const auto x = getTransformAnimator()->getPosAnimator()->getXAnimator();
        for (const int frame : {0, 100}) {
            const auto key = StdSelfRef::sCreate<QrealKey>(10 * frame, frame, x);
            key->setC0Enabled(false);
            key->setC1Enabled(false);
            x->anim_appendKey(key);
        }
    }
};

// whose motion answers the range it is given
class RangedBox : public FillBox
{
public:
    explicit RangedBox(const iValueRange& range) : FillBox("ranged"), mRange(range) {}
    iValueRange getMotionBlurIdenticalRange(qreal, bool) override { return mRange; }

private:
    const iValueRange mRange;
};

// The children are found by position: 0 is the opacity in percent, 1 the number of samples and 2
// the frames between them. Reordering them in the effect breaks this helper.
qsptr<MotionBlurEffect> motionBlur(qreal opacity, qreal samples, qreal step)
{
    const auto effect = SelfRef::sCreate<MotionBlurEffect>();
    effect->ca_getChildAt<QrealAnimator>(0)->setCurrentBaseValue(opacity);
    effect->ca_getChildAt<QrealAnimator>(1)->setCurrentBaseValue(samples);
    effect->ca_getChildAt<QrealAnimator>(2)->setCurrentBaseValue(step);
    return effect;
}

class MotionBlurTest : public ::testing::Test
{
protected:
    MotionBlurTest() { mScene = mDocument.createNewScene(); }
    // Tasks may still be running when a test ends, so they are waited for before the document and
    // the scheduler are destroyed.
    ~MotionBlurTest() override { mScheduler.waitTillFinished(); }

    // the caller of the effect on a box of the scene at the frame
    std::shared_ptr<MotionBlurCaller> callerAt(const qsptr<BoundingBox>& box,
                                               const qsptr<MotionBlurEffect>& effect, qreal frame,
                                               qreal influence = 1)
    {
        // Both parent checks let a test pass the same box or effect again without adding it twice.
        if (!box->getParentGroup())
            mScene->addContained(box);
        if (!effect->getParent())
            box->addRasterEffect(effect);
        // The fixture owns the data because getEffectCaller receives just a bare pointer to it.
        mData = StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 10, 10), Qt::red);
        return std::static_pointer_cast<MotionBlurCaller>(
            effect->getEffectCaller(frame, 1, influence, mData.get()));
    }

    static QList<qreal> framesOf(const MotionBlurCaller& caller)
    {
        QList<qreal> frames;
        for (const auto& sample : caller.samples())
            frames << sample->fRelFrame;
        return frames;
    }

    // The scheduler is declared ahead of the document that takes it, so it is built first and
    // destroyed last.
    TaskScheduler mScheduler{2};
    Document mDocument{mScheduler};
    Canvas* mScene = nullptr;
    std::shared_ptr<FillTestRenderData> mData;
};

} // namespace

TEST_F(MotionBlurTest, SamplesFramesAndWeights)
{
    struct Case
    {
        const char* name;
        qreal opacity;
        qreal samples;
        qreal step;
        qreal influence;
        QList<qreal> frames;
        QList<double> opacities;
    };
    // With n samples, the one d steps away weighs (1 - d / (n + 1)) squared times the opacity,
    // clamped to 1. For n = 3 that gives 1/16, 4/16 and 9/16, farthest first. A fractional n
    // rounds up to whole frames but keeps its value in the weight: 1.5 samples give (0.5 / 2.5)² =
    // 0.04 and (1.5 / 2.5)² = 0.36. Influence scales both the count and the opacity, so 3 samples
    // at 0.5 become 1.5 samples at half the weight.
    const Case cases[] = {
        {"3 at step 2", 100, 3, 2, 1, {4, 6, 8}, {1 / 16., 1 / 4., 9 / 16.}},
        {"2 at step -1: later frames", 100, 2, -1, 1, {12, 11}, {1 / 9., 4 / 9.}},
        {"1.5 samples", 100, 1.5, 1, 1, {8, 9}, {0.04, 0.36}},
        {"3 at influence 0.5", 100, 3, 1, 0.5, {8, 9}, {0.02, 0.18}},
        {"opacity 999 clamps", 999, 3, 2, 1, {4, 6, 8}, {0.624375, 1, 1}},
    };
    for (const auto& c : cases) {
        const auto caller = callerAt(SelfRef::sCreate<MovingBox>(),
                                     motionBlur(c.opacity, c.samples, c.step), 10, c.influence);
        ASSERT_TRUE(caller) << c.name;
        EXPECT_EQ(framesOf(*caller), c.frames) << c.name;
        // The counts must agree before the loop indexes the samples by k.
        ASSERT_EQ(caller->samples().count(), c.opacities.count()) << c.name;
        for (int k = 0; k < c.opacities.count(); k++)
            EXPECT_NEAR(caller->sampleOpacity(k), c.opacities.at(k), 1e-9) << c.name << " " << k;
        // samples never carry a trail of their own
        for (const auto& sample : caller->samples())
            EXPECT_TRUE(sample->effectsRenderer().isEmpty()) << c.name;
    }
}

TEST_F(MotionBlurTest, NothingToMergeGivesNoCaller)
{
    const auto moving = SelfRef::sCreate<MovingBox>();
    // A step close to zero, a count of zero and an influence of zero each give a null caller. The
    // cast in callerAt keeps null as null.
    EXPECT_FALSE(callerAt(moving, motionBlur(100, 3, 0.00005), 10));
    EXPECT_FALSE(callerAt(moving, motionBlur(100, 0, 1), 10));
    EXPECT_FALSE(callerAt(moving, motionBlur(100, 3, 1), 10, 0));
    // a box standing still looks the same at every sample frame: none is asked for
    EXPECT_FALSE(callerAt(SelfRef::sCreate<FillBox>("still"), motionBlur(100, 3, 1), 10));
    // kept by the undo stack without a box, the effect asks nothing and answers its own
    // range
    const auto orphan = motionBlur(100, 3, 2);
    EXPECT_FALSE(orphan->getEffectCaller(10, 1, 1, nullptr));
    EXPECT_EQ(orphan->prp_getIdenticalRelRange(10), iValueRange::EMINMAX);
}

TEST_F(MotionBlurTest, IdenticalRangeKeepsEverySampleInTheBoxsRange)
{
    struct Case
    {
        qreal step;
        int frame;
        iValueRange range;
    };
    // The frame and its three samples must all lie within the box's 0..100. At step 2 the farthest
    // sample is 6 frames back, so frame 10 gives 6..100. Frame 3 would need frame -3, which leaves
    // just the frame itself. Negative steps look ahead, so 50 gives 0..94, while 98 would need
    // 104.
    const Case cases[] = {{2, 10, {6, 100}}, {2, 3, {3, 3}}, {-2, 98, {98, 98}}, {-2, 50, {0, 94}}};
    for (const auto& c : cases) {
        const auto box = SelfRef::sCreate<RangedBox>(iValueRange{0, 100});
        const auto effect = motionBlur(100, 3, c.step);
        box->addRasterEffect(effect);
        EXPECT_EQ(effect->getMotionBlurPropsIdenticalRange(c.frame), c.range)
            << c.step << " at " << c.frame;
    }
}

TEST(MotionBlurCaller, ReplaceIfHigherAlphaPixels)
{
    struct Case
    {
        const char* name;
        QRgb dst;
        QRgb src;
        double opacity;
        QRgb out;
    };
    // The source alpha is first scaled by the opacity. If it exceeds the destination's, enough of
    // the source is added to make up the difference: from alpha 100 to 200, half of a source with
    // green 200 is added, giving green 100. In the second case 200 * 0.5 = 100 is below 150, so
    // nothing changes.
    const Case cases[] = {
        {"fills transparency", 0, qRgba(200, 0, 0, 200), 1, qRgba(200, 0, 0, 200)},
        {"keeps the more opaque", qRgba(0, 0, 150, 150), qRgba(200, 0, 0, 200), 0.5,
         qRgba(0, 0, 150, 150)},
        {"raises to the sample's alpha", qRgba(100, 0, 0, 100), qRgba(0, 200, 0, 200), 1,
         qRgba(100, 100, 0, 200)},
        // a colour above its alpha from outside saturates instead of wrapping
        {"saturates", qRgba(250, 0, 0, 10), qRgba(255, 255, 255, 255), 1,
         qRgba(255, 245, 245, 255)},
    };
    for (const auto& c : cases) {
        QImage dst = onePixel(c.dst);
        replaceIfHigherAlpha(0, 0, dst, onePixel(c.src), c.opacity);
        EXPECT_EQ(rawPixel(dst, 0, 0), c.out) << c.name;
    }
}

TEST(MotionBlurCaller, PiecesMergeInPlaceAsOne)
{
    QList<stdsptr<BoxRenderData>> samples;
    for (const int shift : {-30, -15}) {
        const auto sample = StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 10, 10), Qt::red);
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(0, 0, 120, 120));
        sample->fRenderedImage = image;
        // Relative to the image at (70, 40), the samples start at (0, 0) and (15, 5). Pixel (0, 0)
        // is thus covered by the farther one alone, and (20, 10) by both.
        sample->fGlobalRect = QRect(100 + shift, 50 + shift / 3, 40, 30);
        samples << sample;
    }
    MotionBlurCaller caller(HardwareSupport::cpuOnly, 2, 1, samples);
    QImage image(70, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int x = 30; x < 70; x++)
        image.setPixel(x, 20, qRgba(255, 255, 255, 255));
    const QImage one = runCpuPass(caller, image, 1, QPoint(70, 40));
    for (const int pieces : {3, 8})
        EXPECT_EQ(runCpuPass(caller, image, pieces, QPoint(70, 40)), one) << pieces;
    // the farther sample fainter, and the current image on top of the trail
    EXPECT_EQ(qAlpha(rawPixel(one, 0, 0)), 13);
    // The weights are 1/9 and 4/9 of alpha 120, that is 13 and 53. Where both samples lie, the
    // alpha rises to the larger value and is not their sum of 66.
    EXPECT_EQ(qAlpha(rawPixel(one, 20, 10)), 53);
    EXPECT_EQ(rawPixel(one, 40, 20), qRgba(255, 255, 255, 255));
}

TEST_F(MotionBlurTest, KeyedBoxRendersItsTrailInAGrownRectangle)
{
    const auto box = SelfRef::sCreate<MovingBox>();
    mScene->addContained(box);
    const auto effect = motionBlur(100, 3, 1);
    // on the CPU: the test needs no GPU thread
    effect->switchInstanceHwSupport();
    // One switch has to land on cpuOnly; if it lands elsewhere, the test stops here.
    ASSERT_EQ(effect->instanceHwSupport(), HardwareSupport::cpuOnly);
    box->addRasterEffect(effect);
    mScene->setResolution(1);
    mDocument.addVisibleScene(mScene);
    mScene->anim_setAbsFrame(10);
    mDocument.actionFinished();
    // The frame is rendered by tasks, so the container may be read only after they have finished.
    mScheduler.waitTillFinished();
    const auto shown = box->getRenderContainer().getSrcRenderData();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->fRelFrame, 10);
    // from the sample at frame 7 (x 70) to the box at frame 10 (x 100 to 110)
    const QRect& rect = shown->fGlobalRect;
    // These are bounds and not exact edges, since the rectangle may be larger than the trail.
    // QRect::right() is the last column inside, hence 109 for a box ending at 110.
    EXPECT_LE(rect.left(), 70);
    EXPECT_GE(rect.right(), 109);
    const QImage& image = shown->fRenderedImage;
    // Turns a scene x on row 5 into a pixel of the image, whose origin is the corner of the grown
    // rectangle.
    const auto at = [&](int x) { return rawPixel(image, x - rect.left(), 5 - rect.top()); };
    EXPECT_EQ(at(105), qRgba(255, 0, 0, 255));
    // 255 * 9/16 is 143.4 and 255 / 16 is 15.9, both rounded to the nearest.
    EXPECT_EQ(qAlpha(at(95)), 143); // frame 9, 9/16
    EXPECT_EQ(qAlpha(at(75)), 16);  // frame 7, 1/16
}
