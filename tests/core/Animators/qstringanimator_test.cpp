/*
 * Checks an animator whose keys hold text, from values over time and undo to storage and SVG
 * output. Text does not blend between keys: it holds until the next one, and the identical ranges
 * and the SVG stretches follow from that. A fixture puts the animator in a scene, which supplies
 * the current frame and the undo stack; tests close the open undo set before an edit, so that the
 * next closing tells whether that edit recorded anything. Round trips write one animator and read
 * into a fresh one, through a binary record or an archive on disk.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/qstringanimator.h"
#include "XML/xklzipfilesaver.h"
#include "core/ziptestutils.h"
#include "svgexporter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using ziptest::chainOf;

namespace {

using TextKey = KeyT<QString>;

// The animator joins the scene in SetUp, so moving the scene's frame also moves the animator's
// current value.
struct TextFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<QStringAnimator> anim = SelfRef::sCreate<QStringAnimator>("text");
    void SetUp() override { scene->ca_addChild(anim); }

    std::shared_ptr<TextKey> addKey(const QString& text, int frame)
    {
        const auto key = StdSelfRef::sCreate<TextKey>(text, frame, anim.get());
        anim->anim_appendKey(key);
        return key;
    }
    TextKey* keyAt(int frame) { return anim->anim_getKeyAtRelFrame<TextKey>(frame); }
};

// Writes one text animator into a real archive and reads the archive back.
struct TextArchive
{
    // Declared before file, whose initializer uses it. The directory is deleted with this struct,
    // so the archive can be read only while the struct lives.
    QTemporaryDir dir;
    QString file = dir.filePath("project.xkl");
    RuntimeIdToWriteId ids;
    QDomDocument doc;

    QDomElement write(const QStringAnimator& anim)
    {
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(file);
        // The prefix "0/" must match the one given to the importer in read(), as the asset paths
        // in the archive start with it.
        const auto exporter = XklExporter::sCreate<XklExporter>(doc, saver, ids, "0/", "");
        const QDomElement element = anim.prp_writePropertyXKL_impl(*exporter);
        // The archive has to be closed before read() or entries() opens the same path.
        saver->close();
        return element;
    }
    QStringList read(QStringAnimator& anim, const QDomElement& ele)
    {
        ZipFileLoader loader;
        loader.setZipPath(file);
        XklReadBoxesHandler handler;
        const XklImporter importer(handler, loader, ids, "0/");
        // The returned list is empty when reading succeeds; otherwise its last entry is the
        // specific cause.
        return chainOf([&] { anim.prp_readPropertyXKL_impl(ele, importer); });
    }
    QList<ziptest::LocalEntry> entries() const
    {
        return ziptest::localEntries(ziptest::fileBytes(file));
    }
};

} // namespace

TEST_F(TextFixture, ValuesBeforeOnAndAfterKeys)
{
    anim->setCurrentValue("plain");
    EXPECT_EQ(anim->getValueAtRelFrame(-40), "plain");
    addKey("one", 0);
    addKey("two", 10);
    // Each text holds up to the next key, and the first also answers before its own frame. Frame
    // 9.99999 is close enough to 10 to count as on that key, while 4.5 still shows the earlier
    // text.
    const struct
    {
        qreal frame;
        QString text;
    } cases[] = {
        {-5, "one"}, {0, "one"}, {4.5, "one"}, {9.99999, "two"}, {10, "two"}, {30, "two"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anim->getValueAtRelFrame(c.frame), c.text) << c.frame;

    scene->anim_setAbsFrame(12);
    EXPECT_EQ(anim->getCurrentValue(), "two");
    scene->anim_setAbsFrame(3);
    EXPECT_EQ(anim->getCurrentValue(), "one");

    // an added key copies the text shown there
    anim->anim_addKeyAtRelFrame(5);
    ASSERT_NE(keyAt(5), nullptr);
    EXPECT_EQ(keyAt(5)->getValue(), "one");
    // Closes the set holding the first added key. Adding at the same frame again must change
    // nothing, so the count stays 3 and the next closing finds no entries.
    scene->newUndoRedoSet();
    anim->anim_addKeyAtRelFrame(5);
    EXPECT_EQ(anim->anim_getKeyCount(), 3);
    EXPECT_FALSE(scene->newUndoRedoSet());
}

TEST_F(TextFixture, IdenticalRangesFollowRunsOfEqualText)
{
    EXPECT_EQ(anim->prp_getIdenticalRelRange(7), iValueRange::EMINMAX);
    addKey("a", 0);
    addKey("a", 10);
    addKey("b", 20);
    addKey("b", 30);
    addKey("c", 40);
    const int mn = iValueRange::EMIN;
    const int mx = iValueRange::EMAX;
    // Keys with equal text merge into one run that ends just before the next different text: a at
    // 0 and 10 runs to 19. From a frame inside that run the range also extends back to the
    // minimum, but from -5, before the first key, it stops at -1 although the same text continues.
    const struct
    {
        int frame;
        iValueRange range;
    } cases[] = {
        {5, {mn, 19}},  {0, {mn, 19}},  {10, {mn, 19}}, {-5, {mn, -1}}, {20, {20, 39}},
        {25, {20, 39}}, {30, {20, 39}}, {35, {20, 39}}, {40, {40, mx}}, {45, {40, mx}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anim->prp_getIdenticalRelRange(c.frame), c.range) << "frame " << c.frame;

    const auto single = SelfRef::sCreate<QStringAnimator>("single");
    single->anim_appendKey(StdSelfRef::sCreate<TextKey>("x", 8, single.get()));
    // One key splits the answer the same way: from frame 2 the range ends at 7, while from the key
    // itself it covers everything.
    EXPECT_EQ(single->prp_getIdenticalRelRange(2), iValueRange({mn, 7}));
    EXPECT_EQ(single->prp_getIdenticalRelRange(8), iValueRange({mn, mx}));
}

TEST_F(TextFixture, EditsUndoOnKeysAndPlainValue)
{
    anim->setCurrentValue("before");
    // Closes whatever setting "before" recorded, so that the undo below takes back the transform
    // alone.
    scene->newUndoRedoSet();
    anim->prp_startTransform();
    anim->setCurrentValue("after");
    anim->prp_finishTransform();
    ASSERT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo text Change");
    scene->undo();
    EXPECT_EQ(anim->getCurrentValue(), "before");
    scene->redo();
    EXPECT_EQ(anim->getCurrentValue(), "after");

    // a start and finish without an edit still records a step
    anim->prp_startTransform();
    anim->prp_finishTransform();
    EXPECT_TRUE(scene->newUndoRedoSet());

    // Cancelling puts back the value held when the transform started.
    anim->prp_startTransform();
    anim->setCurrentValue("dropped");
    anim->prp_cancelTransform();
    EXPECT_EQ(anim->getCurrentValue(), "after");

    addKey("k0", 0);
    addKey("k10", 10);
    // The current frame must lie on a key for the edit to go into that key. Undo then has to
    // restore both the key and the current value shown from it, and the undo text names a key
    // change instead.
    scene->anim_setAbsFrame(10);
    scene->newUndoRedoSet();
    anim->prp_startTransform();
    anim->setCurrentValue("edited");
    anim->prp_finishTransform();
    ASSERT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo KeyFrame Change");
    EXPECT_EQ(keyAt(10)->getValue(), "edited");
    scene->undo();
    EXPECT_EQ(keyAt(10)->getValue(), "k10");
    EXPECT_EQ(anim->getCurrentValue(), "k10");
    scene->redo();
    EXPECT_EQ(anim->getCurrentValue(), "edited");
}

TEST_F(TextFixture, RemovingAllKeysKeepsTheShownText)
{
    addKey("first", 0);
    addKey("second", 10);
    // Frame 14 shows "second", which becomes the plain value once the keys are gone. It then
    // answers at -100 too, where "first" was shown before. Undo must bring the keys back, so frame
    // 3 reads "first" again.
    scene->anim_setAbsFrame(14);
    scene->newUndoRedoSet();
    anim->anim_removeAllKeys();
    ASSERT_TRUE(scene->newUndoRedoSet());
    EXPECT_FALSE(anim->anim_hasKeys());
    EXPECT_EQ(anim->getCurrentValue(), "second");
    EXPECT_EQ(anim->getValueAtRelFrame(-100), "second");
    scene->undo();
    EXPECT_EQ(anim->anim_getKeyCount(), 2);
    EXPECT_EQ(anim->getValueAtRelFrame(3), "first");
    EXPECT_EQ(anim->getCurrentValue(), "second");
    scene->redo();
    EXPECT_FALSE(anim->anim_hasKeys());
    EXPECT_EQ(anim->getCurrentValue(), "second");
}

TEST_F(TextFixture, BinaryRecordRoundTrip)
{
    // Letters outside ASCII take more bytes than characters in UTF-8, and the empty text must
    // remain a key of its own.
    addKey("Zażółć", 3);
    addKey("", 9);
    scene->anim_setAbsFrame(4);
    const QByteArray record =
        kelotest::written([&](kWriteStream& dst) { anim->prp_writeProperty_impl(dst); });
    const auto read = SelfRef::sCreate<QStringAnimator>("text");
    kelotest::readFrom(record, 30, [&](kReadStream& src) { read->prp_readProperty_impl(src); });
    ASSERT_EQ(read->anim_getKeyCount(), 2);
    EXPECT_EQ(read->anim_getKeyAtRelFrame<TextKey>(3)->getValue(), "Zażółć");
    EXPECT_EQ(read->anim_getKeyAtRelFrame<TextKey>(9)->getValue(), "");
    // This animator is in no scene, yet its current value must be set from the keys it read, not
    // left at its initial state.
    EXPECT_EQ(read->getCurrentValue(), "Zażółć");
    // Writing the copy again must give the same bytes, which also covers data the getters above do
    // not reach.
    EXPECT_EQ(kelotest::written([&](kWriteStream& dst) { read->prp_writeProperty_impl(dst); }),
              record);
}

TEST_F(TextFixture, XklKeysAsTextAssets)
{
    addKey("Zażółć\ngęślą", 0);
    addKey("", 12);
    TextArchive archive;
    const auto ele = archive.write(*anim);
    EXPECT_EQ(ele.tagName(), "Text");
    EXPECT_EQ(ele.attribute("frames"), "0 12");
    QStringList names;
    for (const auto& e : archive.entries()) {
        names << e.name;
        // Method 0 in a zip entry means stored without compression. The entry is named after the
        // key's frame, and the empty text at 12 gets one as well.
        EXPECT_EQ(e.method, 0) << e.name;
    }
    EXPECT_EQ(names, QStringList({"0/assets/0.txt", "0/assets/12.txt"}));

    const auto read = SelfRef::sCreate<QStringAnimator>("text");
    ASSERT_TRUE(archive.read(*read, ele).isEmpty());
    ASSERT_EQ(read->anim_getKeyCount(), 2);
    EXPECT_EQ(read->anim_getKeyAtRelFrame<TextKey>(0)->getValue(), "Zażółć\ngęślą");
    EXPECT_EQ(read->anim_getKeyAtRelFrame<TextKey>(12)->getValue(), "");

    // stored as UTF-8 whatever the locale
    ZipFileLoader loader;
    loader.setZipPath(archive.file);
    QByteArray bytes;
    loader.process("0/assets/0.txt", [&](QIODevice* src) { bytes = src->readAll(); });
    EXPECT_EQ(bytes, QString("Zażółć\ngęślą").toUtf8());
}

TEST_F(TextFixture, XklPlainValueAndBadFrames)
{
    anim->setCurrentValue("only\r\nvalue");
    TextArchive archive;
    const auto ele = archive.write(*anim);
    // Without keys there is no frames attribute, and the text goes to value.txt instead of a file
    // named by frame. The carriage return must survive the trip.
    EXPECT_FALSE(ele.hasAttribute("frames"));
    ASSERT_EQ(archive.entries().count(), 1);
    EXPECT_EQ(archive.entries().first().name, "0/assets/value.txt");
    const auto read = SelfRef::sCreate<QStringAnimator>("text");
    ASSERT_TRUE(archive.read(*read, ele).isEmpty());
    EXPECT_EQ(read->getCurrentValue(), "only\r\nvalue");
    EXPECT_FALSE(read->anim_hasKeys());

    // runs of blanks are skipped; a frame that is no integer fails
    auto bad = ele.cloneNode().toElement();
    bad.setAttribute("frames", " 4  x");
    const auto failed = SelfRef::sCreate<QStringAnimator>("text");
    const auto chain = archive.read(*failed, bad);
    ASSERT_FALSE(chain.isEmpty());
    // The frames are handled in order: 4 is a valid integer but has no asset in this archive, so
    // reading fails there before it reaches x. The next case leaves x alone to get the parse
    // error.
    EXPECT_EQ(chain.last(), "No 0/assets/4.txt found in " + archive.file);
    bad.setAttribute("frames", "x");
    EXPECT_EQ(archive.read(*failed, bad).last(), "Invalid value x");
}

TEST_F(TextFixture, SvgTextLinesAsTspans)
{
    SvgExporter exp({0, 0});
    const auto ele = QStringAnimator::createTextElement(exp, "first\n\nthird\r\nfourth\rfifth");
    EXPECT_EQ(ele.tagName(), "text");
    const auto tspans = ele.childNodes();
    // The three line endings \n, \r\n and \r each count as one break, and the empty second line
    // keeps its tspan so that the lines below it stay in place.
    ASSERT_EQ(tspans.count(), 5);
    const QStringList lines = {"first", "", "third", "fourth", "fifth"};
    for (int i = 0; i < tspans.count(); i++) {
        const auto tspan = tspans.at(i).toElement();
        EXPECT_EQ(tspan.tagName(), "tspan");
        EXPECT_EQ(tspan.attribute("x"), "0");
        EXPECT_EQ(tspan.attribute("dy"), i == 0 ? "" : "1.2em") << i;
        // attribute() also returns an empty string for a missing attribute, so this separate check
        // proves that the first line has no dy at all.
        EXPECT_EQ(tspan.hasAttribute("dy"), i != 0);
        EXPECT_EQ(tspan.text(), lines.at(i));
    }
}

TEST_F(TextFixture, SvgOneElementPerStretchOfEqualText)
{
    // Called on the text elements that saveSVG creates; the font size checked below shows that it
    // reached them.
    const auto decorate = [](QDomElement& ele) { ele.setAttribute("font-size", 12); };
    addKey("a", 0);
    addKey("a", 10);
    addKey("b", 20);
    addKey("c", 40);

    // a single exported frame: one element, no timing
    SvgExporter single({25, 25});
    auto parent = single.createElement("g");
    anim->saveSVG(single, parent, decorate);
    ASSERT_EQ(parent.childNodes().count(), 1);
    auto text = parent.firstChildElement();
    EXPECT_EQ(text.text(), "b");
    EXPECT_EQ(text.attribute("font-size"), "12");
    EXPECT_FALSE(text.hasAttribute("visibility"));

    // a range within one stretch: likewise
    SvgExporter within({21, 39});
    parent = within.createElement("g");
    anim->saveSVG(within, parent, decorate);
    ASSERT_EQ(parent.childNodes().count(), 1);
    EXPECT_FALSE(parent.firstChildElement().hasAttribute("visibility"));

    SvgExporter exp({5, 50});
    parent = exp.createElement("g");
    anim->saveSVG(exp, parent, decorate);
    const auto texts = parent.childNodes();
    ASSERT_EQ(texts.count(), 3);
    // Times are fractions of the range 5 to 50: b starts at (20 - 5) / 45 = 0.333333 and c at (40
    // - 5) / 45 = 0.777778. The keys at 0 and 10 share one element as their text is equal. The
    // lists end with hidden at time 1, even for c, which lasts to the end of the range.
    const struct
    {
        QString text;
        QString keyTimes;
        QString values;
    } expected[] = {
        {"a", "0;0.333333;1", "visible;hidden;hidden"},
        {"b", "0;0.333333;0.777778;1", "hidden;visible;hidden;hidden"},
        {"c", "0;0.777778;1", "hidden;visible;hidden"},
    };
    for (int i = 0; i < 3; i++) {
        const auto ele = texts.at(i).toElement();
        EXPECT_EQ(ele.text(), expected[i].text);
        EXPECT_EQ(ele.attribute("font-size"), "12");
        // The element itself is hidden, and its animate child makes it visible for its own
        // stretch, so the texts do not overlap.
        EXPECT_EQ(ele.attribute("visibility"), "hidden");
        const auto animate = ele.firstChildElement("animate");
        ASSERT_FALSE(animate.isNull()) << i;
        EXPECT_EQ(animate.attribute("attributeName"), "visibility");
        EXPECT_EQ(animate.attribute("keyTimes"), expected[i].keyTimes) << i;
        EXPECT_EQ(animate.attribute("values"), expected[i].values) << i;
    }
}
