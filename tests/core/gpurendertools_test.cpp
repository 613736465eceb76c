#include "gltestcontext.h"
#include "gpurendertools.h"
#include "switchablecontext.h"

namespace {

class GpuRenderToolsTest : public GlTest
{
protected:
    QImage pattern() const
    {
        QImage image(7, 5, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); y++) {
            for (int x = 0; x < image.width(); x++)
                image.setPixel(x, y, qRgba(x * 30, y * 40, 200, 255));
        }
        return image;
    }

    SwitchableContext mSwitch;
};

} // namespace

TEST_F(GpuRenderToolsTest, StageWithoutPassesReadsBackTheSourceRowForRow)
{
    const QImage image = pattern();
    GpuRenderTools tools(mGl, mSwitch, image, QRect(10, 20, 7, 5));
    ASSERT_NE(tools.getSrcTexture().fId, 0u);
    tools.swapTextures(); // no target: nothing happens
    EXPECT_FALSE(tools.validTargetFbo());
    EXPECT_EQ(tools.getSrcTexture().imageSnapshot(mGl), image);
}

TEST_F(GpuRenderToolsTest, SwappedTargetTextureIsDeletedOnceByItsMaker)
{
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
        mGl->glClear(GL_COLOR_BUFFER_BIT);
        tools.swapTextures();
        EXPECT_EQ(tools.getSrcTexture().fId, made);
        EXPECT_EQ(tools.getSrcTexture().fOwnedId, 0u);
        const QImage cleared = tools.getSrcTexture().imageSnapshot(mGl);
        EXPECT_EQ(qAlpha(cleared.pixel(3, 2)), 0);
        EXPECT_TRUE(mGl->glIsTexture(made));
    }
    EXPECT_FALSE(mGl->glIsTexture(made));
    EXPECT_FALSE(mGl->glIsTexture(uploaded));
}

TEST_F(GpuRenderToolsTest, NullImageGivesNoSourceAndNoTarget)
{
    GpuRenderTools tools(mGl, mSwitch, QImage(), QRect());
    EXPECT_EQ(tools.getSrcTexture().fId, 0u);
    EXPECT_TRUE(tools.getSrcTexture().imageSnapshot(mGl).isNull());
    const auto chain = failureChainOf([&]() { tools.requestTargetFbo(); });
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), "ERROR::FRAMEBUFFER:: Framebuffer is not complete!");
}
