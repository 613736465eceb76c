/*
 * Feeds hand-made and damaged archives to ImportORA and checks the model it builds or the chain of
 * messages it fails with. The helpers write archives that CreatorOra would not produce, such as
 * ones with unknown elements, missing files or PNG headers without pixels, while a few tests let
 * CreatorOra write a regular one first. Both readers are covered: readOraFileQImage keeps pictures
 * as stored, readOraFileSkImage gives them premultiplied, and on bad input the two must fail
 * alike. A failure is read from its outermost message inwards.
 */
#include "Ora/creatorora.h"
#include "Ora/importora.h"
#include "XML/xmllimits.h"
#include "imagelimits.h"
#include "zipfileloader.h"
#include "zipfilesaver.h"

#include "core/Ora/orasample.h"
#include "core/ziptestutils.h"
#include "support/regressioninputs.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

using namespace orasample;

namespace {

using Entries = std::map<QString, QByteArray>;

// An archive holding the given stack text (none when null) and further entries.
void writeArchive(const QString& path, const QByteArray& stackXml, const Entries& entries = {})
{
    // A null stack text leaves stack.xml out, while an empty one that is not null would still
    // write the entry. The further entries follow in name order, as the map sorts them.
    ZipFileSaver saver;
    saver.setZipPath(path);
    if (!stackXml.isNull())
        saver.process(
            "stack.xml", [&](QIODevice* dst) { dst->write(stackXml); }, true);
    for (const auto& entry : entries)
        saver.process(
            entry.first, [&](QIODevice* dst) { dst->write(entry.second); }, true);
    // Closed before returning, so that callers can read or patch the finished file at once.
    saver.close();
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: start from all ones, shift right, fold
// in the reflected polynomial, invert at the end.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        // Without the cast a char above 0x7f could be sign-extended and would disturb the upper 24
        // bits as well.
        crc ^= quint8(byte);
        // Subtracting the lowest bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is folded in just when the bit shifted out was 1.
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk is the length, the type, the data and the checksum, with both numbers big-endian. The
// length counts the data alone, but the checksum covers the type as well. An empty chunk such as
// IEND thus has length 0 and still a checksum of its four type letters.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return length + type + data + crc;
}

// A PNG whose header declares the size, with no pixels behind it.
QByteArray pngHeaderOnly(const QSize& size)
{
    // The 13 bytes are width, height, bit depth, colour type, compression, filter and interlace.
    // The last three stay at the zeros the array is filled with.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits a channel
    header[9] = 6; // RGBA
    // The explicit length 8 fixes the size of the signature. The IDAT chunk is present but empty,
    // so the file stays tiny whatever size it declares.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray()) + pngChunk("IEND", QByteArray());
}

QByteArray encodedPng(const QSize& size)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    filled(size, Qt::red).save(&buffer, "PNG");
    return data;
}

// Wraps the content in an image root. The second argument replaces the whole attribute text, so a
// test can leave out a side or give it a bad value.
QByteArray stackWith(const QByteArray& content, const QByteArray& size = "w=\"4\" h=\"4\"")
{
    return "<image " + size + ">" + content + "</image>";
}

class ImportOraTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    const QString path = dir.filePath("image.ora");
};

} // namespace

// Each case writes one bad archive and lists the full chain of messages, from the outermost to the
// cause. The comparison is exact, so an added, missing or reworded level fails the test.
TEST_F(ImportOraTest, UnreadableArchivesFailWithTheirWholeChain)
{
    const QString scanLimit = QString::number(XmlLimits::sMaxDepth);
    const QString pixelLimit = " pixels; at most " + QString::number(ImageLimits::sMaxSide) +
                               " pixels a side and " + QString::number(ImageLimits::sMaxPixels) +
                               " pixels in all can be read";
    // Opening and closing tags balance, so the depth of 300000 is the one thing wrong with this
    // text.
    const QByteArray deepStack =
        stackWith(QByteArray("<stack>").repeated(300000) + QByteArray("</stack>").repeated(300000));
    const QByteArray layer = "<layer name=\"a\" src=\"data/a.png\"/>";
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> make;
        QStringList chain; // %1 stands for the archive's path
    };
    const Case cases[] = {
        {"not a zip",
         [](const QString& p) { ziptest::writeFileBytes(p, "<image w=\"1\" h=\"1\"/>"); },
         {"Could not open %1"}},
        {"truncated",
         [&](const QString& p) {
             OraImageQ image;
             image.width = image.height = 2;
             CreatorOra::save(p, image, true);
             // A zip's directory sits at its end. Cutting the file in half removes it, so already
             // the opening fails and no entry is reached.
             const QByteArray all = ziptest::fileBytes(p);
             ziptest::writeFileBytes(p, all.left(all.size() / 2));
         },
         {"Could not open %1"}},
        {"bad checksum in a layer",
         [&](const QString& p) {
             writeArchive(p, stackWith(layer), {{"data/a.png", encodedPng({4, 4})}});
             QByteArray all = ziptest::fileBytes(p);
             for (const auto& entry : ziptest::localEntries(all)) {
                 if (entry.name == "data/a.png") {
                     // Steps back from the content over the name and the 30 fixed bytes to the
                     // start of the local header, where the checksum stands at offset 14. This
                     // relies on the entry having no extra field.
                     const int local = entry.dataOffset - 30 - entry.name.size();
                     ziptest::writeLE32(all, local + 14, entry.crc ^ 1u);
                 }
             }
             // The central directory keeps a second copy of the checksum, at offset 16 of its
             // record. Both get the same flipped bit, so the headers agree with each other and the
             // mismatch is with the data.
             const int central = ziptest::centralRecord(all, "data/a.png");
             ziptest::writeLE32(all, central + 16, ziptest::readLE(all, central + 16, 4) ^ 1u);
             ziptest::writeFileBytes(p, all);
         },
         {"Could not parse data/a.png from %1", "Damaged entry (zip error -105)"}},
        {"no stack",
         [](const QString& p) {
             writeArchive(p, QByteArray(), {{"mimetype", "x"}});
         },
         {"No stack.xml found in %1"}},
        {"layer file missing",
         [&](const QString& p) { writeArchive(p, stackWith(layer)); },
         {"No data/a.png found in %1"}},
        {"not XML",
         [](const QString& p) { writeArchive(p, "<image w='1'"); },
         {"Could not parse stack.xml from %1", "Could not parse content",
          "Not well-formed XML at line 1, column 12: Premature end of document."}},
        {"no image root",
         [](const QString& p) { writeArchive(p, "<stack/>"); },
         {"Could not parse stack.xml from %1", "Missing root (image) element"}},
        {"filter in a stack",
         [](const QString& p) { writeArchive(p, stackWith("<stack><filter/></stack>")); },
         {"Could not parse stack.xml from %1", "Unrecognized type filter"}},
        {"huge canvas",
         [](const QString& p) { writeArchive(p, stackWith("", "w=\"30000\" h=\"100\"")); },
         {"Could not parse stack.xml from %1", "The canvas is 30000 x 100" + pixelLimit}},
        {"huge side with the other missing",
         [](const QString& p) { writeArchive(p, stackWith("", "h=\"20000\"")); },
         {"Could not parse stack.xml from %1", "The canvas is 0 x 20000" + pixelLimit}},
        {"layer declaring 30000 x 30000",
         [&](const QString& p) {
             // The file holds no pixels, so the expected message has to come from the size in the
             // header and not from a failed decoding.
             writeArchive(p, stackWith(layer), {{"data/a.png", pngHeaderOnly({30000, 30000})}});
         },
         {"Could not parse data/a.png from %1",
          "Layer \"a\" (data/a.png) is 30000 x 30000" + pixelLimit}},
        {"layers past the limit together",
         [&](const QString& p) {
             // One picture of 16384 x 16384 has 268435456 pixels. Four of them make 1073741824 and
             // are still accepted; the fifth, data/4.png, takes the sum over the limit and is the
             // one named.
             QByteArray layers;
             Entries files;
             for (int i = 0; i < 5; i++) {
                 const QByteArray src = "data/" + QByteArray::number(i) + ".png";
                 layers += "<layer name=\"" + QByteArray::number(i) + "\" src=\"" + src + "\"/>";
                 files[src] = pngHeaderOnly({16384, 16384});
             }
             writeArchive(p, stackWith(layers), files);
         },
         {"Could not parse data/4.png from %1",
          "Layer \"4\" (data/4.png) of 16384 x 16384 pixels takes the layers past " +
              QString::number(ImageLimits::sMaxPixels) + " pixels in all"}},
        {"PNG entry far larger than its pixels",
         [&](const QString& p) {
             // A valid 1 x 1 picture followed by 5 MiB of zeros. The expected byte count is worked
             // out from the encoder's output, whose length is not fixed here.
             writeArchive(p, stackWith(layer),
                          {{"data/a.png", encodedPng({1, 1}) + QByteArray(5 << 20, '\0')}});
         },
         {"Could not parse data/a.png from %1",
          "Layer \"a\" (data/a.png) holds " +
              QString::number(encodedPng({1, 1}).size() + (5 << 20)) +
              " bytes, far more than its 1 x 1 pixels need"}},
        {"SVG layer past the XML limit",
         [&](const QString& p) {
             // The two tags take 5 and 6 bytes, hence the 11 bytes above the limit in the expected
             // message.
             const QByteArray svg =
                 "<svg>" + QByteArray(int(ZipFileLoader::sMaxXmlEntrySize), ' ') + "</svg>";
             writeArchive(p, stackWith("<layer name=\"v\" src=\"data/v.svg\"/>"),
                          {{"data/v.svg", svg}});
         },
         {"Could not open data/v.svg from %1",
          "Entry of " + QString::number(ZipFileLoader::sMaxXmlEntrySize + 11) +
              " bytes exceeds the limit of " + QString::number(ZipFileLoader::sMaxXmlEntrySize) +
              " bytes"}},
        {"300000 nested stacks",
         [&](const QString& p) { writeArchive(p, deepStack); },
         {"Could not parse stack.xml from %1", "Could not parse content",
          "The XML nests deeper than the limit of " + scanLimit + " levels (line 1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes over the archive of the case before, as all cases share the fixture's path.
        c.make(path);
        QStringList expected;
        // Texts without the placeholder skip arg(), which would warn about a missing argument.
        for (const QString& text : c.chain)
            expected << (text.contains("%1") ? text.arg(path) : text);
        // Joined into one string, so a mismatch prints the whole chain at once instead of a single
        // level.
        const std::string chain = expected.join("\n").toStdString();
        EXPECT_EQ(
            ziptest::chainOf([&] { ImportORA::readOraFileQImage(path); }).join("\n").toStdString(),
            chain);
        EXPECT_EQ(
            ziptest::chainOf([&] { ImportORA::readOraFileSkImage(path); }).join("\n").toStdString(),
            chain);
    }
}

// Twenty layers naming one entry of a 1 x 1 picture and 50 MiB of zeros: refused
// from the first layer's header, not inflated once for each layer.
TEST_F(ImportOraTest, SharedOversizedEntryIsRefusedOnce)
{
    const QString input = kelotest::regressionInput("ora-png-shared-20x50MiB.ora");
    QElapsedTimer timer;
    timer.start();
    const QStringList chain = ziptest::chainOf([&] { ImportORA::readOraFileSkImage(input); });
    // A generous bound on time: inflating 50 MiB for each of twenty layers would mean going
    // through 1000 MiB.
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(chain.count(), 2) << chain.join("\n").toStdString();
    EXPECT_EQ(chain.at(0), "Could not parse data/a.png from " + input);
    // The 50 MiB of zeros are 52428800 bytes, and the remaining 68 are the small picture. The
    // first layer, l0, is named, so reading stopped there.
    EXPECT_TRUE(chain.at(1).startsWith("Layer \"l0\" (data/a.png) holds 52428868 bytes"))
        << chain.at(1).toStdString();
}

// Layers naming one entry each get its picture, read and decoded once.
TEST_F(ImportOraTest, LayersSharingAnEntryEachGetItsPicture)
{
    // The shared entry is used at the top level and again inside a stack, so sharing has to work
    // across nesting. The layer with another entry shows that its picture is not mixed up with the
    // shared one.
    writeArchive(path,
                 stackWith("<layer name=\"a\" src=\"data/a.png\"/><stack>"
                           "<layer name=\"b\" src=\"data/a.png\"/></stack>"
                           "<layer name=\"c\" src=\"data/c.png\"/>"),
                 {{"data/a.png", encodedPng({3, 2})}, {"data/c.png", encodedPng({1, 1})}});
    const auto image = ImportORA::readOraFileQImage(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->children.count(), 3);
    const QImage a = static_cast<const OraLayerPNGQ&>(*image->children.at(0)).image;
    const auto& stack = static_cast<const OraStackQ&>(*image->children.at(1));
    const QImage b = static_cast<const OraLayerPNGQ&>(*stack.children.at(0)).image;
    const QImage c = static_cast<const OraLayerPNGQ&>(*image->children.at(2)).image;
    EXPECT_EQ(a.size(), QSize(3, 2));
    // The far corner of the 3 x 2 picture, so a partly decoded image would be noticed.
    EXPECT_EQ(a.pixelColor(2, 1), QColor(Qt::red));
    EXPECT_EQ(a, b);
    EXPECT_EQ(c.size(), QSize(1, 1));
}

TEST_F(ImportOraTest, AttributesReadCaseSensitivelyAndKeepDefaultsOtherwise)
{
    // The text mixes valid values with near misses. Neither layer file with the extension .PNG or
    // .jpg is in the archive: a layer of a kind the reader does not know is dropped before its
    // file is looked for, or this would fail with a missing entry.
    const QByteArray xml = stackWith(
        "<!-- a comment --> some text\n"
        "<text name=\"caps\" visibility=\"Hidden\" edit-locked=\"TRUE\" selected=\"true\"/>"
        "<text name=\"odd\" opacity=\"abc\" x=\"12.5\" y=\"-7\" composite-op=\"svg:multiply\"/>"
        "<text opacity=\"nan\" composite-op=\"svg:Multiply\" visibility=\"hidden\">a<b>c</b></text>"
        "<layer name=\"upper\" src=\"data/a.PNG\"/>"
        "<layer name=\"other\" src=\"data/a.jpg\"/>"
        "<stack name=\"\"><layer src=\"data/v.svg\"/></stack>",
        "h=\"x\"");
    writeArchive(path, xml, {{"data/v.svg", "<svg/>"}});
    const auto image = ImportORA::readOraFileQImage(path);
    ASSERT_TRUE(image);
    // The width is absent and the height is not a number; both become 0 here, unlike in
    // parseOraSize, which reports -1.
    EXPECT_EQ(image->width, 0);
    EXPECT_EQ(image->height, 0);
    // the layers of unknown kind are left out
    ASSERT_EQ(image->children.count(), 4);
    const OraElement& caps = *image->children.at(0);
    // "Hidden" is not "hidden" and "TRUE" is not "true", so the defaults stay. The lower-case
    // selected="true" on the same element does count.
    EXPECT_TRUE(caps.visible);
    EXPECT_FALSE(caps.locked);
    EXPECT_TRUE(caps.selected);
    const OraElement& odd = *image->children.at(1);
    EXPECT_EQ(odd.opacity, 1.0);
    // A fraction is not cut down to 12; the whole value is rejected and the default 0 kept. The
    // valid y beside it is still read.
    EXPECT_EQ(odd.x, 0);
    EXPECT_EQ(odd.y, -7);
    EXPECT_EQ(odd.blendMode, kBlendMode::kMultiply);
    const auto& unnamed = static_cast<const OraText&>(*image->children.at(2));
    EXPECT_EQ(unnamed.name, "Text");
    // Text directly inside the element is joined, "a" and "c", while the nested element is skipped
    // along with its content.
    EXPECT_EQ(unnamed.text, "ac");
    // Opacity "nan" does parse as a number in Qt, so it takes a check of its own to end up at the
    // default.
    EXPECT_EQ(unnamed.opacity, 1.0);
    EXPECT_EQ(unnamed.blendMode, kBlendMode::kSrcOver);
    EXPECT_FALSE(unnamed.visible);
    const auto& stack = static_cast<const OraStackQ&>(*image->children.at(3));
    // An empty name is treated like a missing one and gets the default.
    EXPECT_EQ(stack.name, "Layer");
    ASSERT_EQ(stack.children.count(), 1);
    EXPECT_EQ(static_cast<const OraLayerSVG&>(*stack.children.at(0)).document, "<svg/>");
}

TEST_F(ImportOraTest, LayersDecodeAsStoredOrPremultiplied)
{
    QImage half(3, 2, QImage::Format_ARGB32);
    // A half-transparent colour, because for opaque pixels the stored and the premultiplied form
    // hold the same values.
    half.fill(QColor(255, 0, 0, 128));
    OraImageQ image;
    image.width = 3;
    image.height = 2;
    image.children = {png("half", "data/half.png", half)};
    CreatorOra::save(path, image, true);

    const auto stored = ImportORA::readOraFileQImage(path);
    const auto premultiplied = ImportORA::readOraFileSkImage(path);
    ASSERT_TRUE(stored && premultiplied);
    const QImage a = static_cast<const OraLayerPNGQ&>(*stored->children.at(0)).image;
    const QImage b = static_cast<const OraLayerPNGQ&>(*premultiplied->children.at(0)).image;
    EXPECT_EQ(a.format(), QImage::Format_ARGB32);
    EXPECT_EQ(b.format(), QImage::Format_ARGB32_Premultiplied);
    // pixelColor undoes the premultiplication, so the two formats have to give one colour.
    EXPECT_EQ(a.pixelColor(1, 1), b.pixelColor(1, 1));
    EXPECT_EQ(ImportORA::loadContainedMerged(path).pixelColor(2, 1), QColor(255, 0, 0, 128));

    // a layer file that does not decode leaves a null image and no error
    writeArchive(path, stackWith("<layer src=\"data/a.png\"/>"), {{"data/a.png", "not a png"}});
    const auto broken = ImportORA::readOraFileQImage(path);
    // The reader tolerates such a layer and hands on the null image; turning it into an error is
    // left to whoever uses the model.
    ASSERT_TRUE(broken);
    EXPECT_TRUE(static_cast<const OraLayerPNGQ&>(*broken->children.at(0)).image.isNull());
    // The archive just written by hand has no merged picture, and this call reports that instead
    // of returning a null image.
    EXPECT_EQ(ziptest::chainOf([&] { ImportORA::loadContainedMerged(path); }),
              QStringList({"No mergedimage.png found in " + path}));
}

TEST_F(ImportOraTest, SizeAloneReadsMinusOneForWhatIsMissing)
{
    struct Case
    {
        QByteArray xml;
        QSize size;
    };
    for (const Case& c :
         {Case{"<image w=\"640\" h=\"480\"/>", {640, 480}}, Case{"<image h=\"480\"/>", {-1, 480}},
          Case{"<image w=\"1.5\" h=\"\"/>", {-1, -1}}}) {
        // parseOraSize takes an open device with the stack text itself, so no archive is needed.
        QBuffer buffer;
        buffer.setData(c.xml);
        buffer.open(QIODevice::ReadOnly);
        // A fraction and an empty value count as missing, and a missing side does not spoil the
        // other one: h="480" alone gives -1 x 480.
        EXPECT_EQ(ImportORA::parseOraSize(&buffer), c.size) << c.xml.toStdString();
    }
}
