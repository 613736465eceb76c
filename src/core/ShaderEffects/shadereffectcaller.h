#ifndef SHADEREFFECTCALLER_H
#define SHADEREFFECTCALLER_H

#include "RasterEffects/rastereffectcaller.h"
#include "uniformsetter.h"

#include <QOpenGLFunctions_3_3_Core>

#include <exception>
#include <memory>

class SharedGlProgram;
class ShaderEffectJS;
class ShaderEffectProgram;
struct ShaderFailureReport;

// The pass of one shader effect at one frame of one box. Made on the GUI thread with an
// engine of the program's pool, which it owns until it is destroyed, wherever that is,
// and gives back then. It holds the GL program it was made with, so a reload while it
// waits does not take that program from under it. Its output goes through the
// premultiplied clamp: a user's shader may write colour above alpha.
class ShaderEffectCaller : public RasterEffectCaller
{
public:
    // owner keeps the program alive for the pass: a pass may end on another thread after
    // its effect's definition was dropped, and gives its engine back to the program then
    ShaderEffectCaller(std::unique_ptr<ShaderEffectJS>&& engine, const ShaderEffectProgram& program,
                       const std::shared_ptr<ShaderFailureReport>& report = nullptr,
                       const std::shared_ptr<const void>& owner = nullptr);
    ~ShaderEffectCaller() override;

    // Sets the scene rectangle, evaluates the frame's script and reads its margin.
    QMargins getMargin(const kIRect& srcRect) override;
    void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools) override;
    void setupProgram(QOpenGLFunctions_3_3_Core* gl);

    ShaderEffectJS& engine() { return *mEngine; }
    // A failure met while the pass was made, thrown when it runs: the pass fails instead
    // of drawing with values another frame left in the engine.
    void failWhenRun(const std::exception_ptr& failure) { mFailure = failure; }

    UniformSetters uniformSetters;
    const GLuint programId;

private:
    QMargins margin(const kIRect& srcRect);
    // the failure being handled, shown once per effect and program version
    [[noreturn]] void rethrowReported();

    // declared first, so that it goes last
    const std::shared_ptr<const void> mOwner;
    std::unique_ptr<ShaderEffectJS> mEngine;
    const ShaderEffectProgram& mProgram;
    const std::shared_ptr<SharedGlProgram> mGlProgram;
    const int mVersion;
    const std::shared_ptr<ShaderFailureReport> mReport;
    std::exception_ptr mFailure;
};

#endif // SHADEREFFECTCALLER_H
