/*
 * Writes a layered image as an OpenRaster archive through a ZipFileSaver, one entry after another.
 * The tree is walked once to build the XML that describes it and again to write the files its
 * layers name; both walks take the path from the layer's src, which keeps the two in agreement.
 * Casts follow each element's type field, so that field must match the element's class. The
 * overloads that take a device or a path set up a saver, pass it to the third and then close it.
 * The merged picture is painted from the same tree, and the thumbnail is scaled from that picture.
 */
#include "creatorora.h"

#include "XML/xmlexporthelpers.h"
#include "exceptions.h"
#include "zipfilesaver.h"

#include <QDomDocument>
#include <QPainter>
#include <QTextStream>

namespace {

QString layerText(const OraLayer& layer)
{
    return "layer \"" + layer.name + "\" (" + layer.src + ")";
}

// OpenRaster readers recognise the format from the start of the archive, so this entry has to be
// written before the others and uncompressed; the final false asks for that, where the other
// entries pass true.
void writeMimeType(ZipFileSaver& saver)
{
    saver.processText(
        "mimetype", [](QTextStream& stream) { stream << "image/openraster"; }, false);
}

void saveOraElementAttributes(const OraElement& element, QDomElement& dst)
{
    dst.setAttribute("name", element.name);
    dst.setAttribute("x", QString::number(element.x));
    dst.setAttribute("y", QString::number(element.y));
    // Sixteen significant digits, because the default of six would turn 0.123456789 into 0.123457.
    dst.setAttribute("opacity", QString::number(element.opacity, 'g', 16));
    dst.setAttribute("visibility", element.visible ? "visible" : "hidden");
    dst.setAttribute("edit-locked", element.locked ? "true" : "false");
    // The importer reads this word back with stringToBlendMode from the same helpers, so the two
    // functions must stay a pair.
    dst.setAttribute("composite-op", XmlExportHelpers::blendModeToString(element.blendMode));
    dst.setAttribute("selected", element.selected ? "true" : "false");
}

void addStackContent(const OraStackQ& stack, QDomElement& dst, QDomDocument& doc);

void addStack(const OraStackQ& stack, QDomElement& parent, QDomDocument& doc)
{
    QDomElement element = doc.createElement("stack");
    saveOraElementAttributes(stack, element);
    addStackContent(stack, element, doc);
    parent.appendChild(element);
}

void addLayer(const OraLayer& layer, QDomElement& parent, QDomDocument& doc)
{
    QDomElement element = doc.createElement("layer");
    saveOraElementAttributes(layer, element);
    element.setAttribute("src", layer.src);
    parent.appendChild(element);
}

void addText(const OraText& text, QDomElement& parent, QDomDocument& doc)
{
    QDomElement element = doc.createElement("text");
    saveOraElementAttributes(text, element);
    // A text node lets the XML writer escape markup: "a < b" is stored as "a &lt; b" and the
    // importer gets the original back.
    element.appendChild(doc.createTextNode(text.text));
    parent.appendChild(element);
}

// Appends the children in list order, so the topmost stands first in the file. Calls itself
// through addStack for nested stacks. The image type is the root's own, and writeStackXml handles
// the root, so nothing is written for it here.
void addStackContent(const OraStackQ& stack, QDomElement& dst, QDomDocument& doc)
{
    for (const auto& child : stack.children) {
        switch (child->type) {
        case OraElementType::stack:
            addStack(static_cast<const OraStackQ&>(*child), dst, doc);
            break;
        case OraElementType::layerPNG:
        case OraElementType::layerSVG:
            addLayer(static_cast<const OraLayer&>(*child), dst, doc);
            break;
        case OraElementType::text:
            addText(static_cast<const OraText&>(*child), dst, doc);
            break;
        case OraElementType::image:
            break;
        }
    }
}

void writeStackXml(ZipFileSaver& saver, const OraImageQ& image)
{
    // This argument names the document type, not the entry; the entry's name is given to
    // processXml below.
    QDomDocument doc("stack.xml");
    QDomElement root = doc.createElement("image");
    root.setAttribute("w", QString::number(image.width));
    root.setAttribute("h", QString::number(image.height));
    addStackContent(image, root, doc);
    doc.appendChild(root);
    // attributes in a fixed order: two saves of one image give the same bytes
    saver.processXml("stack.xml", doc, true);
}

// An image that cannot be encoded fails its entry instead of leaving it empty.
void writePng(QIODevice* dst, const QImage& image, const QString& what)
{
    // Quality -1 leaves the compression to Qt's default. QImage::save also returns false for a
    // null image, so a merged image with a zero side ends in this throw.
    if (!image.save(dst, "PNG", -1)) {
        RuntimeThrow("Could not encode " + what + " of " + QString::number(image.width()) + " x " +
                     QString::number(image.height()) + " pixels as PNG");
    }
}

void saveLayerFilePNG(const OraLayerPNGQ& layer, ZipFileSaver& saver)
{
    saver.process(
        layer.src, [&layer](QIODevice* dst) { writePng(dst, layer.image, layerText(layer)); },
        true);
}

void saveLayerFileSVG(const OraLayerSVG& layer, ZipFileSaver& saver)
{
    saver.process(
        layer.src,
        [&layer](QIODevice* dst) {
            // A short write returns fewer bytes and an error returns -1; both differ from the size
            // and fail the entry.
            if (dst->write(layer.document) != layer.document.size())
                RuntimeThrow("Could not write " + layerText(layer));
        },
        true);
}

// Recurses in the same order as addStackContent. A text has no file because its words already
// stand in stack.xml.
void saveStackSourceFiles(const OraStackQ& stack, ZipFileSaver& saver)
{
    for (const auto& child : stack.children) {
        switch (child->type) {
        case OraElementType::stack:
            saveStackSourceFiles(static_cast<const OraStackQ&>(*child), saver);
            break;
        case OraElementType::layerPNG:
            saveLayerFilePNG(static_cast<const OraLayerPNGQ&>(*child), saver);
            break;
        case OraElementType::layerSVG:
            saveLayerFileSVG(static_cast<const OraLayerSVG&>(*child), saver);
            break;
        case OraElementType::text:
        case OraElementType::image:
            break;
        }
    }
}

void drawStack(const OraStackQ& stack, QPainter& painter)
{
    // The first child is the topmost, so the walk runs backwards: of the children A, B, C, C is
    // painted first and A last, over the others.
    for (int i = stack.children.count() - 1; i >= 0; i--) {
        const auto& child = stack.children.at(i);
        if (child->type == OraElementType::stack) {
            drawStack(static_cast<const OraStackQ&>(*child), painter);
        } else if (child->type == OraElementType::layerPNG) {
            const auto& layer = static_cast<const OraLayerPNGQ&>(*child);
            painter.drawImage(layer.x, layer.y, layer.image);
        }
    }
}

} // namespace

QImage CreatorOra::mergedImage(const OraImageQ& image)
{
    // Negative sides become 0, and a zero side makes a null image, as does a failed allocation.
    // Painting on a null image is not possible, hence the early return.
    QImage merged(qMax(0, image.width), qMax(0, image.height), QImage::Format_RGBA64_Premultiplied);
    if (merged.isNull())
        return merged;
    // A new QImage holds whatever was in memory, which would show wherever no layer covers the
    // canvas.
    merged.fill(Qt::transparent);
    QPainter painter(&merged);
    drawStack(image, painter);
    return merged;
}

// Leaves the saver open, so the caller has to close it. The entries go out in the order of the
// calls, which is why the mimetype comes first.
void CreatorOra::save(ZipFileSaver& saver, const OraImageQ& image, const bool withMerged)
{
    writeMimeType(saver);
    writeStackXml(saver, image);
    saveStackSourceFiles(image, saver);
    if (!withMerged)
        return;
    const QImage merged = mergedImage(image);
    saver.process(
        "mergedimage.png", [&merged](QIODevice* dst) { writePng(dst, merged, "merged image"); },
        true);
    // Fits the picture into a 256 x 256 square: 1024 x 512 becomes 256 x 128, and a smaller
    // picture is enlarged, 64 x 64 becoming 256 x 256.
    const QImage thumbnail =
        merged.scaled(sThumbnailSide, sThumbnailSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    saver.process(
        "Thumbnails/thumbnail.png",
        [&thumbnail](QIODevice* dst) { writePng(dst, thumbnail, "thumbnail"); }, true);
}

void CreatorOra::save(QIODevice* const dst, const OraImageQ& image, const bool withMerged)
{
    ZipFileSaver saver;
    saver.setIoDevice(dst);
    save(saver, image, withMerged);
    saver.close();
}

void CreatorOra::save(const QString& path, const OraImageQ& image, const bool withMerged)
{
    ZipFileSaver saver;
    saver.setZipPath(path);
    save(saver, image, withMerged);
    // Reached only when every entry was written, since a failure throws past it.
    saver.close();
}
