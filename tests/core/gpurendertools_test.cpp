/*
 * Checks the object that carries an image through a chain of GPU passes. It holds a source texture
 * and a target; a pass reads the source, draws to the target and then swaps, so that its result
 * becomes the source of the next pass. A pass draws either with the Skia canvas or with raw
 * OpenGL, and has to switch to its mode before it asks for the canvas or the framebuffer. The
 * tests cover mixed chains, calls made in the wrong mode, a stage with no pass, texture ownership
 * and a null image.
 */
#include "Graphics/kcanvas.h"
#include "glpasses.h"
#include "gltestcontext.h"
#include "gpurendertools.h"
#include "switchablecontext.h"

namespace {

class GpuRenderToolsTest : public GlStageTest
{
protected:
    // The sides differ, and red follows x while green follows y, so every pixel is unique and a
    // flipped or swapped axis shows up. The largest values are 6 * 30 = 180 and 4 * 40 = 160, so
    // no channel overflows. Full alpha makes the premultiplied colours equal to the plain ones.
    QImage pattern() const
    {
        QImage image(7, 5, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); y++) {
            for (int x = 0; x < image.width(); x++)
                image.setPixel(x, y, qRgba(x * 30, y * 40, 200, 255));
        }
        return image;
    }
};

// A stage whose passes draw with the painter and with raw OpenGL in turn.
class MixedPassesTest : public GpuRenderToolsTest
{
protected:
    void SetUp() override
    {
        GpuRenderToolsTest::SetUp();
        // The passes open this shader by its file name, so the test stops here if it could not be
        // written.
        ASSERT_TRUE(writeRotateShader(mFrag));
    }

    // mirrors the source left to right; returns the canvas it drew on
    kCanvas* mirrorPass(GpuRenderTools& tools)
    {
        // Needed before the canvas and the image wrapper are requested; both calls throw in OpenGL
        // mode.
        tools.switchToSkia();
        kCanvas* const canvas = tools.requestTargetCanvas();
        // The source blend mode replaces what the target holds. Blending transparent over it would
        // leave the pixels of an earlier pass in place.
        canvas->drawColor(Qt::transparent, kBlendMode::kSrc);
        canvas->save();
        // Together with the scale this maps x to width - x, so for width 7 the left edge lands at
        // 7 and the right edge at 0.
        canvas->translate(tools.getSrcTexture().fWidth, 0);
        canvas->scale(-1, 1);
        canvas->drawImage(tools.requestSrcTextureImageWrapper(), 0, 0);
        canvas->restore();
        // Without the swap the next pass would read the old source again.
        tools.swapTextures();
        return canvas;
    }

    QTemporaryFile mFrag;
};

} // namespace

TEST_F(MixedPassesTest, PainterAndOpenGLPassesChainOnOneTarget)
{
    const QImage image = pattern();
    // as the effects' runner does
    mGl->glViewport(0, 0, image.width(), image.height());
    GpuRenderTools tools(mGl, mSwitch, image, QRect(0, 0, 7, 5));
    kCanvas* const first = mirrorPass(tools);
    // Taken after a swap: the framebuffer must keep its id through later passes, even though the
    // textures change places.
    const GLuint fbo = tools.requestTargetFbo().fFrameBufferId;
    rotatePass(mGl, tools, mFrag.fileName());
    // The canvas of the first pass has to survive the raw OpenGL pass in between and be handed out
    // again.
    EXPECT_EQ(mirrorPass(tools), first);
    EXPECT_EQ(tools.requestTargetFbo().fFrameBufferId, fbo);
    EXPECT_EQ(tools.sourceBackedTexture().fId, tools.getSrcTexture().fId);

    // mirrored twice: in place again, with the channels turned
    QImage expected = image;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            const QRgb p = image.pixel(x, y);
            // The pixel at (2, 1) is (60, 40, 200) and is expected as (40, 200, 60).
            expected.setPixel(x, y, qRgba(qGreen(p), qBlue(p), qRed(p), qAlpha(p)));
        }
    }
    EXPECT_EQ(tools.getSrcTexture().imageSnapshot(mGl), expected);
}

TEST_F(GpuRenderToolsTest, PainterCallsFailInOpenGLModeAndChangeNothing)
{
    GpuRenderTools tools(mGl, mSwitch, pattern(), QRect(0, 0, 7, 5));
    tools.switchToOpenGL(mGl);
    const struct
    {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&]() { tools.requestTargetCanvas(); },
         "Requesting target canvas is only available in Skia mode.\n"
         "Use GpuRenderTools::switchToSkia prior to this call."},
        {[&]() { tools.requestSrcTextureImageWrapper(); },
         "Wrapping texture image with SkImage is only available in Skia mode.\n"
         "Use GpuRenderTools::switchToSkia prior to this call."},
    };
    for (const auto& c : cases) {
        const auto chain = failureChainOf(c.call);
        // An empty chain would mean that the call did not throw.
        ASSERT_FALSE(chain.empty());
        EXPECT_EQ(chain.front(), c.message);
    }
    // A refused call must not leave a half-made target behind.
    EXPECT_FALSE(tools.validTargetCanvas());
    EXPECT_FALSE(tools.validTargetFbo());
}

TEST_F(GpuRenderToolsTest, StageWithoutPassesReadsBackTheSourceRowForRow)
{
    const QImage image = pattern();
    // The rectangle does not start at the origin, but its position must not shift the pixels that
    // are read back.
    GpuRenderTools tools(mGl, mSwitch, image, QRect(10, 20, 7, 5));
    ASSERT_NE(tools.getSrcTexture().fId, 0u);
    tools.swapTextures(); // no target: nothing happens
    EXPECT_FALSE(tools.validTargetFbo());
    EXPECT_EQ(tools.getSrcTexture().imageSnapshot(mGl), image);
}

TEST_F(GpuRenderToolsTest, SwappedTargetTextureIsDeletedOnceByItsMaker)
{
    // Both ids are kept outside the block so that they can be checked after the tools are
    // destroyed.
    GLuint made = 0;
    GLuint uploaded = 0;
    {
        GpuRenderTools tools(mGl, mSwitch, pattern(), QRect(0, 0, 7, 5));
        uploaded = tools.getSrcTexture().fId;
        auto& target = tools.requestTargetFbo();
        made = target.fTexture.fId;
        EXPECT_EQ(target.fWidth, 7);
        EXPECT_EQ(target.fHeight, 5);
        // A pass that clears its target to transparent.
        target.bind(mGl);
        // The clear colour is the transparent black set by the base fixture.
        mGl->glClear(GL_COLOR_BUFFER_BIT);
        tools.swapTextures();
        EXPECT_EQ(tools.getSrcTexture().fId, made);
        // The source now refers to the texture without owning it. Deletion stays with the target
        // that made it, so the id is released once.
        EXPECT_EQ(tools.getSrcTexture().fOwnedId, 0u);
        const QImage cleared = tools.getSrcTexture().imageSnapshot(mGl);
        // This pixel was opaque in the pattern, so zero alpha proves that the swapped-in texture
        // was read.
        EXPECT_EQ(qAlpha(cleared.pixel(3, 2)), 0);
        EXPECT_TRUE(mGl->glIsTexture(made));
    }
    // The end of the block destroyed the tools, which must release the made texture as well as the
    // uploaded one.
    EXPECT_FALSE(mGl->glIsTexture(made));
    EXPECT_FALSE(mGl->glIsTexture(uploaded));
}

TEST_F(GpuRenderToolsTest, NullImageGivesNoSourceAndNoTarget)
{
    GpuRenderTools tools(mGl, mSwitch, QImage(), QRect());
    EXPECT_EQ(tools.getSrcTexture().fId, 0u);
    EXPECT_TRUE(tools.getSrcTexture().imageSnapshot(mGl).isNull());
    // There is no size to make a target from, and a framebuffer with an empty attachment is never
    // complete.
    const auto chain = failureChainOf([&]() { tools.requestTargetFbo(); });
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), "ERROR::FRAMEBUFFER:: Framebuffer is not complete!");
}
