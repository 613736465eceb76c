#ifndef EFFECTSLOADER_H
#define EFFECTSLOADER_H

#include "offscreenqgl33c.h"

#include <QObject>

#include <iosfwd>
#include <memory>

class PluginFolderLoader;

// Holds the application's offscreen OpenGL 3.3 core context on the GUI thread, with the
// GL objects the effect passes and the colour widgets share, and loads the plug-ins of the
// settings folder. One per process, built after the document and the actions.
class EffectsLoader : public QObject, public OffscreenQGL33c
{
    Q_OBJECT
public:
    // console: where the start-up lines go, standard output but for tests
    explicit EffectsLoader(std::ostream& console);
    EffectsLoader();
    // Deletes the shared GL objects; without a usable context at shut-down it leaves them
    // to the driver rather than throw.
    ~EffectsLoader() override;

    // Creates the context, the two shared squares with their vertex arrays here, and the
    // colour programs, writing a line to standard output after each step. Throws; the
    // GPU thread's set-up comes after it and shares what it made.
    void initializeGpu();

    // Load the libraries of "PathEffects" or "Boxes" in the settings folder now and those
    // that arrive later, for as long as the loader lives. Each failure is reported.
    void iniCustomPathEffects();
    void iniCustomBoxes();

private:
    void deleteGpuObjects();
    void say(const char* line);

    std::ostream& mConsole;

    GLuint mPlainSquareVAO = 0;
    GLuint mTexturedSquareVAO = 0;
    std::unique_ptr<PluginFolderLoader> mPathEffectsLoader;
    std::unique_ptr<PluginFolderLoader> mBoxesLoader;
};

#endif // EFFECTSLOADER_H
