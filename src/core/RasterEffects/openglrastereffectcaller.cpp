/*
 * Builds fragment programs on first use and runs them as passes from the source texture into a
 * requested target. gUseEffectProgram makes a program current and tells by its result whether
 * one-time uniforms still need setting. Both OpenGLRasterEffectCaller and clampOnGpu end in
 * drawSourceSquare, whose swap turns the result into the next source.
 */
#include "openglrastereffectcaller.h"

#include "exceptions.h"
#include "glhelpers.h"
#include "gpurendertools.h"

// The flag and the id come by reference, so callers given the same pair share one program.
OpenGLRasterEffectCaller::OpenGLRasterEffectCaller(bool& programBuilt, GLuint& programId,
                                                   const QString& shaderPath,
                                                   const HardwareSupport hwSupport,
                                                   const bool forceMargin, const QMargins& margin)
    : RasterEffectCaller(hwSupport, forceMargin, margin), mProgramBuilt(programBuilt),
      mProgramId(programId), mShaderPath(shaderPath)
{
}

bool gUseEffectProgram(QOpenGLFunctions_3_3_Core* gl, bool& built, GLuint& programId,
                       const QString& fragmentPath, const std::string& failure)
{
    if (built) {
        gl->glUseProgram(programId);
        return false;
    }
    try {
        gIniProgram(gl, programId, GL_TEXTURED_VERT, fragmentPath);
    } catch (...) {
        // the next pass builds anew: a half-made program would only leak
        if (programId) {
            gl->glDeleteProgram(programId);
            programId = 0;
        }
        RuntimeThrow(failure);
    }
    gl->glUseProgram(programId);
    built = true;
    return true;
}

void OpenGLRasterEffectCaller::iniProgram(QOpenGLFunctions_3_3_Core* gl)
{
    // A local flag, because mProgramBuilt has to stay false until iniVars has returned as well;
    // processGpu sets it then.
    bool built = false;
    gUseEffectProgram(gl, built, mProgramId, mShaderPath,
                      std::string("Could not initialize a program for '") + mShaderPath + "'");
    gl->glUniform1i(gl->glGetUniformLocation(mProgramId, "texture"), 0);
    iniVars(gl);
}

void OpenGLRasterEffectCaller::processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools)
{
    tools.switchToOpenGL(gl);
    if (!mProgramBuilt) {
        iniProgram(gl);
        // only after a build that returned
        mProgramBuilt = true;
    }
    tools.requestTargetFbo().bind(gl);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // Needed when the build was skipped, since setVars writes its uniforms to the current program.
    gl->glUseProgram(mProgramId);
    setVars(gl);
    drawSourceSquare(gl, tools);
}

void drawSourceSquare(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools)
{
    // Unit 0 is what the "texture" sampler was set to. The program and the target must already be
    // bound.
    gl->glActiveTexture(GL_TEXTURE0);
    tools.getSrcTexture().bind(gl);
    gl->glBindVertexArray(tools.getSquareVAO());
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    tools.swapTextures();
}

namespace {
bool sClampBuilt = false;
GLuint sClampProgram = 0;
} // namespace

void clampOnGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools)
{
    tools.switchToOpenGL(gl);
    if (gUseEffectProgram(gl, sClampBuilt, sClampProgram, ":/shaders/premultipliedclamp.frag",
                          "Could not initialize a program for ':/shaders/premultipliedclamp.frag'"))
        gl->glUniform1i(gl->glGetUniformLocation(sClampProgram, "texture"), 0);
    // The clamp program is current here whether it was just built or reused.
    tools.requestTargetFbo().bind(gl);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    drawSourceSquare(gl, tools);
}
