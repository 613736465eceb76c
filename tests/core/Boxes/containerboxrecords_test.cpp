/*
 * Writes object trees in the binary and the zipped XML format, reads them back and compares text
 * descriptions of both sides, then feeds the readers damaged records. The formats differ in order:
 * the XML list runs from the top, the binary record from the bottom. They also differ on errors:
 * the binary reader leaves bad entries out and reports them in one message, while the XML reader
 * throws. The plug-in registry and the write state of the boxes are static, so the fixture clears
 * them after each test.
 */
#include "binaryroundtrip.h"
#include "testbox.h"
#include "xklroundtrip.h"

#include "Animators/intanimator.h"
#include "Boxes/boxfactory.h"
#include "Boxes/containerbox.h"
#include "Boxes/flipbookproperty.h"
#include "Boxes/kcustombox.h"
#include "Boxes/nullobject.h"
#include "ReadWrite/filefooter.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "Sound/kindependentsound.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "XML/xmlexporthelpers.h"
#include "canvas.h"
#include "core/ziptestutils.h"
#include "support/kelotest.h"
#include "support/streams.h"
#include "zipfileloader.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// A plug-in's box, created through the registry as a loaded library would.
class FakePluginBox : public kCustomBox
{
public:
    // The XML test expects this name as "plugin box", without the hyphen, so a name is not kept
    // letter for letter.
    FakePluginBox() : kCustomBox("plug-in box") {}
    static CustomIdentifier sIdentifier() { return {"fake.box", "Fake Box", {1, 2, 3}}; }
    CustomIdentifier getIdentifier() const override { return sIdentifier(); }
};

QSharedPointer<kCustomBox> createFake(const CustomIdentifier&)
{
    return SelfRef::sCreate<FakePluginBox>();
}

bool supportsFake(const CustomIdentifier& id)
{
    // Compares the id alone, so another name or version of the same plug-in is accepted as well.
    return id.fIdentifier == FakePluginBox::sIdentifier().fIdentifier;
}

// Registers the fake plug-in for the fixture's lifetime.
class RecordsFixture : public ::testing::Test
{
protected:
    RecordsFixture()
    {
        // The braces zero the fields that are not set below. sCreators is static, so the
        // destructor has to empty it, or the record would still be there for the next test.
        CustomBoxCreators::Record record{};
        record.path = "fake";
        record.create = &createFake;
        record.supports = &supportsFake;
        CustomBoxCreators::sCreators << record;
        kelotest::clearShownMessages();
    }
    ~RecordsFixture() override
    {
        CustomBoxCreators::sCreators.clear();
        BoundingBox::sClearWriteBoxes();
    }

    template <class T> static qsptr<T> add(ContainerBox* target, qsptr<T> obj)
    {
        // Inserts at the bottom, so the children stand in the order of the calls. The object comes
        // back as its own type, which saves the caller a cast.
        target->insertContained(target->getContained().count(), obj);
        return obj;
    }
    static qsptr<ContainerBox> group(ContainerBox* target, const QString& name, kBoxType type)
    {
        return add(target, SelfRef::sCreate<ContainerBox>(name, type));
    }
    static qsptr<BoundingBox> null(ContainerBox* target, const QString& name)
    {
        const auto box = SelfRef::sCreate<NullObject>();
        box->prp_setName(name);
        return add<BoundingBox>(target, box);
    }

    QString saveXkl(const ContainerBox& root)
    {
        const QString file = mDir.filePath(QString("project%1.xkl").arg(mSaves++));
        xklroundtrip::save(root, file);
        return file;
    }
    void loadXkl(const QString& file, ContainerBox& root) { xklroundtrip::load(file, root); }
    QString entryText(const QString& file, const QString& entry)
    {
        ZipFileLoader loader;
        loader.setZipPath(file);
        QString text;
        loader.processText(entry, [&text](QTextStream& stream) { text = stream.readAll(); });
        return text;
    }
    // an archive holding only a stack list
    QString stackArchive(const QByteArray& stack)
    {
        // There are no folders for the objects, so a reader that gets past the list fails at the
        // first object's own data.
        const QString file = mDir.filePath(QString("stack%1.xkl").arg(mSaves++));
        ZipFileSaver saver;
        saver.setZipPath(file);
        saver.process(
            "scene/stack.xml", [&stack](QIODevice* dst) { dst->write(stack); }, true);
        // Closing writes the archive's directory, so it has to happen before the file is opened
        // for reading.
        saver.close();
        return file;
    }

    QTemporaryDir mDir;
    // Counts the archives made, so that each gets a file name of its own in mDir.
    int mSaves = 0;
    static QStringList reported()
    {
        QStringList texts;
        for (const auto& message : kelotest::shownMessages())
            texts << message.text;
        return texts;
    }
};

// name, type code and state of every object, nested lists in brackets
QString describe(const ContainerBox& container, bool withSelection)
{
    // A hidden, locked group "sub" that holds the null object "inner" reads "sub:14 hidden
    // locked[inner:17]". A default state adds no word, so kSrcOver shows no mode. Selection is
    // optional because the XML reader does not restore it, and a comparison with the original
    // would fail.
    QStringList parts;
    for (const auto& obj : container.getContained()) {
        const auto box = obj->toBoundingBox();
        QString text = obj->prp_getName() + ":" +
                       (box ? QString::number(int(box->getBoxType())) : QString("sound"));
        if (!obj->isVisible())
            text += " hidden";
        if (obj->isLocked())
            text += " locked";
        if (withSelection && obj->isSelected())
            text += " selected";
        if (box && box->getBlendMode() != kBlendMode::kSrcOver)
            text += " mode" + QString::number(int(box->getBlendMode()));
        if (const auto sub = obj->toContainerBox()) {
            if (sub->isFlipBook())
                text += " flip" + QString::number(
                                      sub->getFlipBookProperty()->getIndex()->getCurrentIntValue());
            text += "[" + describe(*sub, withSelection) + "]";
        }
        parts << text;
    }
    return parts.join(",");
}

TEST_F(RecordsFixture, StackListIsWrittenTopFirstWithStateAttributes)
{
    // a scene, whose selection alone selects
    const auto root = SelfRef::sCreate<Canvas>();
    // As the first entry of the list, "sub" gets the folder objects/0, where its own list is
    // expected further down.
    const auto sub = group(root.get(), "sub", kBoxType::group);
    sub->hide();
    sub->lock();
    const auto multiply = null(root.get(), "multiply");
    multiply->setBlendModeSk(kBlendMode::kMultiply);
    root->addBoxToSelection(multiply.get());
    null(root.get(), "xor")->setBlendModeSk(kBlendMode::kXor);
    add(root.get(), SelfRef::sCreate<FakePluginBox>());
    null(sub.get(), "inner");

    const QString file = saveXkl(*root);
    // Only what differs from the default is written: "xor" has neither a visibility nor a lock
    // attribute. Mode names carry the prefix svg: or kelo:, and the plug-in's identifier is an
    // element of its own inside the object.
    EXPECT_EQ(
        entryText(file, "scene/stack.xml"),
        QString("<Stack>\n"
                " <Object type=\"14\" edit-locked=\"true\" visibility=\"hidden\" name=\"sub\"/>\n"
                " <Object type=\"17\" composite-op=\"svg:multiply\" selected=\"true\" "
                "name=\"multiply\"/>\n"
                " <Object type=\"17\" composite-op=\"kelo:xor\" name=\"xor\"/>\n"
                " <Object type=\"15\" name=\"plugin box\">\n"
                "  <Identifier id=\"fake.box\" name=\"Fake Box\" version=\"1.2.3\"/>\n"
                " </Object>\n"
                "</Stack>\n"));
    EXPECT_EQ(entryText(file, "scene/objects/0/stack.xml"),
              QString("<Stack>\n <Object type=\"17\" name=\"inner\"/>\n</Stack>\n"));
    // an empty container still has its list
    const auto empty = SelfRef::sCreate<ContainerBox>("empty", kBoxType::group);
    EXPECT_EQ(entryText(saveXkl(*empty), "scene/stack.xml"), QString("<Stack/>\n"));
}

TEST_F(RecordsFixture, MixedTreeRoundTripsInBothFormats)
{
    // The scene around the root is there so that a nested box can be selected; only the root is
    // saved.
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto root = group(scene.get(), "root", kBoxType::layer);
    const auto layer = group(root.get(), "layer", kBoxType::layer);
    const auto inLayer = group(layer.get(), "group in layer", kBoxType::group);
    // chosen in the tree, as a nested box is
    null(inLayer.get(), "deep")->selectionChangeTriggered(false);
    null(layer.get(), "hidden")->hide();
    null(layer.get(), "locked")->lock();
    const auto flip = group(root.get(), "flip book", kBoxType::group);
    for (const auto name : {"f0", "f1", "f2"})
        null(flip.get(), name);
    flip->getFlipBookProperty()->setValue(true);
    flip->getFlipBookProperty()->getIndex()->setCurrentIntValue(2);
    const auto modes = group(root.get(), "modes", kBoxType::group);
    // Runs through each code up to kLastMode, kSrcOver included, for which describe() writes no
    // mode.
    for (int code = 0; code <= int(kBlendMode::kLastMode); code++)
        null(modes.get(), "m" + QString::number(code))->setBlendModeSk(kBlendMode(code));
    add(root.get(), SelfRef::sCreate<FakePluginBox>());

    {
        SCOPED_TRACE("binary");
        const auto read = binaryRoundTrip(*root);
        EXPECT_EQ(describe(*read, false), describe(*root, false));
        // describe() shows only the type code, which is 15 for a plug-in's box; the cast shows
        // that the plug-in's own class was created.
        EXPECT_TRUE(dynamic_cast<FakePluginBox*>(read->getContained().last().get()));
    }
    {
        SCOPED_TRACE("zipped XML");
        const auto read = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
        loadXkl(saveXkl(*root), *read);
        // the list says "deep" was selected; what is read starts unselected
        EXPECT_NE(describe(*root, true), describe(*root, false));
        EXPECT_EQ(describe(*read, true), describe(*root, false));
        EXPECT_TRUE(dynamic_cast<FakePluginBox*>(read->getContained().last().get()));
        // the flip book's row shows again
        const auto readFlip = read->getContained().at(1)->toContainerBox();
        EXPECT_TRUE(readFlip->getFlipBookProperty()->SWT_isVisible());
    }
    EXPECT_TRUE(reported().isEmpty());
}

// each box whose blend effects are on, and each layer's list of the boxes it draws them for
QStringList blendSwitches(const ContainerBox& container)
{
    // A layer's list line comes first, then its children in order, each box's line before those of
    // its content. A group gets no list line, since its boxes are listed by the layer above it.
    QStringList lines;
    if (container.isLayer()) {
        QStringList listed;
        for (const BoundingBox* const box : container.getBoxesWithBlendEffects())
            listed << box->prp_getName();
        // The order within a layer's list is not part of the check, so it is sorted away.
        listed.sort();
        lines << container.prp_getName() + " lists " + listed.join(" ");
    }
    for (const auto& obj : container.getContained()) {
        const auto box = obj->toBoundingBox();
        if (box && box->blendEffectsEnabled())
            lines << box->prp_getName() + " on";
        if (const auto sub = obj->toContainerBox())
            lines << blendSwitches(*sub);
    }
    return lines;
}

// Boxes with their blend effects on, at the top, in groups and in a layer of their own: both
// formats give back each switch, and each layer lists the boxes it reaches through groups.
TEST_F(RecordsFixture, BlendEffectSwitchesAndTheLayersListsRoundTripInBothFormats)
{
    const auto root = SelfRef::sCreate<ContainerBox>("root", kBoxType::layer);
    const auto outer = group(root.get(), "group", kBoxType::group);
    const auto inner = group(outer.get(), "inner group", kBoxType::group);
    const auto layer = group(root.get(), "layer", kBoxType::layer);
    null(root.get(), "off");
    // The braces create the boxes from left to right, which fixes the order of the expected lines.
    // "off" keeps its effects off and must show up in none of them.
    for (const auto& box :
         {null(root.get(), "top"), null(outer.get(), "in group"), null(inner.get(), "deep"),
          null(layer.get(), "in layer"), qsptr<BoundingBox>(inner), qsptr<BoundingBox>(layer)})
        box->setBlendEffectsVisible(true);
    // The root lists five boxes: "deep", "in group", "inner group", "layer" and "top". It reaches
    // through the groups but stops at the nested layer, which is listed itself and keeps "in
    // layer" in its own list.
    const QStringList lines = {"root lists deep in group inner group layer top",
                               "inner group on",
                               "deep on",
                               "in group on",
                               "layer on",
                               "layer lists in layer",
                               "in layer on",
                               "top on"};
    const std::string expected = lines.join('\n').toStdString();
    const auto switches = [](const ContainerBox& read) {
        return blendSwitches(read).join('\n').toStdString();
    };
    ASSERT_EQ(switches(*root), expected);
    {
        SCOPED_TRACE("binary");
        EXPECT_EQ(switches(*binaryRoundTrip(*root)), expected);
    }
    {
        SCOPED_TRACE("zipped XML");
        // The root gets its name here because blendSwitches() prints it in the first line.
        const auto read = SelfRef::sCreate<ContainerBox>("root", kBoxType::layer);
        loadXkl(saveXkl(*root), *read);
        EXPECT_EQ(switches(*read), expected);
    }
    EXPECT_TRUE(reported().isEmpty());
}

// Written as a container, read as a kind no box stands for: its record, nested
// containers and all, must be skipped whole.
class UnbuiltKindContainer : public ContainerBox
{
public:
    UnbuiltKindContainer() : ContainerBox("unbuilt", kBoxType::group) {}
    void writeIdentifier(kWriteStream& dst) const override
    {
        // The rest of the record stays that of a container, so the reader meets code 16 with real
        // nested content behind it.
        const qint32 code = qint32(kBoxType::deprecated0);
        dst.write(&code, sizeof(code));
    }
};

// A sound entry, which this build cannot read back yet.
TEST_F(RecordsFixture, BinaryReaderSkipsDamagedEntriesPastTheirNestedContainers)
{
    // From the top the root holds the good box, the sound, the plug-in's box and the unbuilt
    // container, so the two entries that fail are read before the other two. If the reader skipped
    // too few or too many bytes for either, the sound and the good box would not come back intact.
    const auto root = SelfRef::sCreate<ContainerBox>("root", kBoxType::layer);
    // stored bottom first: the good box is read last
    null(root.get(), "good");
    add(root.get(), SelfRef::sCreate<kIndependentSound>());
    add(root.get(), SelfRef::sCreate<FakePluginBox>());
    const auto damaged = add(root.get(), SelfRef::sCreate<UnbuiltKindContainer>());
    const auto nested = group(damaged.get(), "nested", kBoxType::layer);
    group(nested.get(), "nested deeper", kBoxType::group);
    null(nested.get(), "nested box");
    null(damaged.get(), "after nested");

    const QByteArray data =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { root->writeBoundingBox(dst); });
    BoundingBox::sClearWriteBoxes();
    // Emptied only after the writing, so that a record made with the plug-in present is read
    // without it.
    CustomBoxCreators::sCreators.clear();
    const auto read = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
    kReadStream::sReadTabled(data, [&](kReadStream& src) { read->readBoundingBox(src); });

    // the sound among the boxes comes back in its place
    EXPECT_EQ(describe(*read, false), "good:17,sound:sound");
    // one message for the read, a line for each entry left out
    const QStringList messages = reported();
    // The message has a heading and then one line for each failed entry in reading order, so type
    // 16 comes before the plug-in. The containers nested in the unbuilt one get no lines of their
    // own.
    ASSERT_EQ(messages.count(), 1);
    const QStringList lines = messages.first().split('\n');
    ASSERT_EQ(lines.count(), 3) << messages.first().toStdString();
    EXPECT_TRUE(lines.at(0).contains("could not be read and were left out"));
    EXPECT_TRUE(lines.at(1).contains("Invalid box type '16'"));
    EXPECT_TRUE(lines.at(2).contains("No plug-in supports the box 'fake.box Fake Box 1.2.3'"));
}

TEST_F(RecordsFixture, ZippedStackListErrorsEndTheReading)
{
    // A type is rejected at two points: a missing type, which counts as -1, and 18 are no object
    // types at all, while 6 and 16 pass as object types but have no box to build. Type 15 goes on
    // to the plug-ins, and the registered fake one does not accept the id "other".
    const struct
    {
        const char* stack;
        const char* error;
    } cases[] = {
        {"<Stack><Object name=\"a\"/></Stack>", "Invalid object type -1"},
        {"<Stack><Object type=\"18\"/></Stack>", "Invalid object type 18"},
        {"<Stack><Object type=\"x1\"/></Stack>", "Invalid value x1"},
        {"<Stack><Object type=\"6\"/></Stack>", "Invalid box type '6'"},
        {"<Stack><Object type=\"16\"/></Stack>", "Invalid box type '16'"},
        {"<Stack><Layer/></Stack>", "Invalid tag Layer"},
        {"<Stack><Object type=\"15\"><Identifier id=\"other\" name=\"Other\" "
         "version=\"1.0.0\"/></Object></Stack>",
         "No plug-in supports the box 'other Other 1.0.0'"},
        {"<Stack><Object type=\"17\"></Stack>", "Invalid XML"},
        {"<List/>", "No stack list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stack);
        const QString file = stackArchive(c.stack);
        ZipFileLoader loader;
        loader.setZipPath(file);
        RuntimeIdToWriteId ids;
        XklReadBoxesHandler handler;
        const auto target = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        // The error is looked for in the whole chain of messages, not just in the outermost one.
        const auto chain =
            ziptest::chainOf([&] { target->readAllContainedXKL(handler, loader, "scene/", ids); });
        EXPECT_TRUE(chain.join("\n").contains(c.error)) << chain.join("\n").toStdString();
        // Nothing stays in the target, not even for the broken XML, whose object has a valid type.
        EXPECT_TRUE(target->getContained().isEmpty());
    }
}

TEST_F(RecordsFixture, ZippedReaderTakesAPluginIdentifierFromOlderEntries)
{
    // Here the identifier stands in attributes of the object itself, where the writer now puts a
    // child element.
    const QString file =
        stackArchive("<Stack><Object type=\"15\" id=\"fake.box\" name=\"Fake Box\" "
                     "version=\"1.2.3\"/></Stack>");
    ZipFileLoader loader;
    loader.setZipPath(file);
    RuntimeIdToWriteId ids;
    XklReadBoxesHandler handler;
    const auto target = SelfRef::sCreate<ContainerBox>(kBoxType::group);
    // the object's own folder is missing, so the reading fails after the box was made
    EXPECT_ANY_THROW(target->readAllContainedXKL(handler, loader, "scene/", ids));
    ASSERT_EQ(target->getContained().count(), 1);
    EXPECT_TRUE(dynamic_cast<FakePluginBox*>(target->getContained().first().get()));
}

TEST_F(RecordsFixture, FactoryBuildsEachKindItHasAndNamesTheOthers)
{
    EXPECT_EQ(createBoxOfNonCustomType(kBoxType::group)->getBoxType(), kBoxType::group);
    EXPECT_TRUE(createBoxOfNonCustomType(kBoxType::group)->isGroup());
    EXPECT_TRUE(createBoxOfNonCustomType(kBoxType::layer)->isLayer());
    for (const auto type : {kBoxType::nullObject, kBoxType::circle, kBoxType::image,
                            kBoxType::svgLink, kBoxType::imageSequence})
        EXPECT_EQ(createBoxOfNonCustomType(type)->getBoxType(), type);
    // 15 is the type of plug-in boxes, which need an identifier to be created; the other codes
    // have no box to build. The answer is null and not an exception, so a caller has to check for
    // it.
    for (const int code : {6, 15, 16, 18, -1})
        EXPECT_EQ(createBoxOfNonCustomType(kBoxType(code)), nullptr) << code;
}

TEST(FlipBookRecord, OlderFilesLeaveTheSettingOff)
{
    FlipBookProperty written;
    written.setValue(true);
    written.getIndex()->setCurrentIntValue(4);
    const QByteArray data =
        kelotest::written([&](kWriteStream& dst) { written.prp_writeProperty(dst); });
    // The same bytes are read under both versions, so the version alone makes the difference.
    // Under 21 the value stays off, the index 0 and the row hidden; the current version gives
    // true, 4 and a visible row.
    for (const int version : {21, FileFooter::sCurrentVersion}) {
        FlipBookProperty read;
        // as in a container, whose row starts hidden
        read.SWT_setVisible(false);
        kelotest::readFrom(data, version, [&](kReadStream& src) { read.prp_readProperty(src); });
        const bool stored = version > 21;
        EXPECT_EQ(read.getValue(), stored) << version;
        EXPECT_EQ(read.getIndex()->getCurrentIntValue(), stored ? 4 : 0);
        EXPECT_EQ(read.SWT_isVisible(), stored);
    }
}

} // namespace
