#ifndef KIMAGEFILTERS_H
#define KIMAGEFILTERS_H

#include <QColor>
#include <QImage>

#include <array>

// Blurs a premultiplied ARGB32 image in place with a Gaussian of the given standard
// deviations; pixels outside the image count as transparent. The cost does not grow with
// the radius past small sigmas; rows are shared out over threads.
void gGaussianBlur(QImage& image, float sigmaX, float sigmaY);

// The shadow of src: its alpha blurred, tinted with the colour (whose alpha scales the
// shadow) and moved by (dx, dy), with src drawn over it unless shadowOnly. Same size as src.
QImage gDropShadow(const QImage& src, float dx, float dy, float sigmaX, float sigmaY,
                   const QColor& color, bool shadowOnly);

// A 4 x 5 row-major matrix (rows red, green, blue, alpha; columns red, green, blue,
// alpha, constant) applied to the unpremultiplied colours, channels 0 to 1.
using kColorMatrix = std::array<float, 20>;
void gApplyColorMatrix(QImage& image, const kColorMatrix& matrix);

#endif // KIMAGEFILTERS_H
