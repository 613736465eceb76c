/*
 * Checks how a box's list of transform effects composes, saves, loads and is edited from menus.
 * The table sKinds ties each effect type to its name, XML tag and children, and both the round
 * trip and the menu test index it, so they share its order. Two of the tests write a sentinel
 * number after the binary list, which shows that the reader stopped at the exact end of the
 * record. The menu test works through a scene's selection and its undo stack.
 */
#include "core/Animators/recordhelpers.h"
#include "core/Animators/streamtable.h"
#include "core/Boxes/testbox.h"
#include "core/Boxes/testeffects.h"
#include "support/kelotest.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"
#include "ReadWrite/filefooter.h"
#include "TransformEffects/transformeffectcollection.h"
#include "canvas.h"
#include "undoredostack.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {

constexpr int sSentinel = 0x5eed;

TEST(TransformEffectCollection, EffectsComposeInListOrderSkippingSwitchedOff)
{
    TestBox box;
    const auto list = box.getTransformEffectCollection();
    QMatrix unchanged = box.getRelativeTransformAtFrame(3);
    EXPECT_EQ(unchanged, QMatrix());

    const auto first = SelfRef::sCreate<TestTransformEffect>(10);
    const auto off = SelfRef::sCreate<TestTransformEffect>(20);
    const auto last = SelfRef::sCreate<TestTransformEffect>(30);
    for (const auto& effect : {first, off, last})
        list->addChild(effect);
    off->setVisible(false);

    const QMatrix turned = box.getRelativeTransformAtFrame(3);
    QMatrix expected;
    expected.rotate(40);
    EXPECT_TRUE(qFuzzyCompare(turned, expected));
    // The last effect sees 10 from the first and nothing from the hidden one, then adds its own
    // 30, which makes the 40 above.
    EXPECT_DOUBLE_EQ(last->fSeenRot, 10);
}

TEST(TransformEffectCollection, ListRecordDependsOnTheFileVersion)
{
    TransformEffectCollection empty;
    const auto abstraction =
        kelotest::written([&](kWriteStream& s) { empty.SWT_writeAbstraction(s); });
    struct Case
    {
        int version;
        QByteArray record;
    };
    const QByteArray count = kelotest::written([](kWriteStream& s) { s << 0; });
    // Version 23 has no record, so nothing may be consumed. Version 24 has a count of 0, one extra
    // byte and the abstraction, and the current version does without that byte.
    const Case cases[] = {
        {23, QByteArray()},
        {24, count + QByteArray(1, '\1') + abstraction},
        {FileFooter::sCurrentVersion, count + abstraction},
    };
    for (const auto& c : cases) {
        const auto data = c.record + kelotest::written([](kWriteStream& s) { s << sSentinel; });
        TransformEffectCollection list;
        kelotest::readFrom(data, c.version, [&](kReadStream& s) {
            list.prp_readProperty(s);
            int sentinel;
            s >> sentinel;
            EXPECT_EQ(sentinel, sSentinel) << c.version;
        });
    }
}

// every kind with its name, XML tag and children, and a value off its default to carry
struct Kind
{
    TransformEffectType type;
    QString name;
    QString tag;
    QStringList children;
};

// Row i must be the type of the i-th add entry in the menu, since the menu test compares the two
// by index. Row 2 is also the effect that the round trip hides.
const Kind sKinds[] = {
    {TransformEffectType::track, "track", "Track", {"influence", "target"}},
    {TransformEffectType::followPath,
     "follow path",
     "FollowPath",
     {"target", "rotate", "length based", "complete", "influence"}},
    {TransformEffectType::followObject,
     "follow object",
     "FollowObject",
     {"target", "pos influence", "scale influence", "rot influence"}},
    {TransformEffectType::followObjectRelative,
     "follow object relative",
     "FollowObjectRelative",
     {"target", "pos influence", "scale influence", "rot influence"}},
    {TransformEffectType::parent,
     "parent",
     "Parent",
     {"target", "pos influence", "scale influence", "rot influence"}},
};

QStringList childNames(const Property* effect)
{
    QStringList names;
    const auto complex = static_cast<const ComplexAnimator*>(effect);
    for (int i = 0; i < complex->ca_getNumberOfChildren(); i++)
        names << complex->ca_getChildAt(i)->prp_getName();
    return names;
}

// the last animated child of each kind holds a number off its default
QrealAnimator* lastNumber(TransformEffect* effect)
{
    // Goes backwards and passes over children that are not a QrealAnimator. For track the last
    // child is the target, so influence is returned. Callers use the result without a check, so a
    // new kind needs at least one such child.
    for (int i = effect->ca_getNumberOfChildren() - 1; i >= 0; i--) {
        if (const auto number = qobject_cast<QrealAnimator*>(effect->ca_getChildAt(i)))
            return number;
    }
    return nullptr;
}

TEST(TransformEffectCollection, EveryKindRoundTripsInBothFormats)
{
    TransformEffectCollection src;
    for (const auto& kind : sKinds) {
        const auto effect = createTransformEffectForType(kind.type);
        EXPECT_EQ(effect->getType(), kind.type);
        EXPECT_EQ(effect->prp_getName(), kind.name);
        EXPECT_EQ(childNames(effect.get()), kind.children) << kind.name.toStdString();
        lastNumber(effect.get())->setCurrentBaseValue(0.25);
        src.addChild(effect);
    }
    // Switches off one effect in the middle to give the visibility check below a value that
    // differs from its neighbours.
    src.ca_getChildAt<TransformEffect>(2)->setVisible(false);
    const auto check = [](const TransformEffectCollection& read, const char* format) {
        // A failed ASSERT leaves only this lambda, which is enough to keep the loop from indexing
        // past the end of sKinds.
        ASSERT_EQ(read.ca_getNumberOfChildren(), int(std::size(sKinds))) << format;
        for (int i = 0; i < read.ca_getNumberOfChildren(); i++) {
            const auto effect = read.ca_getChildAt<TransformEffect>(i);
            EXPECT_EQ(effect->getType(), sKinds[i].type) << format;
            EXPECT_EQ(lastNumber(effect)->getEffectiveValue(), 0.25) << format;
            // only the binary record keeps the switch
            if (QString(format) == "binary") {
                EXPECT_EQ(effect->isVisible(), i != 2) << format;
            }
        }
    };

    const auto data = tabled::write([&](kWriteStream& dst) { src.prp_writeProperty(dst); });
    TransformEffectCollection fromBinary;
    tabled::read(data, [&](kReadStream& s) { fromBinary.prp_readProperty(s); });
    check(fromBinary, "binary");

    records::XmlContext ctx;
    const auto ele = src.prp_writePropertyXKL(ctx.exporter());
    EXPECT_EQ(ele.tagName(), "TransformEffects");
    for (int i = 0; i < int(std::size(sKinds)); i++) {
        const auto child = ele.childNodes().at(i).toElement();
        EXPECT_EQ(child.tagName(), sKinds[i].tag);
        // The type attribute is the enum's number, so renumbering TransformEffectType would change
        // what saved XML means.
        EXPECT_EQ(child.attribute("type"), QString::number(int(sKinds[i].type)));
    }
    TransformEffectCollection fromXml;
    fromXml.prp_readPropertyXKL(ele, ctx.importer());
    check(fromXml, "xml");
}

TEST(TransformEffectCollection, UnknownCodesAreSkippedOneByOne)
{
    TransformEffectCollection src;
    // The valid effect sits between two with unknown codes, so the reader has to get past a bad
    // record both before and after the good one.
    src.addChild(SelfRef::sCreate<TestTransformEffect>(5, TransformEffectType(5)));
    src.addChild(createTransformEffectForType(TransformEffectType::parent));
    src.addChild(SelfRef::sCreate<TestTransformEffect>(5, TransformEffectType(-1)));
    const auto data = tabled::write([&](kWriteStream& dst) {
        src.prp_writeProperty(dst);
        // The list ends with an unknown effect, so the sentinel only matches if that last record
        // was consumed in full.
        dst << sSentinel;
    });

    kelotest::clearShownMessages();
    TransformEffectCollection fromBinary;
    tabled::read(data, [&](kReadStream& s) {
        fromBinary.prp_readProperty(s);
        int sentinel;
        s >> sentinel;
        EXPECT_EQ(sentinel, sSentinel);
    });
    records::XmlContext ctx;
    TransformEffectCollection fromXml;
    fromXml.prp_readPropertyXKL(src.prp_writePropertyXKL(ctx.exporter()), ctx.importer());

    for (const auto read : {&fromBinary, &fromXml}) {
        ASSERT_EQ(read->ca_getNumberOfChildren(), 1);
        EXPECT_EQ(read->ca_getChildAt<TransformEffect>(0)->getType(), TransformEffectType::parent);
    }
    const auto& shown = kelotest::shownMessages();
    // Two unknown codes in each of two reads give four messages. The binary read comes first, so
    // the order is 5, -1, 5, -1.
    ASSERT_EQ(shown.count(), 4);
    for (const int i : {0, 2})
        EXPECT_TRUE(shown.at(i).text.contains("Invalid transform effect type '5'"));
    for (const int i : {1, 3})
        EXPECT_TRUE(shown.at(i).text.contains("Invalid transform effect type '-1'"));
}

QAction* findAction(const QMenu& menu, const QString& text)
{
    // Gives the first action with exactly this text, or null. Callers use the result directly and
    // so must ask for text that is in the menu.
    for (const auto action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

TEST(TransformEffectCollection, MenusAddToEachSelectedListAndDeleteUndoably)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto a = SelfRef::sCreate<TestBox>("a");
    const auto b = SelfRef::sCreate<TestBox>("b");
    scene->addContained(a);
    scene->addContained(b);
    const auto listA = a->getTransformEffectCollection();
    const auto listB = b->getTransformEffectCollection();
    scene->newUndoRedoSet();

    QMenu qMenu;
    // Both lists fill one menu, and entries they share must show up once, as the count of Clear
    // below checks.
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    listA->prp_setupTreeViewMenu(&menu);
    listB->prp_setupTreeViewMenu(&menu);
    QStringList texts;
    for (const auto action : qMenu.actions())
        texts << action->text();
    const QStringList adds = {"Add Track Effect", "Add Follow Path Effect",
                              "Add Follow Object Effect", "Add Follow Object Relative Effect",
                              "Add Parent Effect"};
    EXPECT_EQ(texts.mid(0, adds.count()), adds);
    EXPECT_TRUE(qMenu.actions().at(adds.count())->isSeparator());
    EXPECT_EQ(texts.count("Clear"), 1);
    EXPECT_FALSE(findAction(qMenu, "Clear")->isEnabled());

    // The actions work on the scene's selected properties, so one trigger has to add an effect to
    // both lists.
    scene->addToSelectedProps(listA);
    scene->addToSelectedProps(listB);
    for (int i = 0; i < adds.count(); i++) {
        findAction(qMenu, adds.at(i))->trigger();
        EXPECT_TRUE(scene->newUndoRedoSet());
        for (const auto list : {listA, listB}) {
            ASSERT_EQ(list->ca_getNumberOfChildren(), i + 1) << adds.at(i).toStdString();
            EXPECT_EQ(list->ca_getChildAt<TransformEffect>(i)->getType(), sKinds[i].type);
        }
    }
    // One undo takes back the last add in both lists, from five effects to four, so a trigger that
    // touches several lists is one undo step.
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Insert parent");
    scene->undo();
    EXPECT_EQ(listA->ca_getNumberOfChildren(), 4);
    EXPECT_EQ(listB->ca_getNumberOfChildren(), 4);

    // "Delete" on the effect menu removes each selected effect from its own list
    scene->removeFromSelectedProps(listA);
    scene->removeFromSelectedProps(listB);
    const auto trackA = listA->ca_getChildAt<TransformEffect>(0);
    const auto objectB = listB->ca_getChildAt<TransformEffect>(2);
    scene->addToSelectedProps(trackA);
    scene->addToSelectedProps(objectB);
    QMenu effectQMenu;
    TypeMenu<Property> effectMenu(&effectQMenu, scene.get(), nullptr);
    trackA->prp_setupTreeViewMenu(&effectMenu);
    objectB->prp_setupTreeViewMenu(&effectMenu);
    findAction(effectQMenu, "Delete")->trigger();
    EXPECT_EQ(listA->ca_getChildPropertyIndex(trackA), -1);
    EXPECT_EQ(listB->ca_getChildPropertyIndex(objectB), -1);
    EXPECT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    // Undo puts the same objects back at their old positions and not at the end of the list.
    EXPECT_EQ(listA->ca_getChildPropertyIndex(trackA), 0);
    EXPECT_EQ(listB->ca_getChildPropertyIndex(objectB), 2);
}

} // namespace
