/*
 * Writes StaticComplexAnimator groups in the binary and zipped-XML forms and reads them back into
 * other groups. Reading fills children the target already has, so each target is built with its
 * children before the read. Binary records follow child order, while XML elements are matched by a
 * tag derived from the child's name, and children with equal tags take theirs in turn. The
 * expanded state of rows is stored under write ids, so writer and reader need the same mapping
 * from view ids. Asset tests close the saver before opening the archive for reading.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/boolproperty.h"
#include "Animators/comboboxproperty.h"
#include "Animators/qrealanimator.h"
#include "Animators/qstringanimator.h"
#include "XML/xklzipfilesaver.h"
#include "core/ziptestutils.h"
#include "dialogsinterface.h"
#include "document.h"
#include "propertyclipboard.h"
#include "typemenu.h"

#include "Expressions/expression.h"
#include "XML/xklzipfilesaver.h"
#include "core/ziptestutils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// a transform-like group of fixed children
class Group : public StaticComplexAnimator
{
public:
    // The members declared below are already built when this body runs. The order of the calls
    // fixes the order of the binary records and of the XML elements.
    explicit Group(const QString& name) : StaticComplexAnimator(name)
    {
        ca_addChild(position);
        ca_addChild(scale);
        ca_addChild(rotation);
        ca_addChild(mode);
    }
    qsptr<QrealAnimator> position = SelfRef::sCreate<QrealAnimator>("position");
    qsptr<QrealAnimator> scale = SelfRef::sCreate<QrealAnimator>("scale");
    qsptr<QrealAnimator> rotation = SelfRef::sCreate<QrealAnimator>("rotation");
    qsptr<ComboBoxProperty> mode =
        SelfRef::sCreate<ComboBoxProperty>("blend mode", QStringList{"above", "below"});
};

const UpdateFuncs sNoFuncs;

TEST(StaticComplexAnimator, BinaryRoundTripWithExpandedRows)
{
    Group src("transform");
    src.position->setCurrentBaseValue(3);
    src.scale->setCurrentBaseValue(1.5);
    src.mode->setCurrentValue(1);
    // rows shown in views 7 and 3, registered in that order (write ids 0 and 1)
    src.SWT_abstractionForWidget(sNoFuncs, 7)->setContentVisible(true);
    src.SWT_abstractionForWidget(sNoFuncs, 3)->setContentVisible(true);
    // The scale row is expanded in view 3 only, which lets the checks below tell the two views
    // apart for a child.
    src.scale->SWT_getAbstractionForWidget(3)->setContentVisible(true);
    // View 99 is expanded too but is not in the id list {7, 3} given to the writer, so its state
    // is not stored and the count stays 2.
    src.SWT_abstractionForWidget(sNoFuncs, 99)->setContentVisible(true);
    const auto data =
        kelotest::written([&](kWriteStream& dst) { src.prp_writeProperty(dst); }, {7, 3});
    // own expanded-state record last: count 2, then write ids by ascending widget id
    records::Bytes tail;
    // By ascending widget id the views are 3 and 7. Their places in {7, 3} are 1 and 0, hence the
    // ids 1, 0 after the count.
    tail << qint32(2) << qint32(1) << qint32(0);
    EXPECT_TRUE(data.endsWith(tail.fData));

    // view 3 makes its rows only after the read, as a pane bound to its scene once the
    // file is read does
    Group dst("transform");
    dst.SWT_abstractionForWidget(sNoFuncs, 7);
    dst.SWT_abstractionForWidget(sNoFuncs, 99);
    // The id list must be in the same order as for writing: a stored 0 means view 7 and a stored 1
    // means view 3.
    kelotest::readFrom(data, 19, [&](kReadStream& s) { dst.prp_readProperty(s); }, {7, 3});
    EXPECT_DOUBLE_EQ(dst.position->getCurrentBaseValue(), 3);
    EXPECT_DOUBLE_EQ(dst.scale->getCurrentBaseValue(), 1.5);
    EXPECT_EQ(dst.mode->getCurrentValue(), 1);
    EXPECT_TRUE(dst.SWT_getAbstractionForWidget(7)->contentVisible());
    EXPECT_FALSE(dst.SWT_getAbstractionForWidget(99)->contentVisible());
    EXPECT_FALSE(dst.scale->SWT_getAbstractionForWidget(7)->contentVisible());
    // The row is created by this very call and comes up expanded, so the state read for view 3 was
    // kept until the row existed.
    EXPECT_TRUE(dst.SWT_abstractionForWidget(sNoFuncs, 3)->contentVisible());
    EXPECT_TRUE(dst.scale->SWT_getAbstractionForWidget(3)->contentVisible());
    EXPECT_FALSE(dst.position->SWT_getAbstractionForWidget(3)->contentVisible());
    // the read state is applied once: a row made again later starts collapsed
    dst.SWT_removeAbstractionForWidget(3);
    EXPECT_FALSE(dst.SWT_abstractionForWidget(sNoFuncs, 3)->contentVisible());
}

TEST(StaticComplexAnimator, Version18HasNoExpandedRecords)
{
    Group src("transform");
    src.position->setCurrentBaseValue(2);
    src.rotation->setCurrentBaseValue(45);
    src.mode->setCurrentValue(1);
    // a version 18 record: each child's own data, nothing after
    const auto data = kelotest::written([&](kWriteStream& dst) {
        // Calling the inner write function on each child leaves out the expanded-state record that
        // prp_writeProperty() adds after the data.
        for (const auto& child : src.ca_getChildren())
            child->prp_writeProperty_impl(dst);
        // A marker behind the record: it reads back as 12345 only if the version 18 read consumes
        // exactly the children's data and does not look for expanded records.
        dst << 12345;
    });
    Group dst("transform");
    int after = 0;
    kelotest::readFrom(data, 18, [&](kReadStream& s) {
        dst.prp_readProperty(s);
        s >> after;
    });
    EXPECT_DOUBLE_EQ(dst.position->getCurrentBaseValue(), 2);
    EXPECT_DOUBLE_EQ(dst.rotation->getCurrentBaseValue(), 45);
    EXPECT_EQ(dst.mode->getCurrentValue(), 1);
    EXPECT_EQ(after, 12345);
}

TEST(StaticComplexAnimator, XmlRoundTripWithOpenAttribute)
{
    records::XmlContext xml;
    // The order of assignment gives view 7 the write id 0 and view 3 the write id 1.
    xml.fIds.assign(7);
    xml.fIds.assign(3);
    Group src("transform");
    src.position->setCurrentBaseValue(4);
    src.mode->setCurrentValue(1);
    src.SWT_abstractionForWidget(sNoFuncs, 7)->setContentVisible(true);
    src.SWT_abstractionForWidget(sNoFuncs, 3)->setContentVisible(true);
    const auto ele = src.prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Transform");
    // Ascending view ids again: view 3 comes first with id 1, then view 7 with id 0.
    EXPECT_EQ(ele.attribute("open"), "1 0");
    QStringList tags;
    for (auto c = ele.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        tags << c.tagName();
    }
    // Tags come from the names with each word capitalised and the spaces dropped, so "blend mode"
    // becomes "BlendMode".
    EXPECT_EQ(tags, (QStringList{"Position", "Scale", "Rotation", "BlendMode"}));
    // No row of the scale was expanded, and then the attribute is left out altogether.
    EXPECT_FALSE(ele.firstChildElement("Scale").hasAttribute("open"));
    EXPECT_EQ(ele.firstChildElement("BlendMode").attribute("value"), "1");

    Group dst("transform");
    // A value that differs from both the default and the file, so it shows whether the missing
    // Scale element leaves the child untouched.
    dst.scale->setCurrentBaseValue(9);
    auto reduced = ele.cloneNode(true).toElement();
    reduced.removeChild(reduced.firstChildElement("Scale"));
    // Only view 3 has a row here. The id 1 in "1 0" maps to it and expands it.
    dst.SWT_abstractionForWidget(sNoFuncs, 3);
    dst.prp_readPropertyXKL(reduced, xml.importer());
    EXPECT_DOUBLE_EQ(dst.position->getCurrentBaseValue(), 4);
    EXPECT_DOUBLE_EQ(dst.scale->getCurrentBaseValue(), 9);
    EXPECT_EQ(dst.mode->getCurrentValue(), 1);
    EXPECT_TRUE(dst.SWT_getAbstractionForWidget(3)->contentVisible());

    auto broken = ele.cloneNode(true).toElement();
    // Two spaces leave an empty entry between the ids. Reading must throw on it instead of
    // skipping it.
    broken.setAttribute("open", "1  0");
    EXPECT_THROW(dst.prp_readPropertyXKL(broken, xml.importer()), std::runtime_error);
}

TEST(StaticComplexAnimator, ChildrenSharingATagReadTheirOwnElements)
{
    // "left edge" and "Left Edge" both give the tag "LeftEdge"
    StaticComplexAnimator src("edges");
    const auto a = SelfRef::sCreate<QrealAnimator>("left edge");
    const auto b = SelfRef::sCreate<QrealAnimator>("Left Edge");
    // The doubled space makes a different name but adds nothing to the tag, so three children now
    // share "LeftEdge".
    const auto c = SelfRef::sCreate<QrealAnimator>("left  edge");
    src.ca_addChild(a);
    src.ca_addChild(b);
    src.ca_addChild(c);
    a->setCurrentBaseValue(1);
    b->setCurrentBaseValue(2);
    c->setCurrentBaseValue(3);
    records::XmlContext xml;
    const auto ele = src.prp_writePropertyXKL(xml.exporter());

    StaticComplexAnimator dst("edges");
    QList<qsptr<QrealAnimator>> read;
    for (const auto& name : {"left edge", "Left Edge", "left  edge"}) {
        read << SelfRef::sCreate<QrealAnimator>(name);
        dst.ca_addChild(read.last());
    }
    // Equal tags are resolved by order: the first child takes the first LeftEdge element, the
    // second the next, and so on.
    dst.prp_readPropertyXKL(ele, xml.importer());
    EXPECT_DOUBLE_EQ(read[0]->getCurrentBaseValue(), 1);
    EXPECT_DOUBLE_EQ(read[1]->getCurrentBaseValue(), 2);
    EXPECT_DOUBLE_EQ(read[2]->getCurrentBaseValue(), 3);

    // an element missing at the end leaves the last of them as it was
    auto shorter = ele.cloneNode(true).toElement();
    // This drops the element holding 3. The first two children still find theirs, and the third
    // has none left to take.
    shorter.removeChild(shorter.lastChildElement("LeftEdge"));
    read[2]->setCurrentBaseValue(9);
    dst.prp_readPropertyXKL(shorter, xml.importer());
    EXPECT_DOUBLE_EQ(read[1]->getCurrentBaseValue(), 2);
    EXPECT_DOUBLE_EQ(read[2]->getCurrentBaseValue(), 9);
}

// A property whose content lives in an asset of its own, like a painted surface.
class AssetProperty : public QrealAnimator
{
public:
    AssetProperty(const QString& name, const QByteArray& content)
        : QrealAnimator(name), mContent(content)
    {
    }
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override
    {
        // Empty content adds no entry to the archive at all, not even an empty one, which is what
        // the second pass of the test relies on.
        if (!mContent.isEmpty())
            exp.processAsset(
                "data", [this](QIODevice* dst) { dst->write(mContent); }, false);
        return QrealAnimator::prp_writePropertyXKL_impl(exp);
    }
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override
    {
        QrealAnimator::prp_readPropertyXKL_impl(ele, imp);
        // Content is replaced as a whole from the asset, separately from the value the base class
        // reads out of the element.
        imp.processAsset("data", [this](QIODevice* src) { mContent = src->readAll(); });
    }
    QByteArray mContent;
};

TEST(StaticComplexAnimator, ChildrenSharingATagKeepTheirOwnAssets)
{
    QTemporaryDir dir;
    // the later child writes nothing in the second archive, as before it had its own folder
    const QList<QByteArray> laterContents{"later", QByteArray()};
    for (const auto& laterContent : laterContents) {
        const QString file = dir.filePath("group.xkl");
        StaticComplexAnimator src("group");
        src.ca_addChild(SelfRef::sCreate<AssetProperty>("surface", "first"));
        src.ca_addChild(SelfRef::sCreate<AssetProperty>("Surface", laterContent));
        // The ids and the document live outside the block because the importer below uses the same
        // ones again.
        RuntimeIdToWriteId ids;
        QDomDocument doc;
        {
            const auto saver = std::make_shared<XklZipFileSaver>();
            saver->setPath(file);
            const auto exp = XklExporter::sCreate<XklExporter>(doc, saver, ids, "", "");
            doc.appendChild(src.prp_writePropertyXKL(*exp));
            // The archive has to be finished here, since its entries are listed and loaded from
            // the file right afterwards.
            saver->close();
        }
        QStringList entries;
        for (const auto& entry : ziptest::localEntries(ziptest::fileBytes(file)))
            entries << entry.name;
        const QStringList expected =
            laterContent.isEmpty() ? QStringList{"assets/Surface/data"}
                                   : QStringList{"assets/Surface/data", "assets/Surface-2/data"};
        EXPECT_EQ(entries, expected);

        StaticComplexAnimator dst("group");
        const auto first = SelfRef::sCreate<AssetProperty>("surface", QByteArray());
        const auto later = SelfRef::sCreate<AssetProperty>("Surface", QByteArray());
        dst.ca_addChild(first);
        dst.ca_addChild(later);
        ZipFileLoader loader;
        loader.setZipPath(file);
        XklReadBoxesHandler boxes;
        dst.prp_readPropertyXKL(doc.documentElement(), XklImporter(boxes, loader, ids, ""));
        EXPECT_EQ(first->mContent, "first");
        // With no entry under "Surface-2", the later child falls back to the shared "Surface"
        // folder and so reads "first" instead of staying empty.
        EXPECT_EQ(later->mContent, laterContent.isEmpty() ? "first" : "later");
    }
}

// Two levels of fixed children, each holding texts stored as assets.
class Texts : public StaticComplexAnimator
{
public:
    explicit Texts(const QString& name) : StaticComplexAnimator(name)
    {
        ca_addChild(title);
        ca_addChild(body);
    }
    qsptr<QStringAnimator> title = SelfRef::sCreate<QStringAnimator>("title");
    qsptr<QStringAnimator> body = SelfRef::sCreate<QStringAnimator>("body");
};

class Outer : public StaticComplexAnimator
{
public:
    // The member is initialised before this body runs, so the inner group, with its two texts, is
    // complete when it is added.
    Outer() : StaticComplexAnimator("outer") { ca_addChild(inner); }
    qsptr<Texts> inner = SelfRef::sCreate<Texts>("inner");
};

TEST(StaticComplexAnimator, ChildAssetsGoBelowTheParentsSubPathAndTheirTags)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("project.xkl");
    RuntimeIdToWriteId ids;
    QDomDocument doc;
    {
        Outer src;
        src.inner->title->setCurrentValue("first");
        src.inner->body->setCurrentValue("second");
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(file);
        // The two paths end up on either side of "assets/": "box/" before it and "2/" after it.
        // The tags of the nested groups follow, so the title goes to "box/" + "assets/2/" +
        // "Inner/Title/" + "value.txt".
        const auto exporter = XklExporter::sCreate<XklExporter>(doc, saver, ids, "box/", "2/");
        doc.appendChild(src.prp_writePropertyXKL(*exporter));
        saver->close();
    }
    QStringList names;
    for (const auto& e : ziptest::localEntries(ziptest::fileBytes(file)))
        names << e.name;
    // The order of the entries is part of the check: the title is added to its group before the
    // body, and is written first.
    EXPECT_EQ(names, QStringList({"box/assets/2/Inner/Title/value.txt",
                                  "box/assets/2/Inner/Body/value.txt"}));

    ZipFileLoader loader;
    loader.setZipPath(file);
    XklReadBoxesHandler handler;
    Outer dst;
    // The importer needs the same two paths as the exporter, or it would look for the texts under
    // other entry names.
    dst.prp_readPropertyXKL(doc.documentElement(), XklImporter(handler, loader, ids, "box/", "2/"));
    EXPECT_EQ(dst.inner->title->getCurrentValue(), "first");
    EXPECT_EQ(dst.inner->body->getCurrentValue(), "second");
}

} // namespace
