/*
 * Checks what happens to OpenGL state when a QPainter and raw OpenGL calls share one context. The
 * first test never draws: it sets the blend factors, switches the user through SwitchableContext
 * and reads the factors back. The second test draws with both users into the fixture's framebuffer
 * and judges the resulting pixels.
 */
#include "glhelpers.h"
#include "gltestcontext.h"
#include "switchablecontext.h"

#include <QFile>
#include <QImage>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QTemporaryDir>

namespace {

class SwitchableContextTest : public GlTest
{
protected:
    // Asks for the RGB factors alone, which is enough here because glBlendFunc sets the RGB and
    // alpha factors together.
    std::pair<GLint, GLint> blendFunc()
    {
        GLint src = 0, dst = 0;
        mGl->glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        mGl->glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        return {src, dst};
    }
};

TEST_F(SwitchableContextTest, SetsBlendingOnlyWhenOpenGLTakesOver)
{
    SwitchableContext context;
    context.setContext(&mContext, 7);
    EXPECT_EQ(context.texturedSquareVAO(), 7u);
    EXPECT_EQ(context.lastUser(), SwitchableContext::Api::openGL);
    const std::pair<GLint, GLint> premultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // A pair that a takeover doesn't set, so reading it back proves that the switch left the
    // factors alone.
    const std::pair<GLint, GLint> other{GL_ZERO, GL_ONE};

    mGl->glBlendFunc(GL_ZERO, GL_ONE);
    context.switchToOpenGL(mGl); // raw OpenGL is the first user already
    EXPECT_EQ(blendFunc(), other);

    context.switchToSkia();
    EXPECT_EQ(context.lastUser(), SwitchableContext::Api::painter);
    context.switchToOpenGL(mGl);
    EXPECT_EQ(blendFunc(), premultiplied);

    mGl->glBlendFunc(GL_ZERO, GL_ONE);
    context.switchToOpenGL(mGl);
    EXPECT_EQ(blendFunc(), other);

    // Two switches to the painter in a row must act like one: the next takeover still restores the
    // premultiplied factors.
    context.switchToSkia();
    context.switchToSkia();
    context.switchToOpenGL(mGl);
    EXPECT_EQ(blendFunc(), premultiplied);
}

// A painter and raw passes take turns on one framebuffer; each must find the
// state it expects after the other drew.
TEST_F(SwitchableContextTest, PainterAndRawPassesTakeTurnsOnOneFramebuffer)
{
    QTemporaryDir dir;
    const QString fragPath = dir.filePath("half.frag");
    {
        // The inner scope closes the file, which flushes it to disk before gIniProgram is given
        // its path.
        QFile frag(fragPath);
        ASSERT_TRUE(frag.open(QIODevice::WriteOnly));
        // Premultiplied half-transparent green.
        frag.write("#version 330 core\nin vec3 pos;\nout vec4 c;\n"
                   "void main() { c = vec4(0.0, 0.5, 0.0, 0.5); }\n");
    }
    GLuint program = 0;
    gIniProgram(mGl, program, GL_PLAIN_VERT, fragPath);
    iniPlainVShaderVBO(mGl);
    GLuint vao = 0;
    iniPlainVShaderVAO(mGl, vao);
    mGl->glBindVertexArray(0);

    SwitchableContext context;
    context.setContext(&mContext, 0);
    const int third = sSize / 3;
    {
        QOpenGLPaintDevice device(sSize, sSize);
        QPainter painter(&device);
        context.setPainter(&painter);
        painter.fillRect(0, 0, 2 * third, sSize, Qt::red);

        for (int round = 0; round < 2; round++) {
            context.switchToOpenGL(mGl);
            // Over the middle third only, blended over the red.
            mGl->glEnable(GL_BLEND);
            mGl->glEnable(GL_SCISSOR_TEST);
            mGl->glScissor(third, 0, third, sSize);
            mGl->glUseProgram(program);
            mGl->glBindVertexArray(vao);
            // The second round goes through the same state changes without drawing, since another
            // green layer would bring red down to about 64 and green up to about 191.
            if (round == 0)
                mGl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            mGl->glDisable(GL_SCISSOR_TEST);
            checkGLErrors(mGl, "raw pass");

            context.switchToSkia();
            painter.fillRect(2 * third, 0, third, sSize / 2, Qt::blue);
        }
        painter.fillRect(2 * third, sSize / 2, third, sSize / 2, QColor(255, 255, 0));
        painter.end();
        context.setPainter(nullptr);
    }

    // toImage() flips the framebuffer by default, so rows count from the top as they do for the
    // painter.
    const QImage image = mFbo->toImage();
    const int row = sSize / 4;
    EXPECT_EQ(image.pixelColor(third / 2, row), QColor(Qt::red));
    const QColor mixed = image.pixelColor(third + third / 2, row);
    // Half of the red stays, 255 * (1 - 0.5) = 127.5, and the green adds 0.5 * 255 = 127.5; the
    // tolerance admits rounding either way.
    EXPECT_NEAR(mixed.red(), 128, 1);
    EXPECT_NEAR(mixed.green(), 128, 1);
    EXPECT_EQ(mixed.blue(), 0);
    EXPECT_EQ(mixed.alpha(), 255);
    EXPECT_EQ(image.pixelColor(2 * third + third / 2, row), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(2 * third + third / 2, sSize - row), QColor(255, 255, 0));

    mGl->glDeleteVertexArrays(1, &vao);
    mGl->glDeleteProgram(program);
}

} // namespace
