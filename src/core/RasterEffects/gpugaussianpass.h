#ifndef GPUGAUSSIANPASS_H
#define GPUGAUSSIANPASS_H

#include <QOpenGLFunctions_3_3_Core>

class GpuRenderTools;
struct kTexture;

// The GPU side of the blur and shadow: a sampled Gaussian along one axis a draw, reaching
// three sigma, pixels outside the image transparent. The painter of the GPU thread cannot
// blur, so these are raw OpenGL passes. GPU thread only.
namespace GpuGaussianPass {

// How far the pass reads around a pixel.
int reach(float sigma);
// Draws src, blurred along one axis, into the bound target, reading each pixel from
// shift pixels back along that axis. Fails when its program cannot be built.
void draw(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools, const kTexture& src, float sigma,
          bool vertical, int shift);

} // namespace GpuGaussianPass

#endif // GPUGAUSSIANPASS_H
