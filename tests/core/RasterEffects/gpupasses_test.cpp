/*
 * Compares the GPU and CPU passes of raster effects by running both on the same small image and
 * measuring how far the results differ. The GPU result comes from runGpu, which loads the image,
 * lets the callers draw in turn and reads the texture back, while the CPU result comes from
 * runCpuPass. Filters and transitions are allowed a small difference per channel, but the oil
 * painting has to match exactly. The last test uses a shader that cannot be loaded and checks that
 * the failure repeats and stays with its own class.
 */
#include "RasterEffects/blureffect.h"
#include "RasterEffects/brightnesscontrasteffect.h"
#include "RasterEffects/colorizeeffect.h"
#include "RasterEffects/motionblureffect.h"
#include "RasterEffects/noisefadeeffect.h"
#include "RasterEffects/oileffect.h"
#include "RasterEffects/shadoweffect.h"
#include "RasterEffects/wipeeffect.h"

#include "core/Boxes/filltestrenderdata.h"
#include "core/gltestcontext.h"
#include "cpupasses.h"
#include "glhelpers.h"
#include "gpurendertools.h"
#include "switchablecontext.h"

namespace {

constexpr auto kCpu = HardwareSupport::cpuOnly;
constexpr auto kGpu = HardwareSupport::gpuOnly;

// Each effect's GPU pass against its CPU pass on small images.
class GpuPassTest : public GlStageTest
{
protected:
    // the passes of the callers in one stage, as the effects renderer runs them
    QImage runGpu(const QList<RasterEffectCaller*>& callers, const QImage& image,
                  const QRect& globalRect = QRect())
    {
        mGl->glViewport(0, 0, image.width(), image.height());
        // Without a globalRect the image sits at the origin. Motion blur needs a real one, because
        // its samples are placed by their global rectangles.
        GpuRenderTools tools(mGl, mSwitch, image,
                             globalRect.isNull() ? QRect(QPoint(0, 0), image.size()) : globalRect);
        for (const auto caller : callers)
            caller->processGpu(mGl, tools);
        checkGLErrors(mGl, "after the passes");
        // The finished image is read from the source texture: a pass leaves its output there as
        // the input of the next one.
        return tools.getSrcTexture().imageSnapshot(mGl);
    }

    // the largest difference of any channel of any pixel
    static int largestDifference(const QImage& a, const QImage& b)
    {
        // The loops run over the size of a, so b must be at least as large.
        int most = 0;
        for (int y = 0; y < a.height(); y++) {
            for (int x = 0; x < a.width(); x++) {
                const QRgb p = rawPixel(a, x, y);
                const QRgb q = rawPixel(b, x, y);
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        }
        return most;
    }

    void expectSameAsCpu(RasterEffectCaller& gpu, RasterEffectCaller& cpu, const QImage& image,
                         int tolerance, const char* name)
    {
        const QImage onGpu = runGpu({&gpu}, image);
        const QImage onCpu = runCpuPass(cpu, image, 1);
        // A failed ASSERT returns from this helper alone and the calling test goes on. It has to
        // come before the comparison, which reads both images at the same coordinates.
        ASSERT_EQ(onGpu.size(), onCpu.size()) << name;
        EXPECT_LE(largestDifference(onGpu, onCpu), tolerance) << name;
    }
};

// A pass whose fragment shader cannot be read.
class MissingShaderCaller : public OpenGLRasterEffectCaller
{
public:
    MissingShaderCaller()
        : OpenGLRasterEffectCaller(sInitialized, sProgramId, ":/shaders/missing.frag", kGpu, false,
                                   QMargins())
    {
    }

protected:
    void iniVars(QOpenGLFunctions_3_3_Core*) const override {}
    void setVars(QOpenGLFunctions_3_3_Core*) const override {}

private:
    // Being static, these two belong to the class and not to an instance, so a second caller of
    // this class meets the state that the first one left.
    static inline bool sInitialized = false;
    static inline GLuint sProgramId = 0;
};

} // namespace

TEST_F(GpuPassTest, ColourPassesMatchTheirCpuPasses)
{
    const QImage image = premultipliedNoise(23, 17);
    BrightnessContrastEffectCaller bcGpu(kGpu, 0.3, 0.5);
    BrightnessContrastEffectCaller bcCpu(kCpu, 0.3, 0.5);
    expectSameAsCpu(bcGpu, bcCpu, image, 2, "brightness-contrast");
    ColorizeEffectCaller colorizeGpu(kGpu, 0.8, 250, 0.6, -0.1);
    ColorizeEffectCaller colorizeCpu(kCpu, 0.8, 250, 0.6, -0.1);
    expectSameAsCpu(colorizeGpu, colorizeCpu, image, 2, "colorize");
    // a second pass of a class reuses its program; two classes chain in one stage
    const QImage chained = runGpu({&bcGpu, &colorizeGpu}, image);
    // The inner call runs first, so brightness-contrast comes before colorize, as in the GPU list.
    const QImage expected = runCpuPass(colorizeCpu, runCpuPass(bcCpu, image, 1), 1);
    // One more than for a single pass, since the rounding of the first pass is carried into the
    // second.
    EXPECT_LE(largestDifference(chained, expected), 3);
}

TEST_F(GpuPassTest, TransitionsMatchAtTheirEndsAndEdges)
{
    const QImage image = premultipliedNoise(32, 24);
    for (const qreal time : {0., 1.}) {
        // sharp: far from the noise's own precision
        NoiseFadeEffectCaller fadeGpu(kGpu, 5, 1, 0.9, time);
        NoiseFadeEffectCaller fadeCpu(kCpu, 5, 1, 0.9, time);
        expectSameAsCpu(fadeGpu, fadeCpu, image, 2, "noise fade");
        WipeEffectCaller wipeGpu(kGpu, 0.5, 30, time);
        WipeEffectCaller wipeCpu(kCpu, 0.5, 30, time);
        expectSameAsCpu(wipeGpu, wipeCpu, image, 2, "wipe");
    }
    // a hard wipe's edge lies at the same column within the half pixel the GPU
    // samples by
    QImage opaque(40, 8, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(qRgba(10, 200, 30, 255));
    WipeEffectCaller edgeGpu(kGpu, 1, 0, 0.5);
    WipeEffectCaller edgeCpu(kCpu, 1, 0, 0.5);
    // Returns the first column of row 4 that is not fully transparent, or -1 if the wipe removed
    // the whole row, which then fails the checks against 20.
    const auto firstKept = [](const QImage& out) {
        for (int x = 0; x < out.width(); x++) {
            if (qAlpha(rawPixel(out, x, 4)) > 0)
                return x;
        }
        return -1;
    };
    const int gpu = firstKept(runGpu({&edgeGpu}, opaque));
    const int cpu = firstKept(runCpuPass(edgeCpu, opaque, 1));
    // At time 0.5 the edge of a 40 pixel wide image lies at column 20. Each pass is held to 19..21
    // by itself; the two are not compared with each other.
    EXPECT_NEAR(gpu, 20, 1);
    EXPECT_NEAR(cpu, 20, 1);
}

TEST_F(GpuPassTest, BlurAndShadowMatchTheirCpuPasses)
{
    const QImage image = shapes(90, 60);
    for (const double radius : {1., 6., 15.}) {
        BlurEffectCaller gpu(kGpu, radius);
        BlurEffectCaller cpu(kCpu, radius);
        expectSameAsCpu(gpu, cpu, image, 4, "blur");
    }
    for (const QPointF& move : {QPointF(0, 0), QPointF(12, 7), QPointF(-9, 5)}) {
        ShadowEffectCaller gpu(kGpu, QMargins(), 6, QColor(200, 20, 90, 180), move, 0.7);
        ShadowEffectCaller cpu(kCpu, QMargins(), 6, QColor(200, 20, 90, 180), move, 0.7);
        expectSameAsCpu(gpu, cpu, image, 4, "shadow");
    }
}

TEST_F(GpuPassTest, MotionBlurMergesItsSamplesAsOnTheCpu)
{
    QList<stdsptr<BoxRenderData>> samples;
    for (const int shift : {-12, -6}) {
        const auto sample = StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 10, 10), Qt::red);
        sample->fRenderedImage = shapes(30, 20);
        // The samples land at (28, 24) and (34, 27), while the image starts at (30, 24). The first
        // therefore reaches two columns past the left edge and has to be clipped there, and the
        // second starts inside the image.
        sample->fGlobalRect = QRect(40 + shift, 30 + shift / 2, 30, 20);
        samples << sample;
    }
    MotionBlurCaller gpu(kGpu, 2, 0.9, samples);
    MotionBlurCaller cpu(kCpu, 2, 0.9, samples);
    const QImage image = shapes(36, 24);
    const QRect rect(30, 24, 36, 24);
    const QImage onGpu = runGpu({&gpu}, image, rect);
    const QImage onCpu = runCpuPass(cpu, image, 1, rect.topLeft());
    EXPECT_LE(largestDifference(onGpu, onCpu), 2);
    // Without this, two passes that both left the image untouched would agree and the test would
    // pass.
    EXPECT_NE(onCpu, image);
}

// Both passes paint on the CPU from the same bytes: the same seed gives the same
// painting, and without strokes both give a transparent image.
TEST_F(GpuPassTest, OilPaintingIsTheSameOnBothPasses)
{
    const QImage image = shapes(60, 40);
    QImage blank(image.size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    for (const int strokes : {0, 25}) {
        OilPaintingValues values{4, 8, 0.7, 1, 1, strokes, 0.2, 0.7};
        OilEffectCaller gpu(kGpu, values, 12);
        OilEffectCaller cpu(kCpu, values, 12);
        const QImage onGpu = runGpu({&gpu}, image);
        EXPECT_EQ(onGpu, runCpuPass(cpu, image, 1)) << strokes;
        EXPECT_EQ(gpu.strokesPainted(), cpu.strokesPainted()) << strokes;
        // With no strokes the result is the empty canvas, not the source image. With 25 it must
        // differ from blank, so that two empty results cannot count as a match.
        if (strokes == 0)
            EXPECT_EQ(onGpu, blank);
        else
            EXPECT_NE(onGpu, blank);
    }
}

TEST_F(GpuPassTest, BrokenShaderFailsEachPassAnewLeavingOtherClassesAlone)
{
    const QImage image = premultipliedNoise(8, 8);
    // The second round builds a new caller but shares the static state of the class, so it fails
    // again only if the first failure did not mark the program as ready.
    for (int pass = 0; pass < 2; pass++) {
        MissingShaderCaller broken;
        const auto chain = failureChainOf([&]() { runGpu({&broken}, image); });
        // The chain must be known to hold an entry before front() is called on it.
        ASSERT_FALSE(chain.empty()) << pass;
        EXPECT_EQ(chain.front(), "Could not initialize a program for ':/shaders/missing.frag'");
        EXPECT_GE(chain.size(), 2u);
    }
    // Zero brightness and contrast must return the image unchanged, here to the exact byte, which
    // also shows that the context still draws after two failed passes.
    BrightnessContrastEffectCaller fine(kGpu, 0, 0);
    EXPECT_EQ(runGpu({&fine}, image), image);
}
