#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/boolproperty.h"
#include "Animators/comboboxproperty.h"
#include "Animators/qrealanimator.h"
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
    src.scale->SWT_getAbstractionForWidget(3)->setContentVisible(true);
    src.SWT_abstractionForWidget(sNoFuncs, 99)->setContentVisible(true);
    const auto data =
        records::write([&](kWriteStream& dst) { src.prp_writeProperty(dst); }, {7, 3});
    // own expanded-state record last: count 2, then write ids by ascending widget id
    records::Bytes tail;
    tail << qint32(2) << qint32(1) << qint32(0);
    EXPECT_TRUE(data.endsWith(tail.fData));

    Group dst("transform");
    dst.SWT_abstractionForWidget(sNoFuncs, 7);
    dst.SWT_abstractionForWidget(sNoFuncs, 3);
    dst.SWT_abstractionForWidget(sNoFuncs, 99);
    records::read(data, 19, [&](kReadStream& s) { dst.prp_readProperty(s); }, {7, 3});
    EXPECT_DOUBLE_EQ(dst.position->getCurrentBaseValue(), 3);
    EXPECT_DOUBLE_EQ(dst.scale->getCurrentBaseValue(), 1.5);
    EXPECT_EQ(dst.mode->getCurrentValue(), 1);
    EXPECT_TRUE(dst.SWT_getAbstractionForWidget(7)->contentVisible());
    EXPECT_TRUE(dst.SWT_getAbstractionForWidget(3)->contentVisible());
    EXPECT_FALSE(dst.SWT_getAbstractionForWidget(99)->contentVisible());
    EXPECT_TRUE(dst.scale->SWT_getAbstractionForWidget(3)->contentVisible());
    EXPECT_FALSE(dst.scale->SWT_getAbstractionForWidget(7)->contentVisible());
}

TEST(StaticComplexAnimator, Version18HasNoExpandedRecords)
{
    Group src("transform");
    src.position->setCurrentBaseValue(2);
    src.rotation->setCurrentBaseValue(45);
    src.mode->setCurrentValue(1);
    // a version 18 record: each child's own data, nothing after
    const auto data = records::write([&](kWriteStream& dst) {
        for (const auto& child : src.ca_getChildren())
            child->prp_writeProperty_impl(dst);
        dst << 12345;
    });
    Group dst("transform");
    int after = 0;
    records::read(data, 18, [&](kReadStream& s) {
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
    xml.fIds.assign(7);
    xml.fIds.assign(3);
    Group src("transform");
    src.position->setCurrentBaseValue(4);
    src.mode->setCurrentValue(1);
    src.SWT_abstractionForWidget(sNoFuncs, 7)->setContentVisible(true);
    src.SWT_abstractionForWidget(sNoFuncs, 3)->setContentVisible(true);
    const auto ele = src.prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Transform");
    EXPECT_EQ(ele.attribute("open"), "1 0");
    QStringList tags;
    for (auto c = ele.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        tags << c.tagName();
    }
    EXPECT_EQ(tags, (QStringList{"Position", "Scale", "Rotation", "BlendMode"}));
    EXPECT_FALSE(ele.firstChildElement("Scale").hasAttribute("open"));
    EXPECT_EQ(ele.firstChildElement("BlendMode").attribute("value"), "1");

    Group dst("transform");
    dst.scale->setCurrentBaseValue(9);
    auto reduced = ele.cloneNode(true).toElement();
    reduced.removeChild(reduced.firstChildElement("Scale"));
    dst.SWT_abstractionForWidget(sNoFuncs, 3);
    dst.prp_readPropertyXKL(reduced, xml.importer());
    EXPECT_DOUBLE_EQ(dst.position->getCurrentBaseValue(), 4);
    EXPECT_DOUBLE_EQ(dst.scale->getCurrentBaseValue(), 9);
    EXPECT_EQ(dst.mode->getCurrentValue(), 1);
    EXPECT_TRUE(dst.SWT_getAbstractionForWidget(3)->contentVisible());

    auto broken = ele.cloneNode(true).toElement();
    broken.setAttribute("open", "1  0");
    EXPECT_THROW(dst.prp_readPropertyXKL(broken, xml.importer()), std::runtime_error);
}

TEST(StaticComplexAnimator, ChildrenSharingATagReadTheirOwnElements)
{
    // "left edge" and "Left Edge" both give the tag "LeftEdge"
    StaticComplexAnimator src("edges");
    const auto a = SelfRef::sCreate<QrealAnimator>("left edge");
    const auto b = SelfRef::sCreate<QrealAnimator>("Left Edge");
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
    dst.prp_readPropertyXKL(ele, xml.importer());
    EXPECT_DOUBLE_EQ(read[0]->getCurrentBaseValue(), 1);
    EXPECT_DOUBLE_EQ(read[1]->getCurrentBaseValue(), 2);
    EXPECT_DOUBLE_EQ(read[2]->getCurrentBaseValue(), 3);

    // an element missing at the end leaves the last of them as it was
    auto shorter = ele.cloneNode(true).toElement();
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
        if (!mContent.isEmpty())
            exp.processAsset(
                "data", [this](QIODevice* dst) { dst->write(mContent); }, false);
        return QrealAnimator::prp_writePropertyXKL_impl(exp);
    }
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override
    {
        QrealAnimator::prp_readPropertyXKL_impl(ele, imp);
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
        RuntimeIdToWriteId ids;
        QDomDocument doc;
        {
            const auto saver = std::make_shared<XklZipFileSaver>();
            saver->setPath(file);
            const auto exp = XklExporter::sCreate<XklExporter>(doc, saver, ids, "", "");
            doc.appendChild(src.prp_writePropertyXKL(*exp));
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
        EXPECT_EQ(later->mContent, laterContent.isEmpty() ? "first" : "later");
    }
}

TEST(ComboBoxProperty, ChoiceAndUndo)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto combo =
        SelfRef::sCreate<ComboBoxProperty>("position", QStringList{"above", "below"});
    scene->ca_addChild(combo);
    EXPECT_EQ(combo->getCurrentValueName(), "above");
    QList<int> values;
    QObject::connect(combo.get(), &ComboBoxProperty::valueChanged, [&](int v) { values << v; });
    combo->setCurrentValue(0);
    EXPECT_FALSE(scene->newUndoRedoSet());
    combo->setCurrentValue(1);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Set below");
    scene->undo();
    EXPECT_EQ(values, (QList<int>{1, 0}));
    ComboBoxProperty empty("e", {});
    EXPECT_EQ(empty.getCurrentValueName(), "null");

    records::XmlContext xml;
    auto ele = xml.fDoc.createElement("Combo");
    EXPECT_THROW(combo->prp_readPropertyXKL(ele, xml.importer()), std::runtime_error);
}

TEST(BoolProperty, ValueUndoAndXml)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto flag = SelfRef::sCreate<BoolProperty>("clip");
    scene->ca_addChild(flag);
    QList<bool> values;
    QObject::connect(flag.get(), &BoolProperty::valueChanged, [&](bool v) { values << v; });
    flag->setValue(false);
    EXPECT_FALSE(scene->newUndoRedoSet());
    flag->setValue(true);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Enable Property");
    scene->undo();
    EXPECT_EQ(values, (QList<bool>{true, false}));

    records::XmlContext xml;
    flag->setValue(true);
    const auto ele = flag->prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Combo");
    EXPECT_EQ(ele.attribute("value"), "true");
    for (const auto text : {"True", "1", ""}) {
        auto e = xml.fDoc.createElement("Combo");
        e.setAttribute("value", text);
        flag->prp_readPropertyXKL(e, xml.importer());
        EXPECT_FALSE(flag->getValue()) << text;
    }
}

struct MenuFixture : public ::testing::Test
{
    Document document;
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    QMenu qmenu;

    QAction* action(const QString& text)
    {
        for (const auto a : qmenu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

TEST_F(MenuFixture, PasteIsOneUndoStep)
{
    const auto a = SelfRef::sCreate<QrealAnimator>("a");
    const auto b = SelfRef::sCreate<QrealAnimator>("b");
    const auto other = SelfRef::sCreate<ComboBoxProperty>("c", QStringList{"x", "y"});
    scene->ca_addChild(a);
    scene->ca_addChild(b);
    scene->ca_addChild(other);
    a->setCurrentBaseValue(8);
    b->setCurrentBaseValue(2);
    scene->newUndoRedoSet();

    a->prp_selectionChangeTriggered(false);
    TypeMenu<Property> menu(&qmenu, scene.get(), nullptr);
    a->prp_setupTreeViewMenu(&menu);
    EXPECT_FALSE(action("Paste")->isEnabled());
    action("Copy")->trigger();
    ASSERT_NE(document.getPropertyClipboard(), nullptr);

    qmenu.clear();
    TypeMenu<Property> otherMenu(&qmenu, scene.get(), nullptr);
    other->prp_setupTreeViewMenu(&otherMenu);
    EXPECT_FALSE(action("Paste")->isEnabled());

    qmenu.clear();
    TypeMenu<Property> bMenu(&qmenu, scene.get(), nullptr);
    b->prp_setupTreeViewMenu(&bMenu);
    ASSERT_TRUE(action("Paste")->isEnabled());
    action("Paste")->trigger();
    EXPECT_DOUBLE_EQ(b->getCurrentBaseValue(), 8);
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Paste");
    scene->undo();
    EXPECT_DOUBLE_EQ(b->getCurrentBaseValue(), 2);
    scene->redo();
    EXPECT_DOUBLE_EQ(b->getCurrentBaseValue(), 8);
}

TEST_F(MenuFixture, KeyEntriesActOnEverySelectedAnimatorOnce)
{
    QList<qsptr<QrealAnimator>> anims;
    for (int i = 0; i < 3; i++) {
        anims << SelfRef::sCreate<QrealAnimator>(QString("v%1").arg(i));
        scene->ca_addChild(anims.last());
        anims.last()->prp_selectionChangeTriggered(i > 0);
    }
    TypeMenu<Property> menu(&qmenu, scene.get(), nullptr);
    for (const auto& anim : anims) {
        anim->setExpression(
            Expression::sCreate("", "", "return 1;", anim.get(), Expression::sQrealAnimatorTester));
        anim->prp_setupTreeViewMenu(&menu);
    }
    // the expression entries and the key entries once, each with its separator
    EXPECT_EQ(qmenu.actions().count(), 9);
    {
        struct Dialogs : DialogsInterface
        {
            mutable QStringList asked;
            std::shared_ptr<ShaderEffectCreator>
            execShaderChoice(const QString&,
                             const QList<std::shared_ptr<ShaderEffectCreator>>&) const override
            {
                return nullptr;
            }
            void showExpressionDialog(QrealAnimator* t) const override
            {
                asked << "edit " + t->prp_getName();
            }
            void showApplyExpressionDialog(QrealAnimator* t) const override
            {
                asked << "apply " + t->prp_getName();
            }
            void showDurationSettingsDialog(DurationRectangle*) const override {}
            bool execAnimationToPaint(const AnimationBox*, int&, int&, int&) const override
            {
                return false;
            }
            void showSceneSettingsDialog(Canvas*) const override {}
            void displayMessageToUser(const QString&, int) const override {}
            void showStatusMessage(const QString&, int) const override {}
        } dialogs;
        EXPECT_TRUE(action("Apply Expression...")->isEnabled());
        action("Set Expression")->trigger();
        action("Apply Expression...")->trigger();
        EXPECT_EQ(dialogs.asked, QStringList({"edit v0", "edit v1", "edit v2", "apply v0",
                                              "apply v1", "apply v2"}));
    }
    // with no dialogs service left the entries do nothing
    action("Set Expression")->trigger();
    scene->newUndoRedoSet();
    action("Clear Expression")->trigger();
    for (const auto& anim : anims)
        EXPECT_FALSE(anim->hasExpression());
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Change Expression");
    scene->undo();
    for (const auto& anim : anims)
        EXPECT_TRUE(anim->hasExpression());
    action("Add Key(s)")->trigger();
    for (const auto& anim : anims)
        EXPECT_EQ(anim->anim_getKeyCount(), 1);

    qmenu.clear();
    TypeMenu<Property> second(&qmenu, scene.get(), nullptr);
    anims.first()->prp_setupTreeViewMenu(&second);
    EXPECT_FALSE(action("Add Key(s)")->isEnabled());
    action("Delete Key(s)")->trigger();
    for (const auto& anim : anims)
        EXPECT_FALSE(anim->anim_hasKeys());
}

} // namespace
