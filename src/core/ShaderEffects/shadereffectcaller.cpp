/*
 * Runs one pass of a user's shader with an engine held from construction to destruction. getMargin
 * evaluates the script for the source rectangle and converts its result to margins; processGpu
 * binds the target, applies the uniform setters and draws, without evaluating the script itself.
 * Both start by rethrowing a stored failure, and both send whatever is thrown through
 * rethrowReported.
 */
#include "shadereffectcaller.h"

#include "Private/Tasks/loggedfailure.h"
#include "RasterEffects/openglrastereffectcaller.h"
#include "gpurendertools.h"
#include "shadereffect.h"
#include "shadereffectjs.h"
#include "shadereffectprogram.h"

#include <QJSValue>

#include <climits>
#include <cmath>

namespace {

// the ceiling as an int, saturating: the renderer's side limit then names the effect
int ceilToInt(const double value)
{
    // Also catches array entries that are not numeric, which toNumber turns into NaN.
    if (!std::isfinite(value))
        RuntimeThrow("Invalid Margin script result type");
    // Compared as doubles before the cast, because converting an out-of-range double to int is
    // undefined. 2.1 gives 3, -2.5 gives -2 and 3e9 gives INT_MAX.
    const double up = std::ceil(value);
    if (up >= double(INT_MAX))
        return INT_MAX;
    if (up <= double(INT_MIN))
        return INT_MIN;
    return int(up);
}

} // namespace

ShaderEffectCaller::ShaderEffectCaller(std::unique_ptr<ShaderEffectJS>&& engine,
                                       const ShaderEffectProgram& program,
                                       const std::shared_ptr<ShaderFailureReport>& report,
                                       const std::shared_ptr<const void>& owner)
    : RasterEffectCaller(HardwareSupport::gpuOnly, false, QMargins()), programId(program.programId),
      mOwner(owner), mEngine(std::move(engine)), mProgram(program),
      mGlProgram(program.sharedProgram()), mVersion(program.version()), mReport(report)
{
}

ShaderEffectCaller::~ShaderEffectCaller()
{
    // The program is held by reference, so it must outlive the caller.
    mProgram.giveBackJSEngine(std::move(mEngine));
}

// Call only from a catch block, since the exception being handled is nested in the new one. The
// atomic exchange lets one of several threads be first: with -1 stored and version 3, the first
// call gets -1 back and throws FirstFailure, the next gets 3 and throws LoggedFailure.
void ShaderEffectCaller::rethrowReported()
{
    const QString name = effectName();
    const std::string text = "The shader effect '" + name.toStdString() + "' failed";
    if (!mReport || mReport->fReportedVersion.exchange(mVersion) != mVersion)
        std::throw_with_nested(FirstFailure(gFailureText(__LINE__, __FILE__, __func__, text)));
    std::throw_with_nested(LoggedFailure(text + " again"));
}

QMargins ShaderEffectCaller::getMargin(const kIRect& srcRect)
{
    // the GPU thread takes the engine over next
    const ShaderEffectJS::ParkWhenDone park(*mEngine);
    try {
        if (mFailure)
            std::rethrow_exception(mFailure);
        return margin(srcRect);
    } catch (...) {
        rethrowReported();
    }
}

QMargins ShaderEffectCaller::margin(const kIRect& srcRect)
{
    // The rectangle has to be set before evaluating, so that the script sees it when it computes
    // the margin.
    mEngine->setSceneRect(srcRect);
    mEngine->evaluate();
    const QJSValue value = mEngine->getMarginValue();
    return mEngine->guarded("_kGet_kMargin", [&] {
        // A single number applies to all four sides: 4.2 gives 5 on each.
        if (value.isNumber()) {
            const int m = ceilToInt(value.toNumber());
            return QMargins(m, m, m, m);
        }
        if (value.isArray()) {
            const int length = value.property("length").toInt();
            const auto at = [&](int i) { return ceilToInt(value.property(quint32(i)).toNumber()); };
            // Two entries are horizontal and vertical: [3, 5.2] gives 3 left and right, 6 top and
            // bottom. Four are left, top, right, bottom; other lengths throw.
            if (length == 2)
                return QMargins(at(0), at(1), at(0), at(1));
            if (length == 4)
                return QMargins(at(0), at(1), at(2), at(3));
            RuntimeThrow("Invalid Margin script");
        }
        RuntimeThrow("Invalid Margin script result type");
    });
}

void ShaderEffectCaller::setupProgram(QOpenGLFunctions_3_3_Core* const gl)
{
    // Uniform calls act on the program in use, so this must precede the setters.
    gl->glUseProgram(programId);
    for (const auto& setter : uniformSetters)
        setter(gl);
}

void ShaderEffectCaller::processGpu(QOpenGLFunctions_3_3_Core* const gl, GpuRenderTools& tools)
{
    const ShaderEffectJS::ParkWhenDone park(*mEngine);
    try {
        if (mFailure)
            std::rethrow_exception(mFailure);
        // programs a reload let go of while a pass held them
        SharedGlProgram::sDeleteWaiting(gl);
        tools.switchToOpenGL(gl);
        // Bound before the clear, which acts on whatever framebuffer is current.
        tools.requestTargetFbo().bind(gl);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        setupProgram(gl);
        drawSourceSquare(gl, tools);
        clampOnGpu(gl, tools);
    } catch (...) {
        rethrowReported();
    }
}
