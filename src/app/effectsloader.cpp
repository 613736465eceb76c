/*
 * Owns the loaders of the custom path effects, boxes, raster effects and shader effects, and the
 * OpenGL objects the application shares. initializeGpu creates the context and fills it; shader
 * effects are loaded and reloaded later through withContext, which borrows that context for one
 * call. Plugin folders are scanned once and then watched. The destructor takes things down in a
 * fixed order: shader loading first, then the GPU objects, the creators and the programs waiting
 * for deletion, with the context released last.
 */
#include "effectsloader.h"

#include "Boxes/kcustombox.h"
#include "PathEffects/custompatheffect.h"
#include "Private/ksettings.h"
#include "RasterEffects/customrastereffect.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "ShaderEffects/shadereffectdefinition.h"
#include "ShaderEffects/shadereffectprogram.h"
#include "ShaderEffects/shadereffectsfolder.h"
#include "colorwidgetshaders.h"
#include "consoleline.h"
#include "glhelpers.h"
#include "pluginfolderloader.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>

#include <iostream>

namespace {

// The caller's member is assigned only after both scan and watch have returned, so a throw from
// either destroys the new loader and leaves the member as it was.
std::unique_ptr<PluginFolderLoader>
startLoading(std::unique_ptr<PluginFolderLoader> (*make)(const QString&))
{
    auto loader = make(kSettings::sSettingsDir());
    loader->scan();
    loader->watch();
    return loader;
}

} // namespace

// The stream is kept by reference and must outlive the loader.
EffectsLoader::EffectsLoader(std::ostream& console) : mConsole(console) {}

EffectsLoader::EffectsLoader() : EffectsLoader(std::cout) {}

void EffectsLoader::say(const char* const line)
{
    gSayLine(mConsole, line);
}

EffectsLoader::~EffectsLoader()
{
    // no new loads or reloads from here on
    mShaderEffects.reset();
    // Without a context there are no GPU objects to delete, but the creators still have to be
    // closed.
    if (!mContext) {
        ShaderEffectCreator::sCloseAll();
        return;
    }
    try {
        makeContextCurrent();
    } catch (const std::exception& e) {
        // Nothing to delete them with: the driver frees them with the process.
        qWarning() << "The shared GL objects are left to the driver:" << e.what();
        doneContextCurrent();
        ShaderEffectCreator::sCloseAll();
        return;
    }
    deleteGpuObjects();
    // A program that a pass still names goes when that pass goes, wherever a context is
    // current then; the engines are destroyed now, before the application object.
    ShaderEffectCreator::sCloseAll();
    // Needs the context current, hence its place ahead of the release.
    SharedGlProgram::sDeleteWaiting(this);
    doneContextCurrent();
}

// The context must be current. OpenGL ignores the name 0 in these delete calls, so objects that
// were never created do no harm.
void EffectsLoader::deleteGpuObjects()
{
    glDeleteBuffers(1, &GL_PLAIN_SQUARE_VBO);
    GL_PLAIN_SQUARE_VBO = 0;
    glDeleteVertexArrays(1, &mPlainSquareVAO);
    glDeleteBuffers(1, &GL_TEXTURED_SQUARE_VBO);
    GL_TEXTURED_SQUARE_VBO = 0;
    glDeleteVertexArrays(1, &mTexturedSquareVAO);
    // A program in use is only marked for deletion until it is unbound, so unbinding first lets
    // the next call really free it.
    glUseProgram(0);
    deleteColorPrograms(this);
}

void EffectsLoader::initializeGpu()
{
    say("Entered initializeGpu");
    createContext();
    say("OffscreenQGL33c initialized");
    makeContextCurrent();
    say("Make OffscreenQGL33c current");
    // Each square's buffer is made before its vertex array, which refers to it. Buffers are shared
    // between contexts and so are globals; vertex arrays are not, so this context's own are
    // members.
    iniPlainVShaderVBO(this);
    say("iniPlainVShaderVBO");
    iniPlainVShaderVAO(this, mPlainSquareVAO);
    say("iniPlainVShaderVAO");
    iniTexturedVShaderVBO(this);
    say("iniTexturedVShaderVBO");
    iniTexturedVShaderVAO(this, mTexturedSquareVAO);
    say("iniTexturedVShaderVAO");
    iniColorPrograms(this);
    say("iniColorPrograms");
    doneContextCurrent();
    say("Done OffscreenQGL33c current");
}

void EffectsLoader::iniCustomPathEffects()
{
    mPathEffectsLoader = startLoading(&gPathEffectsLoader);
}

void EffectsLoader::iniCustomBoxes()
{
    mBoxesLoader = startLoading(&gCustomBoxesLoader);
}

void EffectsLoader::iniCustomRasterEffects()
{
    mRasterEffectsLoader = startLoading(&gRasterEffectsLoader);
}

// Runs f with the context current and returns its result. Calls may nest: an inner one finds the
// context current already and leaves it so for the outer one.
template <class F> auto EffectsLoader::withContext(const F& f) -> decltype(f())
{
    const bool wasCurrent = mContext && QOpenGLContext::currentContext() == mContext;
    if (!wasCurrent)
        makeContextCurrent();
    // A destructor does the release so that it happens after f has returned or thrown. It is set
    // up after makeContextCurrent, so a throw from that call releases nothing.
    struct Release
    {
        EffectsLoader* loader;
        bool wasCurrent;
        ~Release()
        {
            if (!wasCurrent)
                loader->doneContextCurrent();
        }
    } release{this, wasCurrent};
    SharedGlProgram::sDeleteWaiting(this);
    return f();
}

void EffectsLoader::iniShaderEffects()
{
    // The empty call proves that the context can be made current before the folder is touched, and
    // deletes waiting programs on the way.
    withContext([] {});
    const QString folder = kSettings::sSettingsDir() + "/ShaderEffects";
    // The callbacks hold this, which is why the destructor resets mShaderEffects first. They use
    // the Exec variants, so a failure reaches the folder as an exception instead of being printed
    // here.
    mShaderEffects = std::make_unique<ShaderEffectsFolder>(
        folder, [this](const QString& grePath) { return iniShaderEffectProgramExec(grePath); },
        [this](ShaderEffectCreator* creator, const QString& fragPath) {
            reloadProgramExec(creator, fragPath);
        });
    mShaderEffects->scan();
    mShaderEffects->watch();
}

std::shared_ptr<ShaderEffectCreator>
EffectsLoader::iniShaderEffectProgramExec(const QString& grePath)
{
    // An effect needs both its own file and its shader; with either absent the result is null, not
    // an exception.
    if (!QFileInfo(grePath).isFile() || !QFileInfo(gShaderPathFor(grePath)).isFile())
        return nullptr;
    return withContext([&] { return ShaderEffectCreator::sLoadFromFile(this, grePath); });
}

void EffectsLoader::iniSingleShaderEffect(const QString& grePath)
{
    try {
        // The inner try adds the path to the failure and the outer one prints it, so a failed load
        // does not reach the caller.
        try {
            iniShaderEffectProgramExec(grePath);
        } catch (...) {
            RuntimeThrow("Error while loading ShaderEffect from '" + grePath + "'");
        }
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void EffectsLoader::reloadProgramExec(ShaderEffectCreator* const creator, const QString& fragPath)
{
    withContext([&] {
        creator->reloadProgram(this, fragPath);
        // Emitted inside withContext, so directly connected slots run with the context current.
        emit programChanged(creator->fProgram.get());
    });
}

void EffectsLoader::reloadProgram(ShaderEffectCreator* const creator, const QString& fragPath)
{
    try {
        reloadProgramExec(creator, fragPath);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

QStringList EffectsLoader::loadedGrePaths() const
{
    // Empty until iniShaderEffects has created the folder object.
    return mShaderEffects ? mShaderEffects->loadedGrePaths() : QStringList();
}
