/*
 * Checks the GPU start-up and shut-down of EffectsLoader, drawing on the GPU thread with what it
 * made, and the reloading of a shader effect saved to disk. A loader publishes its buffers and
 * colour programs in global variables, so the fixture saves these before a test and puts them back
 * afterwards. The drawing test relies on the values that the test main's loader left there.
 * Failures are provoked with OffscreenQGL33c::sForceFailure, which is global too and must be set
 * back to none. Since a loader leaves no context current, its objects are examined from a second
 * context of the share group.
 */
#include "effectsloader.h"

#include "Boxes/rectanglebox.h"
#include "Private/ksettings.h"
#include "ShaderEffects/shadereffect.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "ShaderEffects/shadereffectprogram.h"
#include "ShaderEffects/shadereffectsfolder.h"
#include "canvas.h"
#include "document.h"
#include "processobjects.h"
#include "support/apptestmain.h"

#include "Private/Tasks/kcputask.h"
#include "Private/Tasks/taskscheduler.h"
#include "colorwidgetshaders.h"
#include "glhelpers.h"
#include "support/kelotest.h"
#include "support/qtprinters.h"
#include "switchablecontext.h"

#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <tuple>

namespace {

// The shared GL names a loader writes on start-up.
auto sharedGlNames()
{
    // std::tie holds references, so one function serves both ways: copying from it reads the
    // globals, assigning to it writes them. The plain square's buffer must stay first, because the
    // tests read it with std::get<0>.
    return std::tie(GL_PLAIN_SQUARE_VBO, GL_TEXTURED_SQUARE_VBO, HUE_PROGRAM,
                    HSV_SATURATION_PROGRAM, VALUE_PROGRAM, HSL_SATURATION_PROGRAM,
                    LIGHTNESS_PROGRAM, RED_PROGRAM, GREEN_PROGRAM, BLUE_PROGRAM, ALPHA_PROGRAM,
                    PLAIN_PROGRAM, BORDER_PROGRAM, DOUBLE_BORDER_PROGRAM, GRADIENT_PROGRAM);
}

// Used for its return type: it turns a tuple of references into a tuple of values. A saved copy of
// the tied tuple itself would follow the globals and restore nothing.
template <class... T> std::tuple<T...> copyOf(const std::tuple<T&...>& names)
{
    return names;
}

// Loaders of the test's own next to the test main's, whose shared names come back when the
// test ends; their start-up lines are caught.
class EffectsLoaderTest : public ::testing::Test
{
protected:
    // Runs after the test body's own loaders are gone, so the zeros their shut-down writes are
    // replaced by the test main's names. A forced failure is lifted here as well, in case the test
    // ended before its own reset.
    ~EffectsLoaderTest() override
    {
        OffscreenQGL33c::sForceFailure(OffscreenQGL33c::GlStep::none);
        sharedGlNames() = mNames;
    }
    // The loader writes to mOut during initializeGpu, well after its construction, so it must not
    // outlive the fixture.
    std::unique_ptr<EffectsLoader> newLoader() { return std::make_unique<EffectsLoader>(mOut); }
    QStringList lines() const
    {
        return QString::fromStdString(mOut.str()).split('\n', Qt::SkipEmptyParts);
    }

    const decltype(copyOf(sharedGlNames())) mNames = sharedGlNames();
    std::ostringstream mOut;
};

// A context of the test's own in the share group, to look at what the loaders made.
class SharingContext
{
public:
    // The share context has to be set before create(), which is when it takes effect, and the
    // functions can be resolved only while the context is current. If one of these steps fails,
    // mGl stays null, so a test must check gl() before using it.
    SharingContext()
    {
        mSurface.create();
        mContext.setShareContext(QOpenGLContext::globalShareContext());
        if (mContext.create() && mContext.makeCurrent(&mSurface))
            mGl = mContext.versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (mGl && !mGl->initializeOpenGLFunctions())
            mGl = nullptr;
    }
    ~SharingContext() { mContext.doneCurrent(); }
    QOpenGLFunctions_3_3_Core* gl() const { return mGl; }

private:
    QOffscreenSurface mSurface;
    QOpenGLContext mContext;
    QOpenGLFunctions_3_3_Core* mGl = nullptr;
};

const char* const kHint = "Make sure your GPU drivers support OpenGL 3.3 core.";

// A GPU task that runs a test's function on the GPU thread.
class GpuWork : public kTask
{
public:
    explicit GpuWork(
        const std::function<void(QOpenGLFunctions_3_3_Core*, SwitchableContext&)>& work)
        : mWork(work)
    {
    }
    HardwareSupport hardwareSupport() const override { return HardwareSupport::gpuOnly; }
    void processGpu(QOpenGLFunctions_3_3_Core* const gl, SwitchableContext& context) override
    {
        mWork(gl, context);
    }
    void process() override {}

protected:
    void queTaskNow() override { TaskScheduler::sInstance->queCpuTask(ref<kTask>()); }

private:
    const std::function<void(QOpenGLFunctions_3_3_Core*, SwitchableContext&)> mWork;
};

} // namespace

TEST_F(EffectsLoaderTest, WritesALineAfterEachStepOfTheGpuStartUp)
{
    const auto loader = newLoader();
    loader->initializeGpu();
    EXPECT_EQ(lines(),
              QStringList({"Entered initializeGpu", "OffscreenQGL33c initialized",
                           "Make OffscreenQGL33c current", "iniPlainVShaderVBO",
                           "iniPlainVShaderVAO", "iniTexturedVShaderVBO", "iniTexturedVShaderVAO",
                           "iniColorPrograms", "Done OffscreenQGL33c current"}));
    // The saved buffer is still alive in the share group, so the new loader's buffer must have
    // another number.
    EXPECT_NE(GL_PLAIN_SQUARE_VBO, std::get<0>(mNames));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST_F(EffectsLoaderTest, ADriverWithoutOpenGl33SaysWhereItFailedInItsOwnWords)
{
    using Step = OffscreenQGL33c::GlStep;
    // linesBefore counts the start-up lines written before the failure. Without a context only
    // "Entered initializeGpu" appears, which makes 1; the other two steps fail after
    // "OffscreenQGL33c initialized" as well, which makes 2.
    const struct
    {
        Step step;
        std::string text;
        int linesBefore;
    } cases[] = {
        {Step::createContext, std::string("Creating OpenGL context failed.\n ") + kHint, 1},
        {Step::makeCurrent, std::string("Making OpenGL context current failed.\n") + kHint, 2},
        {Step::resolveFunctions,
         std::string("Initializing OpenGL 3.3 core functions failed.\n") + kHint, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // All cases share the stream, so it is emptied to count one loader's lines.
        mOut.str("");
        OffscreenQGL33c::sForceFailure(c.step);
        {
            const auto loader = newLoader();
            EXPECT_EQ(kelotest::failureOf([&loader] { loader->initializeGpu(); }), c.text);
            EXPECT_EQ(lines().count(), c.linesBefore);
            // and shut-down with that driver ends cleanly
        }
        // Lifted only after the inner block, so that the loader's destructor also runs under the
        // forced failure.
        OffscreenQGL33c::sForceFailure(Step::none);
        // Start-up failed before the first buffer was made, so the shared name must be neither
        // replaced nor cleared.
        EXPECT_EQ(std::get<0>(sharedGlNames()), std::get<0>(mNames));
    }
}

TEST_F(EffectsLoaderTest, ShutDownDeletesEverySharedObjectItMade)
{
    auto loader = newLoader();
    loader->initializeGpu();
    // The names are copied first, because shut-down sets the globals to 0 and the deleted objects
    // could not be asked about afterwards.
    const GLuint buffers[] = {GL_PLAIN_SQUARE_VBO, GL_TEXTURED_SQUARE_VBO};
    const std::vector<GLuint> programs = colorProgramIds();
    // The 15 shared names less the two buffers.
    ASSERT_EQ(programs.size(), 13u);
    SharingContext look;
    ASSERT_TRUE(look.gl());
    for (const GLuint buffer : buffers)
        EXPECT_TRUE(look.gl()->glIsBuffer(buffer));
    for (const GLuint program : programs)
        EXPECT_TRUE(look.gl()->glIsProgram(program));

    // Vertex arrays are not shared: no other context can see the loader's own two.
    loader.reset();
    look.gl()->glFinish();
    for (const GLuint buffer : buffers)
        EXPECT_FALSE(look.gl()->glIsBuffer(buffer)) << buffer;
    for (const GLuint program : programs)
        EXPECT_FALSE(look.gl()->glIsProgram(program)) << program;
    // OpenGL gives no object the name 0, so a later use of these globals cannot hit an object that
    // has since received a freed number.
    EXPECT_EQ(GL_PLAIN_SQUARE_VBO, 0u);
    EXPECT_EQ(colorProgramIds(), std::vector<GLuint>(13, 0));
}

TEST_F(EffectsLoaderTest, WithoutAUsableContextAtShutDownTheObjectsAreLeftToTheDriver)
{
    auto loader = newLoader();
    loader->initializeGpu();
    const GLuint buffer = GL_PLAIN_SQUARE_VBO;
    // Forced only now, so that start-up succeeds and shut-down alone finds no usable context.
    // Deleting needs a current context, so the destructor has to give up without throwing.
    OffscreenQGL33c::sForceFailure(OffscreenQGL33c::GlStep::makeCurrent);
    EXPECT_NO_THROW(loader.reset());
    OffscreenQGL33c::sForceFailure(OffscreenQGL33c::GlStep::none);
    SharingContext look;
    ASSERT_TRUE(look.gl());
    // Shared objects live as long as their share group, not just as long as the context that made
    // them.
    EXPECT_TRUE(look.gl()->glIsBuffer(buffer));
}

// The test main started the GPU as kelo does: the loader first, then the GPU thread.
TEST(GpuStartUp, TheGpuThreadDrawsWithTheSharedSquareAndPrograms)
{
    const int size = 8;
    // Atomic because the GPU thread writes them and the test's thread reads them.
    std::atomic<GLint> boundBuffer{0};
    std::atomic<int> greenPixels{0};
    const auto task = StdSelfRef::sCreate<GpuWork>(
        [&](QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context) {
            GLint attribBuffer = 0;
            // Vertex arrays belong to one context, so the GPU thread has its own. The buffer
            // behind its attribute 0 shows whether it was built on the loader's shared square.
            gl->glBindVertexArray(context.texturedSquareVAO());
            gl->glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
            boundBuffer = attribBuffer;
            GLuint tex = 0, fbo = 0;
            gl->glGenTextures(1, &tex);
            gl->glBindTexture(GL_TEXTURE_2D, tex);
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             nullptr);
            gl->glGenFramebuffers(1, &fbo);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
            gl->glViewport(0, 0, size, size);
            // With blending on, the undefined content of the new texture could show through the
            // colour.
            gl->glDisable(GL_BLEND);
            gl->glUseProgram(PLAIN_PROGRAM.fID);
            gl->glUniform4f(PLAIN_PROGRAM.fRGBAColorLoc, 0, 1, 0, 1);
            gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            std::vector<quint32> pixels(size * size);
            gl->glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // Opaque green is read back as the bytes 00 ff 00 ff, which a little-endian machine
            // holds as 0xff00ff00. The strip must cover the whole viewport, so all 8 * 8 = 64
            // pixels count.
            greenPixels = int(std::count(pixels.begin(), pixels.end(), 0xff00ff00u));
            gl->glUseProgram(0);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
            gl->glDeleteFramebuffers(1, &fbo);
            gl->glDeleteTextures(1, &tex);
        });
    // A task that accepts the GPU only would otherwise be waited for in vain.
    ASSERT_TRUE(TaskScheduler::sInstance->gpuAvailable());
    task->queTask();
    ASSERT_TRUE(kelotest::waitUntil([&task] { return task->getState() == kTaskBase::FINISHED; }));
    EXPECT_EQ(GLuint(boundBuffer), GL_TEXTURED_SQUARE_VBO);
    EXPECT_EQ(greenPixels, size * size);
}

// The test main's loader and document, as kelo wires them.
TEST(ShaderEffectsLoading, AShaderSavedByRenameRendersItsBoxesAgainAfterEverySave)
{
    ProcessObjects& objects = kelotest::processObjects();
    EffectsLoader& loader = objects.effectsLoader();
    const QString folder = kSettings::sSettingsDir() + "/ShaderEffects";
    QDir().mkpath(folder);
    // The file is closed when the lambda returns, so its text is on disk before the next step. A
    // failed ASSERT leaves just the lambda, not the test.
    const auto write = [&](const QString& name, const QString& body) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body.toUtf8());
    };
    const auto frag = [](const char* colour) {
        return QString("#version 330 core\nin vec2 texCoord;\nout vec4 fragColor;\n"
                       "uniform sampler2D texture;\nvoid main() {\n"
                       "fragColor = textureLod(texture, texCoord, 0.0) * ") +
               colour + ";\n}\n";
    };
    write("tint.gre", "<ShaderEffect name=\"Tint\"/>");
    write("tint.frag", frag("1.0"));
    // The settle time is static, so the old value is kept and put back at the end; 100 ms keeps
    // the waits short.
    const int settle = ShaderEffectsFolder::sSettleMs();
    ShaderEffectsFolder::sSetSettleMs(100);
    loader.iniShaderEffects();
    objects.connectShaderReload();
    ASSERT_EQ(loader.loadedGrePaths(), QStringList({folder + "/tint.gre"}));
    const auto creator = ShaderEffectCreator::sWithGrePath(folder + "/tint.gre");
    ASSERT_TRUE(creator);

    Canvas* const scene = objects.document().createNewScene();
    const auto box = SelfRef::sCreate<RectangleBox>();
    scene->addContained(box);
    const auto effect = creator->create();
    box->addRasterEffect(effect);
    QSignalSpy changed(&loader, &EffectsLoader::programChanged);
    QSignalSpy rendersAgain(effect.get(), &Property::prp_absFrameRangeChanged);

    // The new text replaces tint.frag as a whole, as editors do that save by renaming. std::rename
    // overwrites an existing target on POSIX, whereas QFile::rename refuses to. The second round
    // shows that the folder is still watched after the first replacement.
    for (const char* colour : {"0.5", "0.25"}) {
        write("tint.frag.new", frag(colour));
        ASSERT_EQ(std::rename(QFile::encodeName(folder + "/tint.frag.new").constData(),
                              QFile::encodeName(folder + "/tint.frag").constData()),
                  0);
        const int before = changed.count();
        const int rendered = rendersAgain.count();
        EXPECT_TRUE(kelotest::waitUntil([&] { return changed.count() == before + 1; }));
        // By the time programChanged is seen, the effect must already have asked for its frames
        // again.
        EXPECT_GT(rendersAgain.count(), rendered) << colour;
    }
    // The first load and the two saves make three versions.
    EXPECT_EQ(creator->fProgram->version(), 3);
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    ShaderEffectsFolder::sSetSettleMs(settle);
}
