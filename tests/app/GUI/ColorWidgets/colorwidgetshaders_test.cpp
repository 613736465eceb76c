/*
 * Checks the linked colour programs directly, without any widget: first that each has the uniforms
 * expected of it, then that chosen pixels come out as calculated. The fixture's SetUp prepares a
 * context, a framebuffer that stays bound and a vertex array, and draw uses them for one complete
 * pass per case. Each case pairs a program with a function that sets its uniforms, which draw
 * calls once the program is current.
 */
#include "colorwidgetshaders.h"

#include "glhelpers.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The test main built the programs on its loader's context; this program's own context
// shares them.
namespace {

// glReadPixels writes four consecutive floats straight into this struct, so the order of the
// fields and the lack of padding matter.
struct Rgba
{
    float r, g, b, a;
};

// A context sharing the programs, drawing into a float framebuffer so that differences
// below one 8-bit step show.
class ColorProgramsTest : public ::testing::Test
{
protected:
    static constexpr int sWidth = 100;
    // Row y lies at (y + 0.5) / 10, so y = 1 is at 0.15 and y = 5 at 0.55.
    static constexpr int sHeight = 10;

    void SetUp() override
    {
        mSurface.create();
        // Sharing takes effect only when set before create().
        mContext.setShareContext(QOpenGLContext::globalShareContext());
        ASSERT_TRUE(mContext.create());
        ASSERT_TRUE(mContext.makeCurrent(&mSurface));
        // Null if the context cannot supply the 3.3 core functions.
        mGl = mContext.versionFunctions<QOpenGLFunctions_3_3_Core>();
        ASSERT_TRUE(mGl && mGl->initializeOpenGLFunctions());
        QOpenGLFramebufferObjectFormat format;
        format.setInternalTextureFormat(GL_RGBA32F);
        mFbo = std::make_unique<QOpenGLFramebufferObject>(sWidth, sHeight, format);
        ASSERT_TRUE(mFbo->bind());
        // Vertex array objects are not shared between contexts, unlike programs, so this context
        // needs its own.
        iniPlainVShaderVAO(mGl, mVao);
    }
    void TearDown() override
    {
        // SetUp may have stopped at an assertion before the functions were obtained, and TearDown
        // runs even then.
        if (mGl)
            mGl->glDeleteVertexArrays(1, &mVao);
        // The framebuffer has to go while its context is still current.
        mFbo.reset();
        mContext.doneCurrent();
    }

    // Clears to transparent black, draws the program over the whole framebuffer and reads
    // one pixel.
    Rgba draw(GLuint program, const std::function<void()>& setUniforms, int x, int y)
    {
        mGl->glViewport(0, 0, sWidth, sHeight);
        // With blending on, the pixel read would mix the shader's output with the cleared
        // background.
        mGl->glDisable(GL_BLEND);
        // Leaves a known value where a program writes nothing visible; the insides of the borders
        // are expected to read as this transparent black.
        mGl->glClearColor(0, 0, 0, 0);
        mGl->glClear(GL_COLOR_BUFFER_BIT);
        mGl->glUseProgram(program);
        // glUniform calls act on the program in use, so this must come after glUseProgram.
        setUniforms();
        mGl->glBindVertexArray(mVao);
        mGl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        Rgba pixel{};
        // Rows count from the bottom here, so y = 0 is the lowest one.
        mGl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, &pixel);
        mGl->glUseProgram(0);
        return pixel;
    }

    QOffscreenSurface mSurface;
    QOpenGLContext mContext;
    QOpenGLFunctions_3_3_Core* mGl = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> mFbo;
    GLuint mVao = 0;
};

bool linked(QOpenGLFunctions_3_3_Core* gl, GLuint program)
{
    // glGetProgramiv leaves the variable untouched on an invalid id, so it starts out as a
    // failure.
    GLint status = GL_FALSE;
    gl->glGetProgramiv(program, GL_LINK_STATUS, &status);
    return program != 0 && status == GL_TRUE;
}

} // namespace

TEST_F(ColorProgramsTest, AllThirteenLinkWithTheUniformsTheirShadersDeclare)
{
    const struct
    {
        const char* name;
        const ColorProgram& program;
        // Whether the program has a uniform for that colour model or for the mesh size. The flags
        // are compared both ways, so an unexpected uniform fails as well as a missing one.
        bool hsv, rgb, hsl, mesh;
    } channels[] = {
        {"hue", HUE_PROGRAM, true, false, false, false},
        {"hsv saturation", HSV_SATURATION_PROGRAM, true, false, false, false},
        {"value", VALUE_PROGRAM, true, false, false, false},
        {"hsl saturation", HSL_SATURATION_PROGRAM, false, false, true, false},
        {"lightness", LIGHTNESS_PROGRAM, false, false, true, false},
        {"red", RED_PROGRAM, false, true, false, false},
        {"green", GREEN_PROGRAM, false, true, false, false},
        {"blue", BLUE_PROGRAM, false, true, false, false},
        {"alpha", ALPHA_PROGRAM, false, true, false, true},
    };
    for (const auto& c : channels) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(linked(mGl, c.program.fID));
        // A uniform that is absent or optimized away has the location -1, and glUniform silently
        // ignores that location, so a lost uniform would raise no GL error when drawing.
        EXPECT_EQ(c.program.fHSVColorLoc >= 0, c.hsv);
        EXPECT_EQ(c.program.fRGBColorLoc >= 0, c.rgb);
        EXPECT_EQ(c.program.fHSLColorLoc >= 0, c.hsl);
        EXPECT_EQ(c.program.fMeshSizeLoc >= 0, c.mesh);
        EXPECT_GE(c.program.fCurrentValueLoc, 0);
        EXPECT_GE(c.program.fHandleWidthLoc, 0);
        EXPECT_GE(c.program.fLightHandleLoc, 0);
    }
    EXPECT_TRUE(linked(mGl, PLAIN_PROGRAM.fID));
    EXPECT_GE(PLAIN_PROGRAM.fRGBAColorLoc, 0);
    EXPECT_GE(PLAIN_PROGRAM.fMeshSizeLoc, 0);
    EXPECT_TRUE(linked(mGl, BORDER_PROGRAM.fID));
    EXPECT_GE(BORDER_PROGRAM.fBorderSizeLoc, 0);
    EXPECT_GE(BORDER_PROGRAM.fBorderColorLoc, 0);
    EXPECT_TRUE(linked(mGl, DOUBLE_BORDER_PROGRAM.fID));
    for (const GLint loc :
         {DOUBLE_BORDER_PROGRAM.fInnerBorderSizeLoc, DOUBLE_BORDER_PROGRAM.fInnerBorderColorLoc,
          DOUBLE_BORDER_PROGRAM.fOuterBorderSizeLoc, DOUBLE_BORDER_PROGRAM.fOuterBorderColorLoc})
        EXPECT_GE(loc, 0);
    EXPECT_TRUE(linked(mGl, GRADIENT_PROGRAM.fID));
    for (const GLint loc : {GRADIENT_PROGRAM.fRGBAColor1Loc, GRADIENT_PROGRAM.fRGBAColor2Loc,
                            GRADIENT_PROGRAM.fMeshSizeLoc})
        EXPECT_GE(loc, 0);
}

// Pixel x of the 100-pixel-wide framebuffer lies at the fraction (x + 0.5) / 100.
TEST_F(ColorProgramsTest, DrawTheirEdgeCases)
{
    // Returns a setter to be run later inside draw. It captures by value because the arguments are
    // gone by then.
    const auto channel = [this](const ColorProgram& p, float value, float width, bool light) {
        return [=] {
            mGl->glUniform1f(p.fCurrentValueLoc, value);
            mGl->glUniform1f(p.fHandleWidthLoc, width);
            mGl->glUniform1i(p.fLightHandleLoc, light);
        };
    };
    // An alpha of 0.99999 has to give the plain colour exactly, while 0.99998 still mixes: red is
    // 0.99998 + 0.2 * 0.00002 = 0.999984. In 8 bits both would round to 255.
    const auto plain = [this](float a) {
        return [=] {
            mGl->glUniform4f(PLAIN_PROGRAM.fRGBAColorLoc, 1, 0, 0, a);
            mGl->glUniform2f(PLAIN_PROGRAM.fMeshSizeLoc, 0.1f, 0.5f);
        };
    };
    const auto alpha = [&] {
        // A value of -1 with no width keeps the handle off the strip, so only the gradient is
        // measured.
        channel(ALPHA_PROGRAM, -1, 0, false)();
        mGl->glUniform3f(ALPHA_PROGRAM.fRGBColorLoc, 0, 0, 1);
        mGl->glUniform2f(ALPHA_PROGRAM.fMeshSizeLoc, 0.1f, 0.5f);
    };
    const auto hueBand = [&](bool light) {
        return [=] {
            // The band reaches 0.05 from the left edge: pixel 4 at 0.045 is in it, pixel 5 at
            // 0.055 is not.
            channel(HUE_PROGRAM, 0, 0.05f, light)();
            // The hue 0.5 set here must not show, as the hue strip takes its hue from the
            // position.
            mGl->glUniform3f(HUE_PROGRAM.fHSVColorLoc, 0.5f, 1, 1);
        };
    };
    const auto border = [this] {
        // Sizes are fractions of each side: 0.1 of the width is 10 columns and 0.2 of the height
        // is 2 rows, so row 1 is border and row 5 is not.
        mGl->glUniform2f(BORDER_PROGRAM.fBorderSizeLoc, 0.1f, 0.2f);
        mGl->glUniform4f(BORDER_PROGRAM.fBorderColorLoc, 0, 1, 0, 1);
    };
    const auto doubleBorder = [this] {
        const auto& p = DOUBLE_BORDER_PROGRAM;
        mGl->glUniform2f(p.fOuterBorderSizeLoc, 0.05f, 0.1f);
        mGl->glUniform4f(p.fOuterBorderColorLoc, 1, 0, 0, 1);
        // The inner border starts where the outer one ends: columns 0 to 4 are red and 5 to 9
        // blue, which is why x = 2 and x = 7 are read.
        mGl->glUniform2f(p.fInnerBorderSizeLoc, 0.05f, 0.1f);
        mGl->glUniform4f(p.fInnerBorderColorLoc, 0, 0, 1, 1);
    };
    const auto grey = [&] {
        channel(LIGHTNESS_PROGRAM, -1, 0, false)();
        // Lightness comes from the position and not from the 0.5 here, so pixel 25 is grey 0.255;
        // without saturation the hue has no effect.
        mGl->glUniform3f(LIGHTNESS_PROGRAM.fHSLColorLoc, 0.3f, 0, 0.5f);
    };
    const struct
    {
        const char* name;
        GLuint program;
        std::function<void()> uniforms;
        int x, y;
        Rgba expected;
        // Zero where the result is a flat colour, larger where it is calculated or the expected
        // value is rounded.
        float tolerance;
    } cases[] = {
        {"handle band at value 0", HUE_PROGRAM.fID, hueBand(true), 4, 5, {1, 1, 1, 1}, 0},
        {"dark handle band", HUE_PROGRAM.fID, hueBand(false), 0, 5, {0, 0, 0, 1}, 0},
        // f = 0.055: hue 0.055 at full saturation and value
        {"past the band", HUE_PROGRAM.fID, hueBand(true), 5, 5, {1, 0.33f, 0, 1}, 0.01f},
        {"alpha strip's left end", ALPHA_PROGRAM.fID, alpha, 0, 0, {0.2f, 0.2f, 0.2f, 1}, 0.01f},
        // f = 0.105: the second square's grey 0.4, a tenth of the way to blue
        {"its next square", ALPHA_PROGRAM.fID, alpha, 10, 0, {0.358f, 0.358f, 0.463f, 1}, 0.01f},
        {"alpha strip's right end", ALPHA_PROGRAM.fID, alpha, 99, 9, {0, 0, 1, 1}, 0.01f},
        {"alpha 0.99999 is opaque", PLAIN_PROGRAM.fID, plain(0.99999f), 0, 0, {1, 0, 0, 1}, 0},
        // mix(0.2, colour, 0.99998): the checkerboard shows by 0.2 * 0.00002 = 4e-6
        {"alpha 0.99998 shows the checkerboard",
         PLAIN_PROGRAM.fID,
         plain(0.99998f),
         0,
         0,
         {0.999984f, 4e-6f, 4e-6f, 1},
         2e-6f},
        {"border's inside", BORDER_PROGRAM.fID, border, 50, 5, {0, 0, 0, 0}, 0},
        {"border", BORDER_PROGRAM.fID, border, 50, 1, {0, 1, 0, 1}, 0},
        {"double border's inside", DOUBLE_BORDER_PROGRAM.fID, doubleBorder, 50, 5, {0, 0, 0, 0}, 0},
        {"inner border", DOUBLE_BORDER_PROGRAM.fID, doubleBorder, 7, 5, {0, 0, 1, 1}, 0},
        {"outer border", DOUBLE_BORDER_PROGRAM.fID, doubleBorder, 2, 5, {1, 0, 0, 1}, 0},
        {"HSL saturation 0 is grey",
         LIGHTNESS_PROGRAM.fID,
         grey,
         25,
         5,
         {0.255f, 0.255f, 0.255f, 1},
         1e-5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgba pixel = draw(c.program, c.uniforms, c.x, c.y);
        EXPECT_NEAR(pixel.r, c.expected.r, c.tolerance);
        EXPECT_NEAR(pixel.g, c.expected.g, c.tolerance);
        EXPECT_NEAR(pixel.b, c.expected.b, c.tolerance);
        EXPECT_NEAR(pixel.a, c.expected.a, c.tolerance);
    }
    // GL keeps an error flag until it is read, so one check after the loop covers all the draws.
    EXPECT_EQ(mGl->glGetError(), GLenum(GL_NO_ERROR));
}
