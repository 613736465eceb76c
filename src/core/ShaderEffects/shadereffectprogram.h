#ifndef SHADEREFFECTPROGRAM_H
#define SHADEREFFECTPROGRAM_H

#include "shadereffectjs.h"

#include <QList>
#include <QOpenGLFunctions_3_3_Core>

#include <memory>
#include <mutex>
#include <vector>

class ShaderPropertyCreator;
class ShaderValueHandler;
class UniformSpecifierCreator;

// A GL program that stays alive while anything names it: a definition's program and every
// pass made with it share one. The last holder deletes it where a context is current, or
// leaves it to the next deleteWaiting on a thread with one: a pass made before a reload
// still draws with the program it was made with.
class SharedGlProgram
{
public:
    explicit SharedGlProgram(GLuint id) : mId(id) {}
    ~SharedGlProgram();
    SharedGlProgram(const SharedGlProgram&) = delete;
    SharedGlProgram& operator=(const SharedGlProgram&) = delete;

    GLuint id() const { return mId; }

    // Deletes the programs whose last holder went where no context was current; the
    // context of gl must be current.
    static void sDeleteWaiting(QOpenGLFunctions_3_3_Core* gl);
    static int sWaitingCount();

private:
    const GLuint mId;
};

// The compiled GL side of one loaded definition, shared by all its effects: the program of
// the textured square's vertex shader and the definition's fragment shader, the uniform
// locations, the definition's property and value lists, its script blueprint, and a pool
// of idle script engines.
class ShaderEffectProgram
{
public:
    static std::unique_ptr<ShaderEffectProgram>
    sCreateProgram(QOpenGLFunctions_3_3_Core* gl, const QString& fragPath,
                   const QList<std::shared_ptr<ShaderPropertyCreator>>& propertyCreators,
                   const std::shared_ptr<ShaderEffectJS::Blueprint>& blueprint,
                   const QList<std::shared_ptr<UniformSpecifierCreator>>& uniformCreators,
                   const QList<std::shared_ptr<ShaderValueHandler>>& valueHandlers);
    ~ShaderEffectProgram();

    // Compiles and links the file anew; only a complete program replaces the current one,
    // else nothing changes and it throws. The context of gl must be current; the program
    // is finished (glFinish) before it is handed out, for the other contexts to use.
    void reloadFragmentShader(QOpenGLFunctions_3_3_Core* gl, const QString& fragPath);

    // GUI thread. The current program, for a pass to hold while it lives.
    const std::shared_ptr<SharedGlProgram>& sharedProgram() const { return mProgram; }
    // Counts successful loads: a pass's failure is reported once per version.
    int version() const { return mVersion; }

    // An idle engine, the one given back last, or a new one. Throws when a new one cannot
    // be built. Any thread.
    std::unique_ptr<ShaderEffectJS> takeJSEngine() const;
    // Any thread. After closeEnginePool the engine is destroyed instead.
    void giveBackJSEngine(std::unique_ptr<ShaderEffectJS>&& engine) const;
    int enginePoolSize() const;
    // Destroys the idle engines and every engine given back later: no engine outlives the
    // application object. Also lets go of the GL program (see SharedGlProgram).
    void closeEnginePool();

    GLuint programId = 0;
    GLint textureLocation = -1;
    QList<GLint> propertyLocations;
    QList<std::shared_ptr<UniformSpecifierCreator>> uniformCreators;
    QList<std::shared_ptr<ShaderValueHandler>> valueHandlers;
    QList<GLint> valueLocations;
    std::shared_ptr<ShaderEffectJS::Blueprint> jsBlueprint;
    const QList<std::shared_ptr<ShaderPropertyCreator>> propertyCreators;

private:
    explicit ShaderEffectProgram(const QList<std::shared_ptr<ShaderPropertyCreator>>& creators)
        : propertyCreators(creators)
    {
    }

    std::shared_ptr<SharedGlProgram> mProgram;
    int mVersion = 0;
    // passes give engines back where their render data is released
    mutable std::mutex mPoolMutex;
    mutable std::vector<std::unique_ptr<ShaderEffectJS>> mEnginePool;
    bool mPoolClosed = false;
};

#endif // SHADEREFFECTPROGRAM_H
