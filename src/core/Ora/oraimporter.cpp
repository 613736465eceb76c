/*
 * Turns the element tree of a layered image either into boxes or into one flat picture. For boxes
 * the tree is converted recursively: each element's content is loaded first, then its shared
 * attributes are applied, and finished boxes are added to the layer box of their stack. For the
 * flat picture the archive's own merged image is preferred when the caller allows it; otherwise
 * the visible layers are drawn onto a bitmap, last child first. In both walks the type field
 * chooses the cast.
 */
#include "oraimporter.h"

#include "Boxes/containerbox.h"
#include "Boxes/paintbox.h"
#include "Boxes/textbox.h"
#include "Graphics/kcanvas.h"
#include "Ora/importora.h"
#include "Paint/animatedsurface.h"
#include "XML/xmllimits.h"
#include "exceptions.h"
#include "imagelimits.h"
#include "skia/skiahelpers.h"
#include "skia/skqtconversions.h"
#include "svgimporter.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

using ImportSVG::GradientCreator;

// Copies what all element kinds share; the selected flag is not carried over to the box.
void applyAttributesToBox(const OraElement& element, BoundingBox& box)
{
    box.prp_setName(element.name);
    box.setRelativePos(QPointF(element.x, element.y));
    // The element holds a fraction, the box a percentage: 0.25 becomes 25.
    box.setOpacity(element.opacity * 100);
    box.setVisible(element.visible);
    box.setLocked(element.locked);
    box.setBlendModeSk(element.blendMode);
}

qsptr<PaintBox> layerPNGToBox(const OraLayerPNGQ& layer)
{
    // The archive reader hands on a picture it could not decode as null, so this is where such a
    // layer fails the import.
    if (layer.image.isNull())
        RuntimeThrow("Decoding png layer failed");
    const auto box = SelfRef::sCreate<PaintBox>();
    box->getSurface()->loadPixmap(layer.image);
    applyAttributesToBox(layer, *box);
    return box;
}

// Null when the document draws nothing. Its bytes take the SVG files' scanned path.
qsptr<BoundingBox> layerSVGToBox(const OraLayerSVG& layer, const GradientCreator& creator)
{
    const auto box = ImportSVG::loadSVGFile(layer.document, creator);
    // A null box goes back as it is, and stackToBox leaves that layer out.
    if (box)
        applyAttributesToBox(layer, *box);
    return box;
}

qsptr<TextBox> textToBox(const OraText& text)
{
    const auto box = SelfRef::sCreate<TextBox>();
    box->setCurrentValue(text.text);
    applyAttributesToBox(text, *box);
    return box;
}

// Declared ahead because stacks and their elements convert each other in turn.
qsptr<ContainerBox> stackToBox(const OraStackQ& stack, const GradientCreator& creator);

// Only for PNG and SVG layers: whatever is not a PNG is cast to an SVG layer, so elementToBox must
// have sorted out the other types. The handler adds the layer's name and file to a failure.
qsptr<BoundingBox> layerToBox(const OraLayer& layer, const GradientCreator& creator)
{
    try {
        if (layer.type == OraElementType::layerPNG)
            return layerPNGToBox(static_cast<const OraLayerPNGQ&>(layer));
        return layerSVGToBox(static_cast<const OraLayerSVG&>(layer), creator);
    } catch (...) {
        RuntimeThrow("Could not import " + ImportORA::describeLayer(layer));
    }
}

qsptr<BoundingBox> elementToBox(const OraElement& element, const GradientCreator& creator)
{
    switch (element.type) {
    case OraElementType::stack:
        return stackToBox(static_cast<const OraStackQ&>(element), creator);
    case OraElementType::layerPNG:
    case OraElementType::layerSVG:
        return layerToBox(static_cast<const OraLayer&>(element), creator);
    case OraElementType::text:
        return textToBox(static_cast<const OraText&>(element));
    case OraElementType::image:
        break;
    }
    // Reached only by an image inside a stack, which the stack parser does not create. Without
    // assertions the null makes stackToBox skip the element.
    Q_ASSERT(false);
    return nullptr;
}

// Children go in file order to the end, so the topmost comes first, as a layer draws it.
// Recursion stays within the nesting limit the stack text was scanned against.
qsptr<ContainerBox> stackToBox(const OraStackQ& stack, const GradientCreator& creator)
{
    const auto layer = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
    applyAttributesToBox(stack, *layer);
    for (const auto& child : stack.children) {
        // Null marks a child without a box. The position is the current count, not the loop's
        // index, so a skipped child leaves no gap.
        if (const auto box = elementToBox(*child, creator))
            layer->insertContained(layer->getContained().count(), box);
    }
    return layer;
}

// The paint takes opacity as the same fraction the element holds, without the factor of 100 that
// boxes need.
void setupPaint(const OraElement& element, kPaint& paint)
{
    paint.setBlendMode(element.blendMode);
    paint.setAlphaf(float(element.opacity));
}

void drawLayerPNG(const OraLayerPNGQ& layer, kCanvas& canvas)
{
    kPaint paint;
    setupPaint(layer, paint);
    canvas.drawImage(layer.image, layer.x, layer.y, &paint);
}

// A document the renderer cannot read has no size, and its empty picture fails the
// conversion.
void drawLayerSVG(const OraLayerSVG& layer, kCanvas& canvas)
{
    try {
        // The document is still the raw bytes from the archive, so it is scanned before the
        // renderer parses it.
        XmlLimits::scan(layer.document);
        QSvgRenderer renderer(layer.document);
        const QSize size = renderer.defaultSize();
        if (!size.isEmpty())
            ImageLimits::check(size, ImportORA::describeLayer(layer));
        // An empty size makes a null image, which the test below keeps away from the painter.
        QImage image(size, QImage::Format_RGBA8888_Premultiplied);
        if (!image.isNull()) {
            // Clears the memory the image was created with, since a drawing seldom covers its
            // whole area.
            image.fill(Qt::transparent);
            // Ends with this block, so painting is finished before the image is converted.
            QPainter painter(&image);
            renderer.render(&painter);
        }
        kPaint paint;
        setupPaint(layer, paint);
        canvas.drawImage(toSkImage(image), layer.x, layer.y, &paint);
    } catch (...) {
        RuntimeThrow("Could not draw " + ImportORA::describeLayer(layer));
    }
}

// Bottom first. A nested stack's children draw straight onto the canvas: only the
// stack's visibility acts on them.
void drawStack(const OraStackQ& stack, kCanvas& canvas)
{
    for (int i = stack.children.count() - 1; i >= 0; i--) {
        const OraElement& child = *stack.children.at(i);
        // Tested before the type, so a hidden stack hides everything inside it, even children
        // marked visible.
        if (!child.visible)
            continue;
        switch (child.type) {
        case OraElementType::stack:
            drawStack(static_cast<const OraStackQ&>(child), canvas);
            break;
        case OraElementType::layerPNG:
            drawLayerPNG(static_cast<const OraLayerPNGQ&>(child), canvas);
            break;
        case OraElementType::layerSVG:
            drawLayerSVG(static_cast<const OraLayerSVG&>(child), canvas);
            break;
        case OraElementType::text:
        case OraElementType::image:
            break;
        }
    }
}

// Null when the archive holds no readable merged image.
QImage storedMerged(const QString& path)
{
    // A merged image that is missing or over the limits must not stop the caller, which can still
    // draw the layers. An archive that is broken altogether is not hidden by this: reading its
    // layers from the same path then throws.
    try {
        return ImportORA::loadContainedMerged(path);
    } catch (const std::exception& e) {
        qDebug() << "Drawing the layers of" << path << "for want of its merged image:" << e.what();
    }
    return QImage();
}

} // namespace

QSharedPointer<ContainerBox> ImportORA::loadORAFile(const QString& path,
                                                    const GradientCreator& gradientCreator)
{
    const auto image = readOraFileQImage(path);
    Q_ASSERT(image);
    // Q_ASSERT disappears in release builds, so the test is repeated as an exception.
    if (!image)
        RuntimeThrow("No layers read from " + path);
    qsptr<ContainerBox> root;
    ImportSVG::takeBackGradientsOnFailure(gradientCreator, [&](const GradientCreator& creator) {
        // Passes down the creator received here, not the outer one, so that the gradients made for
        // the tree can be taken back if a later layer fails.
        root = stackToBox(*image, creator);
    });
    return root;
}

QImage ImportORA::loadMergedORAFile(const QString& path, const bool useStoredMerged)
{
    if (useStoredMerged) {
        const QImage merged = storedMerged(path);
        if (!merged.isNull())
            return merged;
    }
    // The premultiplied variant, since these images go straight to the canvas.
    const auto image = readOraFileSkImage(path);
    Q_ASSERT(image);
    if (!image)
        RuntimeThrow("No layers read from " + path);
    QImage bitmap = SkiaHelpers::getPremulRGBAInfo(image->width, image->height).makeImage();
    // A null bitmap has two causes: a canvas of 0 x 600 has nothing to draw and returns null,
    // while 800 x 600 means the allocation failed and throws.
    if (bitmap.isNull()) {
        if (image->width > 0 && image->height > 0)
            RuntimeThrow("Not enough memory for the layers of " + path);
        return bitmap;
    }
    // Areas that no layer covers must come out transparent instead of showing leftover memory.
    bitmap.fill(Qt::transparent);
    {
        // The canvas draws through a pointer to the bitmap, so the block ends it before the pixels
        // are handed on.
        kCanvas canvas(&bitmap);
        drawStack(*image, canvas);
    }
    return SkiaHelpers::transferDataToSkImage(bitmap);
}
