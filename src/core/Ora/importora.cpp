/*
 * Reads an OpenRaster archive into a tree of elements. The stack text first becomes elements
 * without content, then the tree is walked again to fetch the files its layers name. That walk
 * only reads and counts the PNG entries; they are decoded in a last step, so exceeding a total
 * stops the load before the first layer is decoded. SVG entries stay as bytes for the code that
 * draws or converts them. Parsing the stack and reading only the canvas size share the same
 * checked way to the root element, while the stored merged image is decoded without looking at the
 * tree.
 */
#include "importora.h"

#include "XML/xmlexporthelpers.h"
#include "XML/xmllimits.h"
#include "exceptions.h"
#include "imagelimits.h"
#include "zipfileloader.h"

#include <QBuffer>
#include <QDomDocument>
#include <QImageReader>

namespace {

// What decodePng does with the pixels: asStored keeps the format the reader delivers,
// premultiplied converts to 32-bit premultiplied ARGB for drawing.
enum class Decoding
{
    asStored,
    premultiplied
};

// The parsed tree is held by the caller's doc, which should live as long as the returned element
// is in use.
QDomElement readRoot(QIODevice* const src, QDomDocument& doc)
{
    try {
        const QByteArray xml = XmlLimits::readAll(src);
        // Has to run before the DOM is built: the stack parser calls itself once per nested stack
        // and relies on the nesting limit enforced here.
        XmlLimits::scan(xml);
        QString message;
        int line = 0;
        // With false the parser does no namespace processing, so tags and attributes are matched
        // exactly as written, prefix included.
        if (!doc.setContent(xml, false, &message, &line))
            RuntimeThrow("Line " + QString::number(line) + ": " + message);
    } catch (...) {
        // Failures of the read, of the scan and of the parser all pass through here, the throw
        // just above included.
        RuntimeThrow("Could not parse content");
    }
    const QDomElement root = doc.firstChildElement("image");
    if (root.isNull())
        RuntimeThrow("Missing root (image) element");
    return root;
}

// value when the text is a whole decimal number, otherwise fallback
int intAttribute(const QDomElement& element, const QString& name, const int fallback)
{
    bool ok = false;
    // A missing attribute reads as an empty string, which leaves ok false, as do "12.5" and the
    // overflowing "99999999999"; "-7" is accepted as -7.
    const int value = element.attribute(name).toInt(&ok, 10);
    return ok ? value : fallback;
}

// A missing or unusable name, offset, opacity or visibility keeps the default set by the element's
// constructor.
void parseOraElementAttributes(OraElement& element, const QDomElement& src)
{
    const QString name = src.attribute("name");
    if (!name.isEmpty())
        element.name = name;
    element.x = intAttribute(src, "x", element.x);
    element.y = intAttribute(src, "y", element.y);
    bool ok = false;
    const double opacity = src.attribute("opacity").toDouble(&ok);
    if (ok && qIsFinite(opacity))
        element.opacity = opacity;
    const QString visibility = src.attribute("visibility");
    if (visibility == QLatin1String("visible"))
        element.visible = true;
    else if (visibility == QLatin1String("hidden"))
        element.visible = false;
    // Only the exact word "true" sets this; "1", "True" or no attribute gives false.
    element.locked = src.attribute("edit-locked") == QLatin1String("true");
    element.blendMode = XmlExportHelpers::stringToBlendMode(src.attribute("composite-op"));
    element.selected = src.attribute("selected") == QLatin1String("true");
}

// The end of the path decides the class, not the content. Null tells parseStackContent to leave
// the layer out, so one foreign layer does not stop the load.
std::shared_ptr<OraLayer> parseLayer(const QDomElement& src)
{
    const QString path = src.attribute("src");
    std::shared_ptr<OraLayer> layer;
    // The comparison is case-sensitive: "data/a.png" becomes a PNG layer, while "data/a.PNG"
    // counts as unknown.
    if (path.endsWith(QLatin1String("svg"))) {
        layer = std::make_shared<OraLayerSVG>();
    } else if (path.endsWith(QLatin1String("png"))) {
        layer = std::make_shared<OraLayerPNGQ>();
    } else {
        qDebug() << "Skipped a layer of unknown kind:" << path;
        return nullptr;
    }
    layer->src = path;
    parseOraElementAttributes(*layer, src);
    return layer;
}

std::shared_ptr<OraText> parseText(const QDomElement& src)
{
    const auto text = std::make_shared<OraText>();
    parseOraElementAttributes(*text, src);
    // Collects the text of nested tags too: "Hello <b>World</b>" gives "Hello World".
    text->text = src.text();
    return text;
}

// Declared ahead because parseStack and parseStackContent call each other.
void parseStackContent(OraStackQ& stack, const QDomElement& src);

std::shared_ptr<OraStackQ> parseStack(const QDomElement& src)
{
    const auto stack = std::make_shared<OraStackQ>();
    parseOraElementAttributes(*stack, src);
    parseStackContent(*stack, src);
    return stack;
}

// Recursion stays within the nesting limit the text was scanned against.
void parseStackContent(OraStackQ& stack, const QDomElement& src)
{
    // Stepping from element to element passes over comments and whitespace between the tags.
    for (QDomElement child = src.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        std::shared_ptr<OraElement> element;
        // Unlike a layer of unknown kind, an unknown tag fails the whole text.
        if (tag == QLatin1String("stack"))
            element = parseStack(child);
        else if (tag == QLatin1String("layer"))
            element = parseLayer(child);
        else if (tag == QLatin1String("text"))
            element = parseText(child);
        else
            RuntimeThrow("Unrecognized type " + tag);
        // The list must not hold null, because later walks dereference each child without a test.
        if (element)
            stack.children << element;
    }
}

// Throws naming what when the header declares a size past the limits; an invalid size
// when the header does not read.
QSize checkedSize(QImageReader& reader, const QString& what)
{
    // QImageReader gets the size from the header without decoding pixels, so an oversized picture
    // is refused before memory is taken for it.
    const QSize size = reader.size();
    if (size.isValid())
        ImageLimits::check(size, what);
    return size;
}

// Null when the data does not decode.
QImage decodePng(const QByteArray& data, const QString& what, const Decoding decoding)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (checkedSize(reader, what).isValid())
        image = reader.read();
    // A failed decode is logged and handed on as null instead of thrown, and the users decide: the
    // box importer throws for such a layer, the merged loader falls back to drawing the layers.
    if (image.isNull())
        qDebug() << "Could not decode" << what << reader.errorString();
    else if (decoding == Decoding::premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// The PNG layers' files, each entry read once however many layers name it, their sizes
// checked one by one and all together before any of them is decoded.
class PendingPngs
{
public:
    // No layered image holds this much compressed pixel data.
    static constexpr qint64 sMaxBytes = qint64(1) << 30;
    // Room beside the pixels for a colour profile and notes.
    static constexpr qint64 sSpareBytes = qint64(4) << 20;

    // Keeps the layer's address, so the layer must stay alive until decode has run. A src met
    // before only gains another layer and is not counted again: ten layers on one file cost as
    // much as one.
    void add(OraLayerPNGQ& layer, ZipFileLoader& loader)
    {
        for (auto& pending : mPending) {
            if (pending.src == layer.src) {
                pending.layers << &layer;
                return;
            }
        }
        const QString what = ImportORA::describeLayer(layer);
        QByteArray data;
        loader.process(layer.src, [&](QIODevice* src) {
            const qint64 declared = src->size();
            // Charged by the declared size before anything is read, so an entry that breaks the
            // total is not loaded.
            spendBytes(declared, what);
            // the header alone tells the pixels, before the rest is inflated
            data = src->read(qMin(declared, qint64(65536)));
            // The reader sees only this first part, at most 64 KiB; a PNG states its width and
            // height in its first chunk.
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            const QSize size = checkedSize(reader, what);
            if (size.isValid()) {
                checkBytesFit(declared, size, what);
                spendPixels(size, what);
            }
            // Continues where the first read stopped: of 100000 bytes, 65536 are already in data
            // and 34464 are appended.
            data += src->readAll();
        });
        mPending << Pending{layer.src, {&layer}, data};
    }

    // Meant to run once, after the last add. Each entry's bytes are dropped on the way, so a
    // second call would find no data and replace the images with null ones.
    void decode(const Decoding decoding)
    {
        for (auto& pending : mPending) {
            const QImage image = decodePng(
                pending.data, ImportORA::describeLayer(*pending.layers.first()), decoding);
            // QImage shares its pixels between copies, so layers on the same entry do not multiply
            // the memory.
            for (OraLayerPNGQ* const layer : pending.layers)
                layer->image = image;
            // Frees the compressed bytes as soon as their picture exists, so they do not pile up
            // beside the decoded pixels.
            pending.data.clear();
        }
    }

private:
    // A PNG stores at most 8 bytes a pixel and one a row, deflated at worst a little larger;
    // an entry far past that holds something other than its pixels.
    static void checkBytesFit(const qint64 bytes, const QSize& size, const QString& what)
    {
        // For 100 x 100 pixels raw is 100 * (1 + 800) = 80100, so the entry may hold 160200 +
        // 4194304 = 4354504 bytes. The casts keep the product out of int range trouble.
        const qint64 raw = qint64(size.height()) * (1 + qint64(size.width()) * 8);
        if (bytes > 2 * raw + sSpareBytes) {
            RuntimeThrow(what + " holds " + QString::number(bytes) + " bytes, far more than its " +
                         QString::number(size.width()) + " x " + QString::number(size.height()) +
                         " pixels need");
        }
    }

    void spendBytes(const qint64 bytes, const QString& what)
    {
        mBytes += bytes;
        // The limit itself still passes: 1073741824 bytes in all are accepted, one more throws.
        if (mBytes > sMaxBytes) {
            RuntimeThrow(what + " of " + QString::number(bytes) +
                         " bytes takes the layers' files past " + QString::number(sMaxBytes) +
                         " bytes in all");
        }
    }

    void spendPixels(const QSize& size, const QString& what)
    {
        // Widened before multiplying: 50000 x 50000 is 2500000000, more than a 32-bit int holds.
        mPixels += qint64(size.width()) * size.height();
        if (mPixels > ImageLimits::sMaxPixels) {
            RuntimeThrow(what + " of " + QString::number(size.width()) + " x " +
                         QString::number(size.height()) + " pixels takes the layers past " +
                         QString::number(ImageLimits::sMaxPixels) + " pixels in all");
        }
    }

    // One archive entry and the layers waiting for it. The list of layers is never empty, since
    // add creates it with one, and decode relies on that when it takes the first for its messages.
    struct Pending
    {
        QString src;
        // Not owned; the tree's shared pointers keep these layers alive.
        QList<OraLayerPNGQ*> layers;
        QByteArray data;
    };
    QList<Pending> mPending;
    // Running totals over distinct entries, compared with their limits after each addition.
    qint64 mPixels = 0;
    qint64 mBytes = 0;
};

// The layer's file read and its size counted; decoded once every layer is counted.
void loadLayerSourcePNG(OraLayerPNGQ& layer, ZipFileLoader& loader, PendingPngs& pngs)
{
    pngs.add(layer, loader);
}

void loadLayerSourceSVG(OraLayerSVG& layer, ZipFileLoader& loader)
{
    // refused from the entry's declared size, before any of it is inflated
    loader.process(
        layer.src, [&layer](QIODevice* src) { layer.document = XmlLimits::readAll(src); },
        ZipFileLoader::sMaxXmlEntrySize);
}

// Goes through nested stacks in file order. SVG documents are filled in at once, while PNG layers
// get their image only when pngs is decoded.
void loadLayerSourceFiles(OraStackQ& stack, ZipFileLoader& loader, PendingPngs& pngs)
{
    for (const auto& child : stack.children) {
        switch (child->type) {
        case OraElementType::stack:
            loadLayerSourceFiles(static_cast<OraStackQ&>(*child), loader, pngs);
            break;
        case OraElementType::layerPNG:
            loadLayerSourcePNG(static_cast<OraLayerPNGQ&>(*child), loader, pngs);
            break;
        case OraElementType::layerSVG:
            loadLayerSourceSVG(static_cast<OraLayerSVG&>(*child), loader);
            break;
        case OraElementType::text:
        case OraElementType::image:
            break;
        }
    }
}

std::shared_ptr<OraImageQ> readOraFile(const QString& path, const Decoding decoding)
{
    ZipFileLoader loader;
    loader.setZipPath(path);
    std::shared_ptr<OraImageQ> image;
    loader.process("stack.xml",
                   [&image](QIODevice* src) { image = ImportORA::parseStackXml(src); });
    if (image) {
        // Lives only inside this block, so it is gone before the image whose layers it points to.
        PendingPngs pngs;
        loadLayerSourceFiles(*image, loader, pngs);
        // Must follow the complete walk, nested stacks included, because only then has every PNG
        // been counted.
        pngs.decode(decoding);
    }
    return image;
}

} // namespace

QString ImportORA::describeLayer(const OraLayer& layer)
{
    return "Layer \"" + layer.name + "\" (" + layer.src + ")";
}

std::shared_ptr<OraImageQ> ImportORA::parseStackXml(QIODevice* const src)
{
    QDomDocument doc;
    const QDomElement root = readRoot(src, doc);
    const auto image = std::make_shared<OraImageQ>();
    // a missing or unusable side stays 0, so that every later user fails clearly
    image->width = qMax(0, intAttribute(root, "w", 0));
    image->height = qMax(0, intAttribute(root, "h", 0));
    const QSize size(image->width, image->height);
    // An empty canvas is let through unless one side is past the limit: 0 x 0 and 0 x 600 skip the
    // check, while 0 with a side above sMaxSide is still checked.
    if (!size.isEmpty() || image->width > ImageLimits::sMaxSide ||
        image->height > ImageLimits::sMaxSide) {
        ImageLimits::check(size, "The canvas");
    }
    // The image is itself a stack, so the root's children go straight into it.
    parseStackContent(*image, root);
    return image;
}

// Scans and parses the whole text although only the root is used. With -1 a missing side makes the
// QSize invalid, which keeps it apart from a canvas that states 0.
QSize ImportORA::parseOraSize(QIODevice* const src)
{
    QDomDocument doc;
    const QDomElement root = readRoot(src, doc);
    return QSize(intAttribute(root, "w", -1), intAttribute(root, "h", -1));
}

std::shared_ptr<OraImageQ> ImportORA::readOraFileQImage(const QString& path)
{
    return readOraFile(path, Decoding::asStored);
}

std::shared_ptr<OraImageQ> ImportORA::readOraFileSkImage(const QString& path)
{
    return readOraFile(path, Decoding::premultiplied);
}

QImage ImportORA::loadContainedMerged(const QString& path)
{
    ZipFileLoader loader;
    loader.setZipPath(path);
    QImage merged;
    loader.process("mergedimage.png", [&merged](QIODevice* src) {
        // Data that does not decode leaves merged null, but a header that declares too large a
        // size throws.
        merged = decodePng(src->readAll(), "The merged image", Decoding::premultiplied);
    });
    return merged;
}
