#ifndef SKQTCONVERSIONS_H
#define SKQTCONVERSIONS_H

#include "Graphics/kfont.h"
#include "Graphics/kpath.h"
#include "Graphics/kstrokestyle.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMatrix>
#include <QPainterPath>
#include <QRect>

// Conversions between Qt's geometry, colour, font and image types and the drawing layer's.

// Same pixels: the QRect's right() is the exclusive right edge minus one.
QRect toQRect(const kIRect& r);
// Edges taken from right() and bottom(), the last pixel column and row, so the result is
// one pixel narrower and lower than the QRect; render data rely on it.
kIRect toSkIRect(const QRect& r);
QRectF toQRectF(const kRect& r);
kRect toSkRect(const QRectF& r);

QMatrix toQMatrix(const QTransform& m);
QTransform toSkMatrix(const QMatrix& m);

void switchSkQ(const QPointF& src, kPoint& dst);
void switchSkQ(const kPoint& src, QPointF& dst);
void switchSkQ(double src, float& dst);
void switchSkQ(float src, double& dst);

// 0xAARRGGBB from the colour's 8-bit components.
QRgb toSkColor(const QColor& c);

kStrokeStyle::Cap QCapToSkCap(const Qt::PenCapStyle& cap);
kStrokeStyle::Join QJoinToSkJoin(const Qt::PenJoinStyle& join);

kPath toSkPath(const QPainterPath& qPath);
QPainterPath toQPainterPath(const kPath& path);

QFont::Style toQStyle(int slant);
int toSkSlant(const QFont::Style& style);
int SkFontWeightToQFontWeight(int weight);
int QFontWeightToSkFontWeight(int weight);
// a / b scales the size (points to pixels and back).
QFont toQFont(const kFont& font, int a, int b);
QFont toQFont(const kFont& font);
kFont toSkFont(const QFont& font, int a, int b);
kFont toSkFont(const QFont& font);

// ARGB32 and RGBA8888 images (premultiplied or not) become RGBA8888 images with bytes
// R, G, B, A; RGBA64 images stay 16 bits per channel. Other formats fail.
QImage toSkImage(const QImage& image);
// Half float bits, truncated; meant for values 0 to 1.
quint16 floatToHalfFloat(float f);
quint16 uint16ToHalfFloat(unsigned short v);

#endif // SKQTCONVERSIONS_H
