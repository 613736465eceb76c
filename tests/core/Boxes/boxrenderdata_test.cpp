/*
 * Drives single render tasks by hand, without a scheduler, and checks what each leaves behind: its
 * global rectangle, its image, its state and what it reports to its box. Most tests build a
 * FillTestRenderData through makeData, set its public fields, then call dataSet before process,
 * and read the result afterwards. Two table-driven groups call a narrower step instead: one
 * computes just the global rectangle, the other blends a finished image onto a parent canvas. The
 * rest cover the ways a task can end early, be copied, outlive its box, be canceled or fail.
 */
#include "Boxes/boxrenderdata.h"
#include "Graphics/kcanvas.h"
#include "RasterEffects/rastereffectcaller.h"
#include "filltestrenderdata.h"
#include "support/kelotest.h"
#include "testbox.h"

#include <gtest/gtest.h>

namespace {

// With the defaults the render has no box, so a test using them sees the render's own behaviour
// and nothing is reported anywhere.
std::shared_ptr<FillTestRenderData> makeData(const QRectF& rect = QRectF(0, 0, 10, 10),
                                             const QColor& color = Qt::red,
                                             BoundingBox* box = nullptr)
{
    return StdSelfRef::sCreate<FillTestRenderData>(rect, color, box);
}

struct GlobalRectCase
{
    const char* name;
    QRectF relRect;
    QMatrix total;
    qreal resolution;
    // Added after the resolution is applied, so it counts output pixels: a margin of 2 stays 2 at
    // resolution 0.5.
    QMargins margin;
    QList<QRectF> others;
    QRect maxBounds;
    int effectMargin; // -1: no effect
    // The rows mostly build this from two corner points, and QRect treats the second as the last
    // pixel inside. A span from 0 to 10 therefore ends at 9.
    QRect expected;
};

class GlobalRectTest : public ::testing::TestWithParam<GlobalRectCase>
{
};

} // namespace

TEST_P(GlobalRectTest, CoversTheMappedBoundsInWholePixels)
{
    const auto& c = GetParam();
    const auto data = makeData();
    data->fRelBoundingRect = c.relRect;
    data->fTotalTransform = c.total;
    data->fResolution = c.resolution;
    // updateGlobalRect is called directly below, so the number and the matrix are both filled in
    // here and have to describe the same resolution.
    data->fResolutionScale = QMatrix().scale(c.resolution, c.resolution);
    data->fBaseMargin = c.margin;
    data->fOtherGlobalRects = c.others;
    data->fMaxBoundsRect = c.maxBounds;
    // Zero would still add an effect, one with an empty margin; just a negative value leaves the
    // effect list empty.
    if (c.effectMargin >= 0) {
        const QMargins m(c.effectMargin, c.effectMargin, c.effectMargin, c.effectMargin);
        data->effectsRenderer().add(
            std::make_shared<RasterEffectCaller>(HardwareSupport::cpuOnly, true, m));
    }
    data->updateGlobalRect();
    EXPECT_EQ(data->fGlobalRect, c.expected) << c.name;
}

// Reaches from -1000 to 3999 on both axes, far beyond the rows that use it, so clipping cannot
// influence their results.
static const QRect gLarge(-1000, -1000, 5000, 5000);

// Fractional row: x runs from 10.2 to 13.3, which widens to 10 and 14, so the last pixel is 13.
// Scaled row: 100 x 50 becomes 50 x 25, then 2 pixels on each side give -2 to 51 and -2 to 26. The
// empty row must equal QRect(0, 0, 0, 0) in position too, since QRect compares coordinates. In the
// last row the bounds stop at pixel 100, yet the margin of 10 carries the result to 109.
INSTANTIATE_TEST_SUITE_P(
    BoxRenderData, GlobalRectTest,
    ::testing::Values(GlobalRectCase{"fractional bounds round outwards",
                                     QRectF(10.2, 5.7, 3.1, 2.0),
                                     QMatrix(),
                                     1,
                                     QMargins(),
                                     {},
                                     gLarge,
                                     -1,
                                     QRect(QPoint(10, 5), QPoint(13, 7))},
                      GlobalRectCase{"resolution scales, margin grows",
                                     QRectF(0, 0, 100, 50),
                                     QMatrix(),
                                     0.5,
                                     QMargins(2, 2, 2, 2),
                                     {},
                                     gLarge,
                                     -1,
                                     QRect(QPoint(-2, -2), QPoint(51, 26))},
                      GlobalRectCase{"transform moves the bounds",
                                     QRectF(0, 0, 10, 10),
                                     QMatrix().translate(20, 30),
                                     1,
                                     QMargins(),
                                     {},
                                     gLarge,
                                     -1,
                                     QRect(QPoint(20, 30), QPoint(29, 39))},
                      GlobalRectCase{"other rectangles are covered",
                                     QRectF(0, 0, 10, 10),
                                     QMatrix(),
                                     1,
                                     QMargins(),
                                     {QRectF(50, 0, 5, 5)},
                                     gLarge,
                                     -1,
                                     QRect(QPoint(0, 0), QPoint(54, 9))},
                      GlobalRectCase{"maximum bounds clip",
                                     QRectF(-50, -50, 200, 200),
                                     QMatrix(),
                                     1,
                                     QMargins(),
                                     {},
                                     QRect(0, 0, 100, 80),
                                     -1,
                                     QRect(QPoint(0, 0), QPoint(99, 79))},
                      GlobalRectCase{"no overlap with the maximum bounds is empty",
                                     QRectF(500, 500, 10, 10),
                                     QMatrix(),
                                     1,
                                     QMargins(),
                                     {},
                                     QRect(0, 0, 100, 100),
                                     -1,
                                     QRect(0, 0, 0, 0)},
                      GlobalRectCase{"a forced effect margin reaches past the maximum bounds",
                                     QRectF(0, 0, 100, 100),
                                     QMatrix(),
                                     1,
                                     QMargins(),
                                     {},
                                     QRect(0, 0, 101, 101),
                                     10,
                                     QRect(QPoint(-10, -10), QPoint(109, 109))}));

TEST(BoxRenderData, ZeroOpacityFinishesBeforeDrawingAndStillHandsOver)
{
    const auto data = makeData();
    // Small but not zero, so an exact comparison with zero would let this render go on to draw.
    data->fOpacity = 0.00005;
    bool finished = false;
    // Registered before the task starts, because the early finish happens inside aboutToProcess
    // and has to reach those already waiting.
    data->addDependent(kTaskBase::Dependent{[&]() { finished = true; }, nullptr});
    data->aboutToProcess(Hardware::cpu);
    EXPECT_EQ(data->getState(), kTaskBase::FINISHED);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(data->fRenderedImage.isNull());
    // dataSet was not called here, so the early finish itself must mark the data as set.
    EXPECT_TRUE(data->dataSetDone());
}

TEST(BoxRenderData, DrawsItsSnapshotIntoAnImageOfItsGlobalRect)
{
    const auto data = makeData(QRectF(0, 0, 4, 2), QColor(0, 0, 255));
    data->fTotalTransform = QMatrix().translate(10, 20);
    // The box transform applies first and the resolution second: (0 + 10) * 2 = 20 and (0 + 20) *
    // 2 = 40. The 4 x 2 rectangle becomes 8 x 4 pixels, ending at (27, 43). In the opposite order
    // the left edge would be 10.
    data->fResolutionScale = QMatrix().scale(2, 2);
    data->dataSet();
    data->process();
    // With no effects added, drawing is the whole job and no further step is due.
    EXPECT_FALSE(data->nextStep());
    EXPECT_EQ(data->fGlobalRect, QRect(QPoint(20, 40), QPoint(27, 43)));
    ASSERT_EQ(data->fRenderedImage.size(), QSize(8, 4));
    EXPECT_EQ(data->fRenderedImage.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(data->fRenderedImage.pixel(7, 3), qRgb(0, 0, 255));
    EXPECT_TRUE(data->fBitmap.isNull());
}

TEST(BoxRenderData, EmptyGlobalRectDrawsNothingAndSkipsEffects)
{
    const auto data = makeData();
    data->fMaxBoundsRect = QRect();
    // Without an effect in the list, the false from nextStep below would prove nothing about
    // skipping.
    data->effectsRenderer().add(
        std::make_shared<RasterEffectCaller>(HardwareSupport::cpuOnly, false, QMargins()));
    data->dataSet();
    data->process();
    EXPECT_TRUE(data->fRenderedImage.isNull());
    EXPECT_FALSE(data->nextStep());
}

TEST(BoxRenderData, ImageCopiesComeFromThePoolFirstThenAsDeepCopies)
{
    const auto data = makeData();
    data->dataSet();
    data->process();
    // constBits does not detach a shared QImage as bits would, so equal addresses mean a shared
    // buffer and different ones a real copy.
    const auto original = data->fRenderedImage.constBits();

    const auto first = makeData();
    first->copyFrom(data.get());
    EXPECT_EQ(first->getState(), kTaskBase::FINISHED);
    EXPECT_NE(first->fRenderedImage.constBits(), original);
    EXPECT_EQ(first->fRenderedImage, data->fRenderedImage);
    // A finished copy not reporting to a box gives its image back to the pool.
    first->fReportToBox = false;
    first->finishedProcessing();
    // The returned image lands in the pool of the render it was copied from, not in that of the
    // copy. The next request on data takes that very buffer before any new copy is made.
    ASSERT_EQ(data->imageCopies().count(), 1);
    const auto pooledBits = data->imageCopies().first().constBits();
    EXPECT_EQ(data->requestImageCopy().constBits(), pooledBits);
    EXPECT_NE(data->requestImageCopy().constBits(), pooledBits);
}

TEST(BoxRenderData, CopyNeedsItsBoxAndSupportFallsBackWithoutIt)
{
    auto box = new TestBox();
    const auto data = makeData(QRectF(0, 0, 10, 10), Qt::red, box);
    EXPECT_EQ(data->parentBox(), box);
    // The render outlives its box on purpose: parentBox must turn null instead of dangling, and
    // the calls below must cope with that.
    delete box;
    EXPECT_EQ(data->parentBox(), nullptr);
    EXPECT_EQ(data->makeCopy(), nullptr);
    EXPECT_EQ(data->hardwareSupport(), HardwareSupport::cpuPreffered);
}

namespace {

struct LayerCase
{
    kBlendMode mode;
    // True when parent pixels the image does not cover must end up transparent.
    bool clearsOutside;
};

class DrawOnParentLayerTest : public ::testing::TestWithParam<LayerCase>
{
};

} // namespace

// A 6 x 6 image at (5, 5) on a red 20 x 20 parent.
TEST_P(DrawOnParentLayerTest, ClearsOutsideTheImageOnlyForModesThatNeedIt)
{
    const auto c = GetParam();
    const auto data = makeData(QRectF(0, 0, 6, 6), QColor(0, 255, 0));
    data->fTotalTransform = QMatrix().translate(5, 5);
    data->fBlendMode = c.mode;
    // The image has to be rendered first, since drawOnParentLayer blends the finished result.
    data->dataSet();
    data->process();
    ASSERT_EQ(data->fGlobalRect, QRect(5, 5, 6, 6));
    QImage parent(20, 20, QImage::Format_ARGB32_Premultiplied);
    parent.fill(Qt::red);
    {
        kCanvas canvas(&parent);
        canvas.save();
        data->drawOnParentLayer(&canvas);
        canvas.restore();
    }
    const QRgb red = qRgb(255, 0, 0);
    // Far outside and on the image's edge ring.
    for (const QPoint p : {QPoint(0, 0), QPoint(19, 19), QPoint(2, 8)}) {
        EXPECT_EQ(parent.pixel(p) == red, !c.clearsOutside) << p.x() << "," << p.y();
        if (c.clearsOutside) {
            EXPECT_EQ(qAlpha(parent.pixel(p)), 0);
        }
    }
    // Inside the image shrunk by one pixel the mode itself decides.
    EXPECT_NE(qAlpha(parent.pixel(8, 8)), 0);
}

// The two "in" modes scale their result by the other side's alpha, so no image means no parent
// there. Source-over and multiply leave the parent as it is where the source is transparent.
INSTANTIATE_TEST_SUITE_P(BoxRenderData, DrawOnParentLayerTest,
                         ::testing::Values(LayerCase{kBlendMode::kSrcOver, false},
                                           LayerCase{kBlendMode::kDstIn, true},
                                           LayerCase{kBlendMode::kSrcIn, true},
                                           LayerCase{kBlendMode::kMultiply, false}));

TEST(BoxRenderData, DestinationInKeepsTheParentOnlyInsideTheImageShrunkByOnePixel)
{
    const auto data = makeData(QRectF(0, 0, 6, 6), QColor(0, 255, 0));
    data->fTotalTransform = QMatrix().translate(5, 5);
    data->fBlendMode = kBlendMode::kDstIn;
    data->dataSet();
    data->process();
    QImage parent(20, 20, QImage::Format_ARGB32_Premultiplied);
    parent.fill(Qt::red);
    {
        kCanvas canvas(&parent);
        data->drawOnParentLayer(&canvas);
    }
    // The loop checks just the pixels that survive, so a fully cleared parent would pass it.
    // Together with the position check, a count of 16 proves that the whole 4 x 4 square from 6 to
    // 9 remains.
    int kept = 0;
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 20; x++) {
            if (qAlpha(parent.pixel(x, y)) == 0)
                continue;
            kept++;
            EXPECT_TRUE(QRect(6, 6, 4, 4).contains(x, y)) << x << "," << y;
            EXPECT_EQ(parent.pixel(x, y), qRgb(255, 0, 0));
        }
    }
    EXPECT_EQ(kept, 16);
}

namespace {

// Counts what its render data tell it.
class ReportedBox : public TestBox
{
public:
    // Neither override calls the base class, so a report changes a counter and has no other effect
    // on the box.
    void renderDataFinished(BoxRenderData*) override { finished++; }
    void renderDataCanceled(BoxRenderData*) override { canceled++; }
    int finished = 0;
    int canceled = 0;
};

} // namespace

TEST(BoxRenderData, OnlyARenderCanceledFromOutsideSendsItsBoxBackToWork)
{
    // Messages are shared between tests; clearing them makes the later count of one belong to this
    // test.
    kelotest::clearShownMessages();
    ReportedBox box;
    const auto outside = makeData(QRectF(0, 0, 4, 4), Qt::red, &box);
    // The three renders share one box, so its counters add up: this cancel raises canceled to 1,
    // and it must still be 1 at the end.
    outside->cancel();
    EXPECT_EQ(box.canceled, 1);
    EXPECT_FALSE(outside->failed());

    const auto failing = makeData(QRectF(0, 0, 4, 4), Qt::red, &box);
    // The exception has to be stored before finishedProcessing, which then ends the task as
    // canceled instead of finished. failed() is what tells this apart from an outside cancel. The
    // box hears nothing, so a drawing that fails is not simply queued again, and the user gets one
    // message.
    failing->setException(std::make_exception_ptr(std::runtime_error("draw failed")));
    failing->finishedProcessing();
    EXPECT_EQ(failing->getState(), kTaskBase::CANCELED);
    EXPECT_TRUE(failing->failed());
    EXPECT_EQ(box.canceled, 1);
    EXPECT_EQ(box.finished, 0);
    EXPECT_EQ(kelotest::shownMessages().count(), 1);

    const auto external = makeData(QRectF(0, 0, 4, 4), Qt::red, &box);
    // Even a cancel from outside stays unreported once this flag is off.
    external->fReportToBox = false;
    external->cancel();
    EXPECT_EQ(box.canceled, 1);
}
