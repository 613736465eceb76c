/*
 * Builds a definition's GL program, swaps in a new one on reload, and lends out script engines.
 * reloadFragmentShader gathers its results in locals and stores them only after the last step that
 * can throw. Program ids released without a current context wait in a list shared by all threads
 * until sDeleteWaiting empties it. takeJSEngine and giveBackJSEngine work on a pool under a mutex,
 * until closeEnginePool shuts it for good.
 */
#include "shadereffectprogram.h"

#include "exceptions.h"
#include "glhelpers.h"
#include "shaderpropertycreators.h"
#include "shadervaluehandler.h"

#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

// Guards gWaiting, because the last holder of a program may let go on any thread.
std::mutex gWaitingMutex;
std::vector<GLuint> gWaiting;

} // namespace

SharedGlProgram::~SharedGlProgram()
{
    // every context of the program shares the global share context's objects
    if (const auto context = QOpenGLContext::currentContext()) {
        context->functions()->glDeleteProgram(mId);
        return;
    }
    std::lock_guard<std::mutex> lock(gWaitingMutex);
    gWaiting.push_back(mId);
}

void SharedGlProgram::sDeleteWaiting(QOpenGLFunctions_3_3_Core* const gl)
{
    // Swapping the list out under the lock gives each id to one caller, and the GL calls then run
    // without blocking other threads.
    std::vector<GLuint> ids;
    {
        std::lock_guard<std::mutex> lock(gWaitingMutex);
        ids.swap(gWaiting);
    }
    for (const GLuint id : ids)
        gl->glDeleteProgram(id);
}

int SharedGlProgram::sWaitingCount()
{
    std::lock_guard<std::mutex> lock(gWaitingMutex);
    return int(gWaiting.size());
}

std::unique_ptr<ShaderEffectProgram> ShaderEffectProgram::sCreateProgram(
    QOpenGLFunctions_3_3_Core* const gl, const QString& fragPath,
    const QList<std::shared_ptr<ShaderPropertyCreator>>& propertyCreators,
    const std::shared_ptr<ShaderEffectJS::Blueprint>& blueprint,
    const QList<std::shared_ptr<UniformSpecifierCreator>>& uniformCreators,
    const QList<std::shared_ptr<ShaderValueHandler>>& valueHandlers)
{
    std::unique_ptr<ShaderEffectProgram> program(new ShaderEffectProgram(propertyCreators));
    // The value handlers must be in place before the reload, which looks up a uniform location for
    // each of them.
    program->jsBlueprint = blueprint;
    program->valueHandlers = valueHandlers;
    program->uniformCreators = uniformCreators;
    program->reloadFragmentShader(gl, fragPath);
    return program;
}

ShaderEffectProgram::~ShaderEffectProgram() = default;

void ShaderEffectProgram::reloadFragmentShader(QOpenGLFunctions_3_3_Core* const gl,
                                               const QString& fragPath)
{
    if (!QFileInfo(fragPath).isFile())
        RuntimeThrow("Failed to open '" + fragPath + "'");
    SharedGlProgram::sDeleteWaiting(gl);
    // Zero is no valid program name, so the catch below can tell whether there is a program to
    // delete.
    GLuint id = 0;
    try {
        gIniProgram(gl, id, GL_TEXTURED_VERT, fragPath);
    } catch (...) {
        if (id)
            gl->glDeleteProgram(id);
        RuntimeThrow("Could not initialize a program for ShaderEffectProgram");
    }
    // From here the program has an owner: if a lookup below throws, fresh deletes it at once, as a
    // context is current.
    const auto fresh = std::make_shared<SharedGlProgram>(id);
    const auto locate = [&](const QString& name) {
        const GLint location = gl->glGetUniformLocation(id, name.toLatin1().constData());
        // GL also answers -1 for a uniform that the shader declares but does not use, so such a
        // uniform fails the load.
        if (location < 0)
            RuntimeThrow("'" + name + "' does not correspond to an active uniform variable.");
        return location;
    };
    QList<GLint> propLocations;
    // The -1 keeps the list parallel to propertyCreators: with only the first and third as GL
    // values it could read 3, -1, 5.
    for (const auto& creator : propertyCreators)
        propLocations << (creator->fGlValue ? locate(creator->fName) : -1);
    QList<GLint> valLocations;
    for (const auto& handler : valueHandlers)
        valLocations << locate(handler->fName);
    const GLint texLocation = gl->glGetUniformLocation(id, "texture");
    if (texLocation < 0)
        RuntimeThrow("Invalid location received for 'texture'.");
    // glUniform1i writes to the program in use, so it is bound for this call. The sampler then
    // reads texture unit 0.
    gl->glUseProgram(id);
    gl->glUniform1i(texLocation, 0);
    gl->glUseProgram(0);
    // the GPU thread's context may use it the moment it is handed out
    gl->glFinish();
    // This drops only the definition's own hold on the old program; passes that share it keep it
    // alive.
    mProgram = fresh;
    programId = id;
    propertyLocations = propLocations;
    valueLocations = valLocations;
    textureLocation = texLocation;
    mVersion++;
}

std::unique_ptr<ShaderEffectJS> ShaderEffectProgram::takeJSEngine() const
{
    {
        std::lock_guard<std::mutex> lock(mPoolMutex);
        if (!mEnginePool.empty()) {
            auto engine = std::move(mEnginePool.back());
            mEnginePool.pop_back();
            return engine;
        }
    }
    // Built after the lock is released, so a slow script start does not hold up other threads at
    // the pool.
    return std::make_unique<ShaderEffectJS>(*jsBlueprint);
}

void ShaderEffectProgram::giveBackJSEngine(std::unique_ptr<ShaderEffectJS>&& engine) const
{
    if (!engine)
        return;
    // whoever takes it next may be on another thread
    engine->park();
    std::unique_lock<std::mutex> lock(mPoolMutex);
    if (!mPoolClosed) {
        mEnginePool.push_back(std::move(engine));
        return;
    }
    // Destroying an engine can take time, so the lock is given up first.
    lock.unlock();
    engine.reset();
}

int ShaderEffectProgram::enginePoolSize() const
{
    std::lock_guard<std::mutex> lock(mPoolMutex);
    return int(mEnginePool.size());
}

void ShaderEffectProgram::closeEnginePool()
{
    // Declared outside the locked block, so the engines are destroyed on return, when the mutex is
    // free again.
    std::vector<std::unique_ptr<ShaderEffectJS>> engines;
    {
        std::lock_guard<std::mutex> lock(mPoolMutex);
        mPoolClosed = true;
        engines.swap(mEnginePool);
    }
    mProgram.reset();
}
