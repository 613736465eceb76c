#include "effectsloader.h"

#include "Boxes/kcustombox.h"
#include "GUI/ColorWidgets/colorwidgetshaders.h"
#include "PathEffects/custompatheffect.h"
#include "Private/ksettings.h"
#include "glhelpers.h"
#include "pluginfolderloader.h"

#include <QDebug>

#include <iostream>

namespace {

std::unique_ptr<PluginFolderLoader>
startLoading(std::unique_ptr<PluginFolderLoader> (*make)(const QString&))
{
    auto loader = make(kSettings::sSettingsDir());
    loader->scan();
    loader->watch();
    return loader;
}

} // namespace

EffectsLoader::EffectsLoader(std::ostream& console) : mConsole(console) {}

EffectsLoader::EffectsLoader() : EffectsLoader(std::cout) {}

void EffectsLoader::say(const char* const line)
{
    mConsole << line << std::endl;
}

EffectsLoader::~EffectsLoader()
{
    if (!mContext)
        return;
    try {
        makeContextCurrent();
    } catch (const std::exception& e) {
        // Nothing to delete them with: the driver frees them with the process.
        qWarning() << "The shared GL objects are left to the driver:" << e.what();
        doneContextCurrent();
        return;
    }
    deleteGpuObjects();
    doneContextCurrent();
}

void EffectsLoader::deleteGpuObjects()
{
    glDeleteBuffers(1, &GL_PLAIN_SQUARE_VBO);
    GL_PLAIN_SQUARE_VBO = 0;
    glDeleteVertexArrays(1, &mPlainSquareVAO);
    glDeleteBuffers(1, &GL_TEXTURED_SQUARE_VBO);
    GL_TEXTURED_SQUARE_VBO = 0;
    glDeleteVertexArrays(1, &mTexturedSquareVAO);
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
