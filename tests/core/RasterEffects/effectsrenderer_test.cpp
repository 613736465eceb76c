/*
 * Runs whole renders through a real TaskScheduler, with fake effects that log what they did, and
 * checks the order of the steps, the final pixels, and how cancelling and failing end. A test adds
 * effects to the effectsRenderer of a filled rectangle's render data, queues it, waits until the
 * scheduler has no tasks left, and then reads the log, the counters and fRenderedImage. The
 * effects run on other threads than the test, so what they share with it is locked, atomic, or set
 * before queuing. Without an OpenGL share context the tests are skipped.
 */
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffectcaller.h"
#include "core/Boxes/filltestrenderdata.h"
#include "core/Private/Tasks/tasktestutils.h"
#include "core/glpasses.h"
#include "cpuvectorstate.h"
#include "glhelpers.h"
#include "gpurendertools.h"
#include "support/kelotest.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <mutex>

using taskstest::Gate;
using taskstest::waitUntil;

namespace {

// The address in tools serves as an identity and is not dereferenced. Equal addresses within one
// run of GPU effects show a shared stage; a later stage might get the same address again, so the
// tests do not compare across stages.
struct Step
{
    QString name;
    bool onGpu;
    const void* tools; // the GPU stage it ran in
};

// What the fake effects did, in order, from every thread.
class StepLog
{
public:
    void add(const Step& step)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSteps << step;
    }
    // Hands out a copy made under the lock, so a test can walk through it while effects are still
    // adding steps.
    QList<Step> steps() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSteps;
    }
    QStringList names() const
    {
        // The lock is taken inside steps(). Locking here as well would deadlock, since std::mutex
        // is not recursive.
        QStringList result;
        for (const auto& step : steps())
            result << step.name;
        return result;
    }

private:
    mutable std::mutex mMutex;
    QList<Step> mSteps;
};

// Turns (r, g, b) into (g, b, r) in one raw OpenGL pass.
class RotateOnGpu : public RasterEffectCaller
{
public:
    RotateOnGpu(const QString& name, StepLog& log, const QString& fragPath)
        : RasterEffectCaller(HardwareSupport::gpuPreffered, false, QMargins()), mName(name),
          mLog(log), mFragPath(fragPath)
    {
    }

    void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools) override
    {
        // Logged before any drawing, so an empty log proves that the pass was not even entered.
        mLog.add({mName, true, &tools});
        rotatePass(gl, tools, mFragPath);
        checkGLErrors(gl, "rotate pass");
    }

private:
    const QString mName;
    StepLog& mLog;
    const QString mFragPath;
};

// Swaps red and blue on the CPU, piece by piece; can wait at a gate or fail. Declared
// for any hardware, it has no GPU pass of its own.
class SwapOnCpu : public RasterEffectCaller
{
public:
    SwapOnCpu(StepLog& log, bool inPlace = false,
              HardwareSupport support = HardwareSupport::cpuOnly)
        : RasterEffectCaller(support, false, QMargins()), mLog(log), mInPlace(inPlace)
    {
    }

    // Chooses the mode that processCpu has to match: with separation the source is the whole
    // image, in place it is the tile alone.
    bool srcDstSeparation() const override { return !mInPlace; }
    // Several pieces even for small test images.
    int cpuThreads(int, int) const override { return 4; }

    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override
    {
        // The entry comes before the gate and the failure, so a test can see that a piece has
        // arrived while it is still held, and pieces that throw are counted too.
        mLog.add({"C1", false, nullptr});
        if (gate)
            gate->pass();
        if (fail)
            RuntimeThrow("piece failed");
        // The destination bitmap starts at the tile's corner, whereas a separate source starts at
        // the image's. For a tile at left 32, top 24, destination pixel (0, 0) reads source pixel
        // (32, 24).
        const kIRect& tile = data.fTexTile;
        // Working in place, the source is the tile itself.
        const int dx = mInPlace ? 0 : tile.left;
        const int dy = mInPlace ? 0 : tile.top;
        if (mInPlace && tools.fSrcBtmp.size() != QSize(tile.width(), tile.height()))
            sawMoreThanTile = true;
        for (int y = 0; y < tile.height(); y++) {
            const auto src = reinterpret_cast<const QRgb*>(tools.fSrcBtmp.constScanLine(y + dy));
            const auto dst = reinterpret_cast<QRgb*>(tools.fDstBtmp.scanLine(y));
            for (int x = 0; x < tile.width(); x++) {
                // The pixel is read in full before it is written, which in-place work needs, as
                // both pointers may then lead to the same memory.
                const QRgb p = src[x + dx];
                dst[x] = qRgba(qBlue(p), qGreen(p), qRed(p), qAlpha(p));
            }
        }
    }

    // Not owned. gate and fail are plain members read by the worker threads, so set them before
    // queuing the data; a gate must outlive the pieces that wait at it.
    Gate* gate = nullptr;
    bool fail = false;
    // Atomic because several pieces may set it at once.
    std::atomic<bool> sawMoreThanTile{false};

private:
    StepLog& mLog;
    const bool mInPlace;
};

// Notes whether each piece started with the upper halves of the AVX registers in use.
class AvxProbe : public RasterEffectCaller
{
public:
    AvxProbe() : RasterEffectCaller(HardwareSupport::cpuOnly, false, QMargins()) {}
    int cpuThreads(int, int) const override { return 4; }
    void processCpu(CpuRenderTools& tools, const CpuRenderData&) override
    {
        // 1 means in use. A negative answer means the state cannot be read, and the test using
        // this probe skips itself then.
        if (gUpperVectorStateInUse() == 1)
            dirty++;
        pieces++;
        // leaves the state in use again for whatever runs next on the thread
        tools.fDstBtmp.fill(QColor(1, 2, 3));
    }
    std::atomic<int> dirty{0};
    std::atomic<int> pieces{0};
};

// Writes nothing: what it leaves is what the destination started with.
class LeaveBlank : public RasterEffectCaller
{
public:
    LeaveBlank() : RasterEffectCaller(HardwareSupport::cpuOnly, false, QMargins()) {}
};

class EffectsPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some tests expect exactly one message or none, so messages left by earlier tests have to
        // go first.
        kelotest::clearShownMessages();
        if (!QOpenGLContext::globalShareContext())
            GTEST_SKIP() << "no OpenGL share context";
        ASSERT_TRUE(writeRotateShader(mFrag));
        mScheduler.reset(new TaskScheduler(4));
        mScheduler->initializeGpu();
        ASSERT_TRUE(mScheduler->gpuAvailable());
    }

    // The scheduler has to go first. Members are destroyed in reverse order, so without this reset
    // mLog would be gone while the scheduler still existed.
    void TearDown() override { mScheduler.reset(); }

    std::shared_ptr<FillTestRenderData> makeData(const QSize& size = QSize(64, 48))
    {
        // Opaque (255, 128, 0).
        auto data = StdSelfRef::sCreate<FillTestRenderData>(QRectF(QPointF(0, 0), QSizeF(size)),
                                                            QColor(255, 128, 0));
        // The callbacks capture the fixture and count instead of setting a flag, so a render that
        // reported its end twice would be noticed.
        data->addDependent(
            kTaskBase::Dependent{[this]() { mFinished++; }, [this]() { mCanceled++; }});
        return data;
    }

    std::shared_ptr<RotateOnGpu> gpu(const QString& name)
    {
        return std::make_shared<RotateOnGpu>(name, mLog, mFrag.fileName());
    }

    bool waitAllFinished()
    {
        // Waits for the whole scheduler rather than for one task. Cancelled and failed renders get
        // through here too, so the tests check the state afterwards.
        return waitUntil([this]() { return mScheduler->allQuedTasksFinished(); });
    }

    QTemporaryFile mFrag;
    std::unique_ptr<TaskScheduler> mScheduler;
    StepLog mLog;
    int mFinished = 0;
    int mCanceled = 0;
};

} // namespace

TEST_F(EffectsPipelineTest, RunsGpuEffectsInPassesAroundACpuEffectInPieces)
{
    const auto data = makeData();
    const auto cpu = std::make_shared<SwapOnCpu>(mLog);
    data->effectsRenderer().add(gpu("G1"));
    data->effectsRenderer().add(gpu("G2"));
    data->effectsRenderer().add(cpu);
    data->effectsRenderer().add(gpu("G3"));
    data->queTask();
    ASSERT_TRUE(waitAllFinished());
    ASSERT_EQ(mFinished, 1);
    EXPECT_EQ(mCanceled, 0);
    EXPECT_EQ(data->getState(), kTaskBase::FINISHED);
    // Four C1 entries come from cpuThreads returning 4. G3 after the last of them shows that the
    // next GPU stage waits for all pieces.
    EXPECT_EQ(mLog.names(), QStringList({"G1", "G2", "C1", "C1", "C1", "C1", "G3"}));
    const auto steps = mLog.steps();
    // G1 and G2 share one GPU stage; G3 needs a new one after the CPU pieces.
    EXPECT_TRUE(steps[0].onGpu && steps[1].onGpu && steps[6].onGpu);
    EXPECT_EQ(steps[0].tools, steps[1].tools);
    EXPECT_FALSE(steps[2].onGpu);
    // (255, 128, 0) -> G1 (128, 0, 255) -> G2 (0, 255, 128) -> C1 (128, 255, 0) -> G3.
    const QImage& image = data->fRenderedImage;
    ASSERT_EQ(image.size(), QSize(64, 48));
    // The points are spread over the image, so that a piece left out or written to the wrong place
    // would show.
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 47), QPoint(40, 30)})
        EXPECT_EQ(image.pixel(p), qRgb(255, 0, 128)) << p.x() << "," << p.y();
}

TEST_F(EffectsPipelineTest, EffectWithoutAGpuPassEndsTheGpuRunAndRunsInPieces)
{
    const auto data = makeData();
    // The caller claims gpuPreffered but does not override processGpu, so the pipeline has to find
    // out that the CPU must do the work.
    const auto cpu = std::make_shared<SwapOnCpu>(mLog, false, HardwareSupport::gpuPreffered);
    data->effectsRenderer().add(gpu("G1"));
    data->effectsRenderer().add(cpu);
    data->effectsRenderer().add(gpu("G3"));
    data->queTask();
    ASSERT_TRUE(waitAllFinished());
    ASSERT_EQ(mFinished, 1);
    // Built as gpuPreffered, the caller reports cpuOnly once the render is over.
    EXPECT_EQ(cpu->hardwareSupport(), HardwareSupport::cpuOnly);
    EXPECT_EQ(mLog.names(), QStringList({"G1", "C1", "C1", "C1", "C1", "G3"}));
    // (255, 128, 0) -> G1 (128, 0, 255) -> C1 (255, 0, 128) -> G3 (0, 128, 255)
    EXPECT_EQ(data->fRenderedImage.pixel(10, 10), qRgb(0, 128, 255));
}

TEST_F(EffectsPipelineTest, CancelWhilePiecesRunDropsTheRestAndTheResult)
{
    Gate gate;
    const auto data = makeData();
    const auto cpu = std::make_shared<SwapOnCpu>(mLog);
    cpu->gate = &gate;
    data->effectsRenderer().add(cpu);
    data->effectsRenderer().add(gpu("G3"));
    data->queTask();
    // One logged piece is enough: it cannot get past the closed gate, so the render is certainly
    // unfinished when it is cancelled.
    ASSERT_TRUE(waitUntil([&]() { return mLog.steps().count() >= 1; }));
    // Cancel before opening the gate. The other way round, the pieces could finish and the render
    // complete before the cancel came.
    data->cancel();
    gate.open();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(data->getState(), kTaskBase::CANCELED);
    EXPECT_EQ(mFinished, 0);
    EXPECT_EQ(mCanceled, 1);
    EXPECT_FALSE(mLog.names().contains("G3"));
    // Cancelling is not an error, so the user is shown nothing.
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(EffectsPipelineTest, FailingPiecesCancelTheRenderAndAreReportedOnce)
{
    const auto data = makeData();
    const auto cpu = std::make_shared<SwapOnCpu>(mLog);
    cpu->fail = true;
    data->effectsRenderer().add(cpu);
    data->effectsRenderer().add(gpu("G3"));
    data->queTask();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(data->getState(), kTaskBase::CANCELED);
    EXPECT_EQ(mFinished, 0);
    EXPECT_EQ(mCanceled, 1);
    // One piece failing does not keep the others from starting: all four log and throw, yet a
    // single message comes out of it.
    EXPECT_EQ(mLog.names().count("C1"), 4);
    EXPECT_FALSE(mLog.names().contains("G3"));
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("piece failed"));
}

TEST_F(EffectsPipelineTest, ImageTheGpuCannotTakeCancelsTheRender)
{
    GLint maxSize = 0;
    {
        // glGetIntegerv needs a current context on this thread, so the test makes one of its own,
        // and the block destroys it before the render starts.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        context.setShareContext(QOpenGLContext::globalShareContext());
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        context.functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        context.doneCurrent();
    }
    ASSERT_GT(maxSize, 0);
    // One pixel wider than the largest texture but a single row high, which breaks the limit at
    // little cost in memory: a limit of 16384 gives 16385 x 1.
    const auto data = makeData(QSize(maxSize + 1, 1));
    data->fMaxBoundsRect = QRect(0, 0, maxSize + 10, 10);
    data->effectsRenderer().add(gpu("G1"));
    data->queTask();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(data->getState(), kTaskBase::CANCELED);
    EXPECT_EQ(mFinished, 0);
    EXPECT_TRUE(mLog.names().isEmpty());
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
}

TEST_F(EffectsPipelineTest, SeparateDestinationStartsTransparent)
{
    const auto data = makeData(QSize(400, 300));
    // The box is filled with opaque (255, 128, 0), so source pixels copied into the destination
    // would fail the test against zero below.
    data->effectsRenderer().add(std::make_shared<LeaveBlank>());
    data->queTask();
    ASSERT_TRUE(waitAllFinished());
    ASSERT_EQ(mFinished, 1);
    const QImage& image = data->fRenderedImage;
    ASSERT_EQ(image.size(), QSize(400, 300));
    for (int y = 0; y < image.height(); y++) {
        const auto line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x++)
            ASSERT_EQ(line[x], 0u) << x << "," << y;
    }
}

TEST_F(EffectsPipelineTest, InPlacePiecesSeeOnlyTheirOwnTile)
{
    const auto data = makeData();
    const auto cpu = std::make_shared<SwapOnCpu>(mLog, true);
    data->effectsRenderer().add(cpu);
    data->queTask();
    ASSERT_TRUE(waitAllFinished());
    ASSERT_EQ(mFinished, 1);
    // The colour swap undoes itself when done twice. Four pieces together with swapped pixels show
    // that the sampled points were handled once.
    EXPECT_EQ(mLog.names().count("C1"), 4);
    EXPECT_FALSE(cpu->sawMoreThanTile);
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(31, 23)})
        EXPECT_EQ(data->fRenderedImage.pixel(p), qRgb(0, 128, 255));
}

namespace {

// Sent to the GPU thread whatever its box would say.
class GpuFillRenderData : public FillTestRenderData
{
public:
    using FillTestRenderData::FillTestRenderData;
    HardwareSupport hardwareSupport() const override
    {
        // Step 0 is forced onto the GPU thread; later steps keep the base class's choice.
        return step() == 0 ? HardwareSupport::gpuOnly : FillTestRenderData::hardwareSupport();
    }
    void processGpu(QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context) override
    {
        // Set on the GPU thread and read by the test, hence atomic. It proves which path drew the
        // box.
        drawnOnGpu = true;
        FillTestRenderData::processGpu(gl, context);
    }
    std::atomic<bool> drawnOnGpu{false};
};

} // namespace

TEST_F(EffectsPipelineTest, GpuThreadDrawsTheSamePixelsAsACpuWorker)
{
    // Fractional edges, the rotation by 10 degrees and antialiasing give many partly covered
    // pixels, where two ways of drawing would differ first.
    const QRectF rect(0.5, 0.25, 30.5, 20.25);
    const auto onGpu = StdSelfRef::sCreate<GpuFillRenderData>(rect, QColor(20, 200, 90));
    const auto onCpu = StdSelfRef::sCreate<FillTestRenderData>(rect, QColor(20, 200, 90));
    for (const auto& data : {std::static_pointer_cast<BoxRenderData>(onGpu),
                             std::static_pointer_cast<BoxRenderData>(onCpu)}) {
        data->fTotalTransform = QMatrix().rotate(10);
        data->fAntialias = true;
    }
    onGpu->queTask();
    ASSERT_TRUE(waitAllFinished());
    // This one bypasses the scheduler: dataSet() and then process() run on the test's own thread,
    // in that order.
    onCpu->dataSet();
    onCpu->process();
    ASSERT_EQ(onGpu->getState(), kTaskBase::FINISHED);
    // Without this check the comparison could pass with both images drawn on the CPU.
    EXPECT_TRUE(onGpu->drawnOnGpu);
    EXPECT_EQ(onGpu->fGlobalRect, onCpu->fGlobalRect);
    EXPECT_EQ(onGpu->fRenderedImage, onCpu->fRenderedImage);
}

TEST_F(EffectsPipelineTest, CpuPiecesStartWithTheAvxStateClear)
{
    if (gUpperVectorStateInUse() < 0)
        GTEST_SKIP() << "the CPU does not report the AVX state";
    // the spawner fills each piece's tile with Qt before the pass runs
    const auto probe = std::make_shared<AvxProbe>();
    // The second probe matters most: the first one's pieces end with a fill that may leave the
    // registers in use on the worker threads, and the second one's pieces must still start clear.
    const auto again = std::make_shared<AvxProbe>();
    const auto data = makeData(QSize(400, 300));
    data->effectsRenderer().add(probe);
    data->effectsRenderer().add(again);
    data->queTask();
    ASSERT_TRUE(waitAllFinished());
    ASSERT_EQ(mFinished, 1);
    // Two effects of four pieces each. Without this count, zero dirty pieces would also be the
    // result if none had run.
    EXPECT_EQ(probe->pieces + again->pieces, 8);
    EXPECT_EQ(probe->dirty + again->dirty, 0);
}
