#ifndef ORAIMAGE_H
#define ORAIMAGE_H

#include "Graphics/kblendmode.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

// The in-memory model of a layered image file: plain records whose type field tells
// their class, so code casts them by type instead of through virtual calls.

enum class OraElementType : int
{
    image = 0,
    stack = 1,
    layerPNG = 2,
    layerSVG = 3,
    text = 4
};

// What every entry of the stack carries.
struct OraElement
{
    OraElement(const QString& name, const OraElementType type) : name(name), type(type) {}

    QString name;
    int x = 0;
    int y = 0;
    double opacity = 1.0;
    bool locked = false;
    bool visible = true;
    bool selected = false;
    kBlendMode blendMode = kBlendMode::kSrcOver;
    OraElementType type;
};

template <typename Layer> struct OraStack : OraElement
{
    OraStack() : OraElement("Layer", OraElementType::stack) {}

    // the first child is the topmost
    QList<std::shared_ptr<OraElement>> children;

protected:
    OraStack(const QString& name, const OraElementType type) : OraElement(name, type) {}
};

template <typename Layer> struct OraImage : OraStack<Layer>
{
    OraImage() : OraStack<Layer>("Image", OraElementType::image) {}

    // the canvas in pixels
    int width = 0;
    int height = 0;
};

struct OraLayer : OraElement
{
    // path of the layer's file inside the archive
    QString src;

protected:
    using OraElement::OraElement;
};

template <typename T> struct OraLayerPNG : OraLayer
{
    OraLayerPNG() : OraLayer("Layer", OraElementType::layerPNG) {}

    T image;
};

struct OraLayerSVG : OraLayer
{
    OraLayerSVG() : OraLayer("Layer", OraElementType::layerSVG) {}

    // the layer's file, unchanged
    QByteArray document;
};

struct OraText : OraElement
{
    OraText() : OraElement("Text", OraElementType::text) {}

    QString text;
};

using OraLayerPNGQ = OraLayerPNG<QImage>;
using OraStackQ = OraStack<OraLayerPNGQ>;
using OraImageQ = OraImage<OraLayerPNGQ>;

#endif // ORAIMAGE_H
