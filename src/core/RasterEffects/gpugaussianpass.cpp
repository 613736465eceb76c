/*
 * Runs one axis of a Gaussian blur as a single OpenGL draw, so a blur in both directions takes two
 * calls. The program and its uniform locations sit in statics, filled when the program is built
 * and reused by later draws. The caller binds the target beforehand, as draw binds just the source
 * texture.
 */
#include "gpugaussianpass.h"

#include "gpurendertools.h"
#include "openglrastereffectcaller.h"

#include <algorithm>
#include <cmath>

namespace {

bool sInitialized = false;
GLuint sProgramId = 0;
GLint sDirectionU = -1;
GLint sShiftU = -1;
GLint sReachU = -1;
GLint sSigmaU = -1;

const QString sShaderPath = ":/shaders/gaussianblur.frag";

} // namespace

int GpuGaussianPass::reach(const float sigma)
{
    // Sigma 2.5 gives ceil(7.5) = 8, and sigma 0 still gives 1.
    return std::max(1, int(std::ceil(sigma * 3)));
}

void GpuGaussianPass::draw(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools,
                           const kTexture& src, const float sigma, const bool vertical,
                           const int shift)
{
    if (gUseEffectProgram(gl, sInitialized, sProgramId, sShaderPath,
                          std::string("Could not initialize a program for '") + sShaderPath +
                              "'")) {
        // The sampler unit is stored in the program, so setting it once after the build is enough.
        gl->glUniform1i(gl->glGetUniformLocation(sProgramId, "texture"), 0);
        sDirectionU = gl->glGetUniformLocation(sProgramId, "direction");
        sShiftU = gl->glGetUniformLocation(sProgramId, "shift");
        sReachU = gl->glGetUniformLocation(sProgramId, "reach");
        sSigmaU = gl->glGetUniformLocation(sProgramId, "sigma");
    }
    gl->glUniform2i(sDirectionU, vertical ? 0 : 1, vertical ? 1 : 0);
    gl->glUniform2i(sShiftU, vertical ? 0 : shift, vertical ? shift : 0);
    gl->glUniform1i(sReachU, reach(sigma));
    // a zero sigma would divide by zero: any small one keeps the pixel alone
    gl->glUniform1f(sSigmaU, std::max(sigma, 1e-3f));
    gl->glActiveTexture(GL_TEXTURE0);
    src.bind(gl);
    gl->glBindVertexArray(tools.getSquareVAO());
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
