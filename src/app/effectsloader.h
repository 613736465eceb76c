#ifndef EFFECTSLOADER_H
#define EFFECTSLOADER_H

#include "offscreenqgl33c.h"

#include <QObject>
#include <QStringList>

#include <iosfwd>
#include <memory>

class PluginFolderLoader;
class ShaderEffectCreator;
class ShaderEffectProgram;
class ShaderEffectsFolder;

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
    // Deletes the shared GL objects and lets go of the shader effects' programs (each is
    // deleted once no pass names it) and script engines; without a usable context at
    // shut-down it leaves the GL objects to the driver rather than throw.
    ~EffectsLoader() override;

    // Creates the context, the two shared squares with their vertex arrays here, and the
    // colour programs, writing a line to standard output after each step. Throws; the
    // GPU thread's set-up comes after it and shares what it made.
    void initializeGpu();

    // Load the libraries of "PathEffects" or "Boxes" in the settings folder now and those
    // that arrive later, for as long as the loader lives. Each failure is reported.
    void iniCustomPathEffects();
    void iniCustomRasterEffects();
    void iniCustomBoxes();

    // Loads the definitions of "ShaderEffects" in the settings folder and follows the
    // folder and the loaded shaders. Throws only when the context cannot be made current;
    // each definition's failure is reported.
    void iniShaderEffects();
    // One definition, the context current; throws. Null when a file of the pair is missing.
    std::shared_ptr<ShaderEffectCreator> iniShaderEffectProgramExec(const QString& grePath);
    // One definition with the context made current here; reports its failure itself.
    void iniSingleShaderEffect(const QString& grePath);
    // Compiles a changed ".frag" again and emits programChanged; reports its failure.
    void reloadProgram(ShaderEffectCreator* creator, const QString& fragPath);
    // the ".gre" paths that loaded, in load order
    QStringList loadedGrePaths() const;

signals:
    void programChanged(ShaderEffectProgram* program);

private:
    void deleteGpuObjects();
    void reloadProgramExec(ShaderEffectCreator* creator, const QString& fragPath);
    // the context current for what runs in f, released after unless it was current before
    template <class F> auto withContext(const F& f) -> decltype(f());
    void say(const char* line);

    std::ostream& mConsole;

    GLuint mPlainSquareVAO = 0;
    GLuint mTexturedSquareVAO = 0;
    std::unique_ptr<PluginFolderLoader> mPathEffectsLoader;
    std::unique_ptr<PluginFolderLoader> mBoxesLoader;
    std::unique_ptr<PluginFolderLoader> mRasterEffectsLoader;
    std::unique_ptr<ShaderEffectsFolder> mShaderEffects;
};

#endif // EFFECTSLOADER_H
