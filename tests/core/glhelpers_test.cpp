/*
 * Checks the OpenGL helpers by drawing with them and reading the pixels back, and by making them
 * fail on purpose. Shader sources are written to a temporary folder, built into a program and
 * drawn on the helper's square into the framebuffer of the base fixture. The failure tests flatten
 * nested exceptions into a list of messages, outermost first, and compare it with what each broken
 * input should give. A vertex array is made only after the square's buffer, since it records that
 * buffer.
 */
#include "glhelpers.h"
#include "gltestcontext.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

class GlHelpersTest : public GlTest
{
protected:
    // Returns the path of the new file. The file is closed when the local QFile goes out of scope,
    // so the text is on disk before a caller hands the path on.
    QString writeShader(const QString& name, const QByteArray& text)
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Four vertices drawn as a strip make the two triangles of the square. An OpenGL error raised
    // on the way surfaces here as an exception and fails the test.
    void drawSquare(GLuint program, GLuint vao)
    {
        mGl->glUseProgram(program);
        mGl->glBindVertexArray(vao);
        mGl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        checkGLErrors(mGl, "drawing");
    }

    QTemporaryDir mDir;
};

// Shows the interpolated position as a colour: -1 becomes 0 and 1 becomes full intensity, x in red
// and y in green.
const QByteArray gGradientFrag = "#version 330 core\n"
                                 "in vec3 pos;\n"
                                 "out vec4 fragColor;\n"
                                 "void main() {\n"
                                 "    fragColor = vec4(0.5 * (pos.xy + 1.0), 0.0, 1.0);\n"
                                 "}\n";

const QByteArray gTextureFrag = "#version 330 core\n"
                                "in vec2 texCoord;\n"
                                "uniform sampler2D tex;\n"
                                "out vec4 fragColor;\n"
                                "void main() { fragColor = texture(tex, texCoord); }\n";

TEST_F(GlHelpersTest, PlainSquareCoversTheViewportWithPositionsFromMinusOneToOne)
{
    GLuint program = 0;
    gIniProgram(mGl, program, GL_PLAIN_VERT, writeShader("gradient.frag", gGradientFrag));
    ASSERT_NE(program, 0u);
    iniPlainVShaderVBO(mGl);
    GLuint vao = 0;
    iniPlainVShaderVAO(mGl, vao);
    ASSERT_NE(vao, 0u);
    drawSquare(program, vao);

    const QImage image = mFbo->toImage();
    // Red grows to the right, green upwards, at every pixel centre.
    for (const QPoint p : {QPoint(0, 0), QPoint(sSize - 1, sSize - 1), QPoint(17, 42)}) {
        const QColor c = image.pixelColor(p);
        // The colour is sampled at pixel centres. For x = 17 the red is 17.5 / 60 * 255, about
        // 74.4; the tolerance of 1.01 leaves room for rounding to a whole level.
        const double red = (p.x() + 0.5) / sSize * 255;
        // Image rows count from the top while green grows upwards, so y is turned over: row 42
        // gives (60 - 42 - 0.5) / 60 * 255, again about 74.4.
        const double green = (sSize - p.y() - 0.5) / sSize * 255;
        EXPECT_NEAR(c.red(), red, 1.01) << p.x() << "," << p.y();
        EXPECT_NEAR(c.green(), green, 1.01) << p.x() << "," << p.y();
        EXPECT_EQ(c.alpha(), 255);
    }
    mGl->glDeleteVertexArrays(1, &vao);
    mGl->glDeleteProgram(program);
}

TEST_F(GlHelpersTest, TexturedSquareMapsTheTextureUpright)
{
    // The textured vertex shader comes from a file here, copied out of the resources.
    const QString vertPath = mDir.filePath("textured.vert");
    ASSERT_TRUE(QFile::copy(GL_TEXTURED_VERT, vertPath));
    GLuint program = 0;
    gIniProgram(mGl, program, vertPath, writeShader("texture.frag", gTextureFrag));
    iniTexturedVShaderVBO(mGl);
    GLuint vao = 0;
    iniTexturedVShaderVAO(mGl, vao);

    // Rows from the bottom: red, green; then blue, white.
    const unsigned char texels[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                    0,   0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    mGl->glGenTextures(1, &texture);
    mGl->glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and sample as black. Nearest sampling also keeps the four colours unmixed.
    mGl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    mGl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    mGl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    mGl->glUseProgram(program);
    // Sets the sampler to texture unit 0, the unit that is active by default and to which the
    // texture was bound. The uniform goes to the program in use, so glUseProgram has to come
    // first.
    mGl->glUniform1i(mGl->glGetUniformLocation(program, "tex"), 0);
    drawSquare(program, vao);

    const QImage image = mFbo->toImage();
    // 15 and 45 are the middles of the two halves of the 60 pixel side, well away from the borders
    // between texels.
    const int lo = sSize / 4, hi = 3 * sSize / 4;
    // A large y means low in the image, so (lo, hi) is the lower left quarter and shows the first
    // texel.
    EXPECT_EQ(image.pixelColor(lo, hi), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(hi, hi), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(lo, lo), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(hi, lo), QColor(Qt::white));
    mGl->glDeleteTextures(1, &texture);
    mGl->glDeleteVertexArrays(1, &vao);
    mGl->glDeleteProgram(program);
}

TEST_F(GlHelpersTest, ProgramFailuresNameTheStepAndKeepTheCause)
{
    const QString good = writeShader("good.frag", gGradientFrag);
    // Serves in either role, since the undeclared name fails to compile as a vertex shader as
    // well.
    const QString broken = writeShader("broken.frag", "#version 330 core\nvoid main() { oops }\n");
    // Compiles on its own but has no main, so the failure appears only when the program is linked.
    const QString unlinked = writeShader("unlinked.frag", "#version 330 core\n"
                                                          "out vec4 c;\n"
                                                          "void helper() { c = vec4(1.0); }\n");
    const QString missing = mDir.filePath("missing.frag");
    // The strings are the expected beginnings of the messages, from the outermost level to the
    // innermost.
    struct Case
    {
        QString vertex;
        QString fragment;
        std::vector<std::string> starts;
    };
    const Case cases[] = {
        {GL_PLAIN_VERT,
         missing,
         {"Could not load shader data from file.", "Could not open " + missing.toStdString()}},
        {mDir.filePath("missing.vert"),
         good,
         {"Could not load shader data from file.",
          "Could not open " + mDir.filePath("missing.vert").toStdString()}},
        {GL_PLAIN_VERT,
         broken,
         {"Error compiling fragment shader.",
          "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT\n"}},
        {broken,
         good,
         {"Error compiling vertex shader.", "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n"}},
        {GL_PLAIN_VERT,
         unlinked,
         {"Error linking program.", "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment.toStdString());
        GLuint program = 0;
        const auto chain = failureChainOf([&] { gIniProgram(mGl, program, c.vertex, c.fragment); });
        // The depth must match exactly; a missing or an extra level of nesting fails here, before
        // the messages are compared by index.
        ASSERT_EQ(chain.size(), c.starts.size());
        for (size_t i = 0; i < chain.size(); i++) {
            EXPECT_EQ(chain[i].substr(0, c.starts[i].size()), c.starts[i]);
        }
        // Compiler and linker failures end with the driver's log; open failures say no more.
        const bool fromDriver = c.starts.back().back() == '\n';
        if (fromDriver) {
            EXPECT_GT(chain.back().size(), c.starts.back().size());
        } else {
            EXPECT_EQ(chain.back(), c.starts.back());
        }
        // The call may have stored a program name before it threw, and zero means there is nothing
        // to delete.
        if (program)
            mGl->glDeleteProgram(program);
    }
    // The failed builds must leave no error pending, or a later check would blame an unrelated
    // call.
    EXPECT_EQ(mGl->glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlHelpersTest, CheckGLErrorsReportsThePendingErrorCode)
{
    EXPECT_NO_THROW(checkGLErrors(mGl, "nothing pending"));

    mGl->glEndQuery(GL_SAMPLES_PASSED); // no query active: invalid operation
    auto chain = failureChainOf([&] { checkGLErrors(mGl, "Error initializing GPU context."); });
    ASSERT_EQ(chain.size(), 1u);
    // 1282 is GL_INVALID_OPERATION in decimal. The caller's text comes first, on a line of its
    // own.
    EXPECT_EQ(chain[0], "Error initializing GPU context.\nOpenGL error 1282");
    // Reading an error clears it, so the same failure is not reported twice.
    EXPECT_NO_THROW(checkGLErrors(mGl));

    mGl->glEnable(0x1234); // invalid enumerant
    chain = failureChainOf([&] { checkGLErrors(mGl, QString()); });
    ASSERT_EQ(chain.size(), 1u);
    // 1280 is GL_INVALID_ENUM. With an empty text the message starts directly with the code,
    // without a blank first line.
    EXPECT_EQ(chain[0], "OpenGL error 1280");
    EXPECT_NO_THROW(checkGLErrors(mGl));
}

} // namespace
