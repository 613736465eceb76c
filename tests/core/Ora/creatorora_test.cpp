/*
 * Saves small image models with CreatorOra and checks what lands on disk from several sides: read
 * back through ImportORA, as raw entries of the zip archive, as the text of stack.xml, and through
 * the external unzip program. The models come from sampleImage or are built inside a test, and
 * most tests save to the fixture's temporary path and reopen that file. A second save to the same
 * path replaces the first, so bytes or entries of an earlier save have to be taken before the next
 * one. The merged picture is also checked directly in memory, without an archive.
 */
#include "Ora/creatorora.h"
#include "Ora/importora.h"
#include "XML/xmlexporthelpers.h"
#include "zipfileloader.h"

#include "core/Ora/orasample.h"
#include "core/ziptestutils.h"

#include <QBuffer>
#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orasample;

namespace {

// Compares the fields common to all kinds of element. The checks are non-fatal, so one run lists
// each differing field, and the trace adds the element's name to the failure. Opacity is compared
// exactly, which holds the writer to a decimal text that reads back as the same double.
void expectSameElement(const OraElement& a, const OraElement& b)
{
    SCOPED_TRACE(a.name.toStdString());
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.selected, b.selected);
    EXPECT_EQ(a.blendMode, b.blendMode);
}

// Walks both trees in step and compares what a kind adds to the common fields. Children are
// matched by index, so a changed order counts as a difference.
void expectSameStack(const OraStackQ& a, const OraStackQ& b)
{
    expectSameElement(a, b);
    // Fatal, because the loop below indexes both lists with one counter and would run past the end
    // of a shorter b.
    ASSERT_EQ(a.children.count(), b.children.count()) << a.name.toStdString();
    for (int i = 0; i < a.children.count(); i++) {
        const OraElement& ca = *a.children.at(i);
        const OraElement& cb = *b.children.at(i);
        expectSameElement(ca, cb);
        switch (ca.type) {
        case OraElementType::stack:
            // The recursion compares the nested stack's own fields once more, which is redundant
            // but harmless, and then its children.
            expectSameStack(static_cast<const OraStackQ&>(ca), static_cast<const OraStackQ&>(cb));
            break;
        case OraElementType::layerPNG: {
            const auto& la = static_cast<const OraLayerPNGQ&>(ca);
            const auto& lb = static_cast<const OraLayerPNGQ&>(cb);
            EXPECT_EQ(la.src, lb.src);
            // QImage equality takes the pixel format into account, and a PNG may load in another
            // format than the one it was painted in. Converting both sides leaves just the pixels
            // to compare.
            EXPECT_EQ(la.image.convertToFormat(QImage::Format_ARGB32),
                      lb.image.convertToFormat(QImage::Format_ARGB32));
            break;
        }
        case OraElementType::layerSVG:
            EXPECT_EQ(static_cast<const OraLayerSVG&>(ca).src,
                      static_cast<const OraLayerSVG&>(cb).src);
            EXPECT_EQ(static_cast<const OraLayerSVG&>(ca).document,
                      static_cast<const OraLayerSVG&>(cb).document);
            break;
        case OraElementType::text:
            EXPECT_EQ(static_cast<const OraText&>(ca).text, static_cast<const OraText&>(cb).text);
            break;
        case OraElementType::image:
            break;
        }
    }
}

// Every kind of entry, nested stacks, and the attributes that take other than their
// defaults.
OraImageQ sampleImage()
{
    OraImageQ image;
    image.width = 40;
    image.height = 30;
    const auto note = std::make_shared<OraText>();
    note->name = "note";
    // Angle brackets, an ampersand and quotes have to be escaped in stack.xml, so this text comes
    // back intact only if writer and reader agree on the escaping.
    note->text = "a <b> & \"c\"";
    // One third has no finite decimal form, so a writer that rounds to a few digits shows up as a
    // changed opacity.
    note->opacity = 1. / 3;
    note->locked = true;
    note->selected = true;
    const auto vector = std::make_shared<OraLayerSVG>();
    vector->name = "vector";
    vector->src = "data/vector.svg";
    vector->document = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    const auto inner = png("inner", "data/inner.png", filled({8, 8}, Qt::red), {2, 3});
    const auto group = stack("group", {inner, vector});
    group->opacity = 0.5;
    group->visible = false;
    group->blendMode = kBlendMode::kMultiply;
    group->x = 3;
    // A stack within a stack, with a picture at the bottom, so that nesting deeper than one level
    // is written and read too.
    const auto deep =
        stack("deep", {stack("deeper", {png("leaf", "data/leaf.png", filled({2, 2}, Qt::blue))})});
    image.children = {note, group, deep,
                      png("bottom", "data/bottom.png", filled({40, 30}, Qt::white))};
    return image;
}

// The names in the order of the local headers, that is, the order in which the entries lie in the
// file.
QStringList entryNames(const QByteArray& archive)
{
    QStringList names;
    for (const auto& entry : ziptest::localEntries(archive))
        names << entry.name;
    return names;
}

// Decodes one picture out of the archive. Data that is no picture leaves the result null, which
// then fails the size or pixel check of the caller.
QImage entryImage(const QString& path, const QString& entry)
{
    ZipFileLoader loader;
    loader.setZipPath(path);
    QImage image;
    loader.process(entry, [&image](QIODevice* src) { image.loadFromData(src->readAll()); });
    return image;
}

// GoogleTest builds a new fixture for each test, so no archive carries over from one to the next.
// The directory has to be declared before the path, which is initialized from it.
class CreatorOraTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    const QString path = dir.filePath("image.ora");
};

} // namespace

TEST_F(CreatorOraTest, WrittenImageReadsBackAsTheSameModel)
{
    const OraImageQ image = sampleImage();
    // through a path and through an open device alike
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice);
        if (onDevice) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            CreatorOra::save(&buffer, image, true);
            // The device variant ends up in the same file as the path variant, so one reader and
            // one set of checks serve both passes.
            ASSERT_TRUE(ziptest::writeFileBytes(path, buffer.data()));
        } else {
            CreatorOra::save(path, image, true);
        }
        const auto read = ImportORA::readOraFileQImage(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->width, 40);
        EXPECT_EQ(read->height, 30);
        expectSameStack(image, *read);
    }
}

TEST_F(CreatorOraTest, OpacitiesAndCompositeOpsAreWrittenAsTheFormatNamesThem)
{
    OraImageQ image;
    image.width = image.height = 1;
    // One text element for each blend mode code from 0 to the last. The position in the list
    // equals the code, and that is how the loops below match elements, attributes and modes.
    for (int code = 0; code <= int(kBlendMode::kLastMode); code++) {
        const auto entry = std::make_shared<OraText>();
        entry->blendMode = gBlendModeFromCode(code);
        image.children << entry;
    }
    static_cast<OraText&>(*image.children.at(0)).opacity = 0.5;
    // The expected text below has sixteen digits, enough to give the same double when it is read
    // again.
    static_cast<OraText&>(*image.children.at(1)).opacity = 1. / 3;
    CreatorOra::save(path, image, false);

    QDomDocument doc;
    ZipFileLoader loader;
    loader.setZipPath(path);
    loader.processXml("stack.xml", doc);
    const QDomNodeList texts = doc.elementsByTagName("text");
    // Fatal, since the loop further down uses one index for the XML elements and for the model's
    // children.
    ASSERT_EQ(texts.count(), image.children.count());
    EXPECT_EQ(texts.at(0).toElement().attribute("opacity"), "0.5");
    EXPECT_EQ(texts.at(1).toElement().attribute("opacity"), "0.3333333333333333");
    // the twenty modes of the format keep their names; the rest fall back to source-over
    const std::map<kBlendMode, QString> named = {
        {kBlendMode::kSrcOver, "svg:src-over"},       {kBlendMode::kMultiply, "svg:multiply"},
        {kBlendMode::kScreen, "svg:screen"},          {kBlendMode::kOverlay, "svg:overlay"},
        {kBlendMode::kDarken, "svg:darken"},          {kBlendMode::kLighten, "svg:lighten"},
        {kBlendMode::kColorDodge, "svg:color-dodge"}, {kBlendMode::kColorBurn, "svg:color-burn"},
        {kBlendMode::kHardLight, "svg:hard-light"},   {kBlendMode::kSoftLight, "svg:soft-light"},
        {kBlendMode::kDifference, "svg:difference"},  {kBlendMode::kColor, "svg:color"},
        {kBlendMode::kLuminosity, "svg:luminosity"},  {kBlendMode::kHue, "svg:hue"},
        {kBlendMode::kSaturation, "svg:saturation"},  {kBlendMode::kPlus, "svg:plus"},
        {kBlendMode::kDstIn, "svg:dst-in"},           {kBlendMode::kDstOut, "svg:dst-out"},
        {kBlendMode::kSrcATop, "svg:src-atop"},       {kBlendMode::kDstATop, "svg:dst-atop"}};
    ASSERT_EQ(named.size(), 20u);
    const auto read = ImportORA::readOraFileQImage(path);
    ASSERT_TRUE(read);
    for (int i = 0; i < texts.count(); i++) {
        const kBlendMode mode = image.children.at(i)->blendMode;
        const auto found = named.find(mode);
        // A mode outside the map is written as svg:src-over and therefore reads back as kSrcOver:
        // for such modes the round trip loses the original on purpose.
        const QString expected = found == named.end() ? "svg:src-over" : found->second;
        SCOPED_TRACE(expected.toStdString() + " for code " + std::to_string(int(mode)));
        EXPECT_EQ(texts.at(i).toElement().attribute("composite-op"), expected);
        EXPECT_EQ(read->children.at(i)->blendMode,
                  found == named.end() ? kBlendMode::kSrcOver : mode);
    }
}

TEST_F(CreatorOraTest, ArchiveStartsWithTheStoredMimetypeAndKeepsTheEntryOrder)
{
    CreatorOra::save(path, sampleImage(), true);
    const QByteArray bytes = ziptest::fileBytes(path);
    const auto entries = ziptest::localEntries(bytes);
    ASSERT_FALSE(entries.isEmpty());
    // a local header of 30 bytes, the 8 bytes of the name, no extra field
    constexpr int mimeDataOffset = 30 + 8;
    // Method 0 means stored, 8 deflated. With the name at byte 30 and the content at byte 38, the
    // file type can be told from fixed offsets without unpacking anything.
    EXPECT_EQ(entries.first().method, 0);
    EXPECT_EQ(entries.first().dataOffset, mimeDataOffset);
    EXPECT_EQ(bytes.mid(mimeDataOffset, 16), "image/openraster");
    // Layer files follow the stack from the top down, going into a stack before moving to its next
    // sibling. The text element has no file, so the first layer entry is the picture inside the
    // group.
    const QStringList order = {
        "mimetype",      "stack.xml",       "data/inner.png",  "data/vector.svg",
        "data/leaf.png", "data/bottom.png", "mergedimage.png", "Thumbnails/thumbnail.png"};
    EXPECT_EQ(entryNames(bytes), order);
    for (int i = 1; i < entries.count(); i++)
        EXPECT_EQ(entries.at(i).method, 8) << entries.at(i).name.toStdString();

    // an independent reader checks the checksums and the central directory's order
    QProcess test;
    // The option -tq tests all entries quietly and exits with 0 when they are sound. If the
    // program is not installed, the wait fails and the message names what is needed.
    test.start("unzip", {"-tq", path});
    ASSERT_TRUE(test.waitForFinished(10000)) << "the package unzip is needed";
    EXPECT_EQ(test.exitCode(), 0) << test.readAll().toStdString();
    QProcess list;
    // The option -Z1 lists bare names, one on a line, from the central directory, whereas
    // entryNames goes by the local headers. The two orders have to agree.
    list.start("unzip", {"-Z1", path});
    ASSERT_TRUE(list.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              order);

    // without the merged image the archive ends with the layers
    CreatorOra::save(path, sampleImage(), false);
    // The first six names run from mimetype to data/bottom.png; the merged image and the thumbnail
    // are both gone.
    EXPECT_EQ(entryNames(ziptest::fileBytes(path)), order.mid(0, 6));
}

// The attributes in a fixed order, not the hash order of the process that saved: two
// saves of one image give the same bytes.
TEST_F(CreatorOraTest, StackTextWritesAttributesInNameOrder)
{
    OraImageQ image;
    image.width = 8;
    image.height = 4;
    const auto stack = std::make_shared<OraStackQ>();
    stack->children << std::make_shared<OraText>();
    image.children << stack << std::make_shared<OraText>();
    CreatorOra::save(path, image, true);
    ZipFileLoader loader;
    loader.setZipPath(path);
    QString text;
    loader.processText("stack.xml", [&text](QTextStream& src) { text = src.readAll(); });
    // A streaming reader reports attributes in the order they stand in the text. QDomDocument
    // would not do here, as its attribute map does not promise that order.
    QXmlStreamReader xml(text);
    int elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        elements++;
        QStringList names;
        for (const auto& attribute : xml.attributes())
            names << attribute.name().toString();
        QStringList sorted = names;
        sorted.sort();
        EXPECT_EQ(names, sorted) << xml.name().toString().toStdString();
    }
    // The image, the stack, the text inside it and the text beside it. The count guards against a
    // loop that saw nothing and so passed.
    EXPECT_EQ(elements, 4);
}

TEST_F(CreatorOraTest, StackTextDeclaresItsTypeAndAnEmptyImageStillWritesEverything)
{
    OraImageQ image;
    image.width = 8;
    image.height = 4;
    CreatorOra::save(path, image, true);
    ZipFileLoader loader;
    loader.setZipPath(path);
    QString text;
    loader.processText("stack.xml", [&text](QTextStream& src) { text = src.readAll(); });
    EXPECT_TRUE(text.startsWith("<!DOCTYPE stack.xml>")) << text.toStdString();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "image");
    EXPECT_EQ(root.attribute("w"), "8");
    EXPECT_EQ(root.attribute("h"), "4");
    // Just w and h, so no further attribute has crept into the root element.
    EXPECT_EQ(root.attributes().count(), 2);
    EXPECT_FALSE(root.hasChildNodes());

    // With no layers the merged image is still written at canvas size, wholly transparent.
    QImage transparent(8, 4, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    EXPECT_EQ(entryImage(path, "mergedimage.png").convertToFormat(QImage::Format_ARGB32),
              transparent);
}

TEST_F(CreatorOraTest, ThumbnailFitsTheLongerSideTo256)
{
    struct Case
    {
        QSize canvas;
        QSize thumbnail;
    };
    // The longer side becomes 256 and the other follows in proportion: 1000 x 500 is scaled by
    // 0.256 to 256 x 128. The smaller canvases show that scaling goes upwards too, 100 x 50 by
    // 2.56.
    for (const Case c : {Case{{1000, 500}, {256, 128}}, Case{{100, 50}, {256, 128}},
                         Case{{50, 100}, {128, 256}}}) {
        SCOPED_TRACE(c.canvas.width());
        OraImageQ image;
        image.width = c.canvas.width();
        image.height = c.canvas.height();
        CreatorOra::save(path, image, true);
        EXPECT_EQ(entryImage(path, "Thumbnails/thumbnail.png").size(), c.thumbnail);
        EXPECT_EQ(entryImage(path, "mergedimage.png").size(), c.canvas);
    }
}

TEST_F(CreatorOraTest, MergedImagePaintsHiddenAndOffsetLayersClippedToTheCanvas)
{
    OraImageQ image;
    image.width = 20;
    image.height = 10;
    const auto hidden = png("hidden", "data/hidden.png", filled({20, 10}, Qt::red));
    // Neither flag has an effect on the merged picture: the red below is expected at full strength
    // although the layer is hidden and nearly transparent.
    hidden->visible = false;
    hidden->opacity = 0.1;
    // a stack's own offset does not move its layers
    const auto moved =
        stack("moved", {png("offset", "data/offset.png", filled({6, 8}, Qt::green), {10, -5})});
    // Were this offset applied, the green layer would lie wholly outside the 20 pixel wide canvas.
    moved->x = 100;
    image.children = {moved, hidden};
    const QImage merged = CreatorOra::mergedImage(image);
    EXPECT_EQ(merged.format(), QImage::Format_RGBA64_Premultiplied);
    EXPECT_EQ(merged.size(), QSize(20, 10));
    struct Pixel
    {
        QPoint at;
        QColor color;
    };
    // The green picture of 6 x 8 at (10, -5) covers columns 10 to 15 and, once clipped, rows 0 to
    // 2. The points lie on both sides of those edges: (15, 2) is its last pixel, while (16, 0),
    // (12, 3) and (9, 1) already show the red beneath.
    for (const Pixel& p :
         {Pixel{{12, 1}, Qt::green}, Pixel{{15, 2}, Qt::green}, Pixel{{12, 3}, Qt::red},
          Pixel{{9, 1}, Qt::red}, Pixel{{16, 0}, Qt::red}, Pixel{{0, 9}, Qt::red}}) {
        EXPECT_EQ(merged.pixelColor(p.at), p.color) << p.at.x() << "," << p.at.y();
    }
}

TEST_F(CreatorOraTest, LayerThatCannotBeEncodedFailsTheSaveAndKeepsTheEarlierFile)
{
    CreatorOra::save(path, sampleImage(), false);
    // Taken before the failing save, to compare with what is on disk afterwards.
    const QByteArray earlier = ziptest::fileBytes(path);
    OraImageQ image = sampleImage();
    image.children << png("empty", "data/empty.png", QImage());
    const QStringList chain = ziptest::chainOf([&] { CreatorOra::save(path, image, true); });
    // The outer message comes first, then its cause. A null QImage has the size 0 x 0, which the
    // inner message reports.
    EXPECT_EQ(chain, QStringList({"Could not write data/empty.png to " + path,
                                  "Could not encode layer \"empty\" (data/empty.png) of 0 x 0 "
                                  "pixels as PNG"}));
    EXPECT_EQ(ziptest::fileBytes(path), earlier);
}
