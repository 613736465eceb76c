/*
 * Checks the list of blend effects on a box: how it is stored, which effects take part in drawing,
 * and how the user edits it. The storage tests write a known list and read it back, with an int
 * placed behind it to catch a reader that takes too many or too few bytes. File versions 11, 12
 * and 13 stand for a time before lists, before the effects' switch and after it. The later tests
 * use a scene, so targets, drops and menu actions run with a real undo stack.
 */
#include "core/Animators/recordhelpers.h"
#include "core/Animators/streamtable.h"
#include "core/Boxes/testbox.h"
#include "core/Boxes/testeffects.h"
#include "support/kelotest.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/comboboxproperty.h"
#include "Animators/intanimator.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Private/Tasks/simpletask.h"
#include "canvas.h"
#include "kmimedata.h"
#include "skia/skqtconversions.h"
#include "undoredostack.h"

#include "BlendEffects/blendeffectcollection.h"
#include "BlendEffects/moveblendeffect.h"
#include "BlendEffects/targetedblendeffect.h"
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// an int after the list shows that the list read exactly its own bytes
constexpr int sSentinel = 0x5eed;

// a move effect raised by 3 and hidden, then a targeted one placed below
void fillKnownKinds(BlendEffectCollection& list)
{
    // Each property is set off its default, so a reader that leaves the defaults in place is
    // noticed.
    const auto move = SelfRef::sCreate<MoveBlendEffect>();
    move->getZIndexAnimator()->setCurrentBaseValue(3);
    move->setVisible(false);
    list.addChild(move);
    const auto targeted = SelfRef::sCreate<TargetedBlendEffect>();
    targeted->getPositionProperty()->setCurrentValue(1);
    list.addChild(targeted);
}

// both formats keep the switch
void expectKnownKinds(const BlendEffectCollection& list)
{
    // A failed ASSERT leaves this helper only, not the calling test. It still keeps the casts
    // below from reaching for a child that is not there.
    ASSERT_EQ(list.ca_getNumberOfChildren(), 2);
    const auto move = dynamic_cast<MoveBlendEffect*>(list.childAt(0).get());
    ASSERT_TRUE(move);
    // The z-index is asked for at frame 0. It has no keys, so the frame makes no difference to the
    // value.
    EXPECT_EQ(move->zIndex(0), 3);
    EXPECT_FALSE(move->isVisible());
    const auto targeted = dynamic_cast<TargetedBlendEffect*>(list.childAt(1).get());
    ASSERT_TRUE(targeted);
    EXPECT_FALSE(targeted->above());
}

TEST(BlendEffectCollection, UnknownKindsAreSkippedOneByOne)
{
    BlendEffectCollection src;
    fillKnownKinds(src);
    // The unknown kind 5 goes between the two known ones. The reader has to step over exactly its
    // record, or the targeted effect behind it would be read from the wrong place.
    src.insertChild(SelfRef::sCreate<TestBlendEffect>(BlendEffectType(5)), 1);
    src.SWT_setVisible(true);
    const auto data = tabled::write([&](kWriteStream& dst) {
        src.prp_writeProperty(dst);
        dst << sSentinel;
    });

    // Messages are collected across tests, so the log is emptied to make the count below belong to
    // this read.
    kelotest::clearShownMessages();
    BlendEffectCollection dst;
    tabled::read(data, [&](kReadStream& s) {
        dst.prp_readProperty(s);
        int sentinel;
        s >> sentinel;
        EXPECT_EQ(sentinel, sSentinel);
    });
    expectKnownKinds(dst);
    EXPECT_TRUE(dst.SWT_isVisible());
    const auto& shown = kelotest::shownMessages();
    // One unknown effect gives one message, and reading goes on with the next effect instead of
    // giving up the list.
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown.at(0).whole().contains("createBlendEffectForType"));
    EXPECT_TRUE(shown.at(0).whole().contains("Invalid blend effect type '5'"));
}

TEST(BlendEffectCollection, KindsRoundTripInZippedXml)
{
    BlendEffectCollection src;
    fillKnownKinds(src);
    records::XmlContext xml;
    const auto ele = src.prp_writePropertyXKL(xml.exporter());
    ASSERT_FALSE(ele.isNull());
    // The kinds are stored as numbers, so these codes must stay the same for saved files to keep
    // their meaning.
    EXPECT_EQ(ele.firstChildElement().attribute("type"), "0");
    EXPECT_EQ(ele.lastChildElement().attribute("type"), "1");
    BlendEffectCollection dst;
    dst.prp_readPropertyXKL(ele, xml.importer());
    expectKnownKinds(dst);
}

// The box's switch is an attribute written only while on: a list that is off writes the element
// it did before the attribute (none while empty), and such an element reads off.
TEST(BlendEffectCollection, TheSwitchRoundTripsInZippedXmlAndOlderElementsReadOff)
{
    // The four cases are all the combinations of the switch and a filled list. Only an empty list
    // that is off writes no element.
    const struct
    {
        bool shown;
        bool effects;
        // the element written, as its attribute and child count say; "none" for no element
        std::string element;
    } cases[] = {
        {false, false, "none"},
        {false, true, "shown= children 2"},
        {true, false, "shown=true children 0"},
        {true, true, "shown=true children 2"},
    };
    // A missing attribute reads as an empty string, so an element without the switch is described
    // as "shown=" with nothing behind it.
    const auto describe = [](const QDomElement& ele) {
        return ele.isNull() ? std::string("none")
                            : QString("shown=%1 children %2")
                                  .arg(ele.attribute("shown"))
                                  .arg(ele.childNodes().count())
                                  .toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        BlendEffectCollection src;
        if (c.effects)
            fillKnownKinds(src);
        src.SWT_setVisible(c.shown);
        records::XmlContext xml;
        const auto ele = src.prp_writePropertyXKL(xml.exporter());
        EXPECT_EQ(describe(ele), c.element);
        // With no element there is nothing to read back, so the case ends here.
        if (ele.isNull())
            continue;
        BlendEffectCollection dst;
        dst.prp_readPropertyXKL(ele, xml.importer());
        EXPECT_EQ(dst.SWT_isVisible(), c.shown);
        if (c.effects)
            expectKnownKinds(dst);

        // as files from before the attribute hold it
        auto older = ele.cloneNode().toElement();
        // The element is a copy, so removing the attribute does not touch the one checked above.
        older.removeAttribute("shown");
        BlendEffectCollection old;
        // Switched on first, so that the read has to turn it off. Starting from off, the test
        // would pass even if the reader ignored the missing attribute.
        old.SWT_setVisible(true);
        old.prp_readPropertyXKL(older, xml.importer());
        EXPECT_FALSE(old.SWT_isVisible());
    }
}

TEST(BlendEffectCollection, OnlyTheTwoKindsHaveCodes)
{
    EXPECT_TRUE(dynamic_cast<MoveBlendEffect*>(createBlendEffectForType(BlendEffectType(0)).get()));
    EXPECT_TRUE(
        dynamic_cast<TargetedBlendEffect*>(createBlendEffectForType(BlendEffectType(1)).get()));
    // The codes just outside the valid pair 0 and 1, one on each side. Both must fail with a
    // message that names the code.
    for (const int code : {-1, 2}) {
        const auto failure =
            kelotest::failureOf([code]() { createBlendEffectForType(BlendEffectType(code)); });
        EXPECT_NE(failure.find("Invalid blend effect type '" + std::to_string(code) + "'"),
                  std::string::npos)
            << failure;
    }
}

// In version 11 the list has no bytes of its own, so reading it must take nothing and leave the
// int for the next read.
TEST(BlendEffectCollection, FilesBeforeListsHoldNoRecord)
{
    const auto data = kelotest::written([](kWriteStream& dst) { dst << sSentinel; });
    BlendEffectCollection list;
    kelotest::readFrom(data, 11, [&](kReadStream& s) {
        list.prp_readProperty(s);
        int sentinel;
        s >> sentinel;
        EXPECT_EQ(sentinel, sSentinel);
    });
    EXPECT_FALSE(list.ca_hasChildren());
}

// The switch is one byte behind the children, so an older record is the same data without that
// byte.
TEST(BlendEffectCollection, EffectRecordsGainTheirSwitchInVersion13)
{
    TestBlendEffect effect;
    effect.setVisible(false);
    // Naming the base class skips the effect's own writer and gives the record as it was before
    // the switch.
    const auto childrenOnly = kelotest::written(
        [&](kWriteStream& dst) { effect.StaticComplexAnimator::prp_writeProperty_impl(dst); });
    const auto full =
        kelotest::written([&](kWriteStream& dst) { effect.prp_writeProperty_impl(dst); });
    // The length is given explicitly because the byte is zero: built from a plain string it would
    // count as the end and add nothing.
    EXPECT_EQ(full, childrenOnly + QByteArray(1, '\0'));

    TestBlendEffect old;
    // The effect reads as visible, and no byte is asked for beyond the end of the shorter record.
    kelotest::readFrom(childrenOnly, 12, [&](kReadStream& s) { old.prp_readProperty_impl(s); });
    EXPECT_TRUE(old.isVisible());
    TestBlendEffect current;
    kelotest::readFrom(full, 13, [&](kReadStream& s) { current.prp_readProperty_impl(s); });
    EXPECT_FALSE(current.isVisible());
}

// hidden effects take no part in drawing but keep their box-list entries, and a
// box whose blend effects are off consults none of them
TEST(BlendEffectCollection, SetupsReachTheEffectsTheyShould)
{
    // Counts how often each effect is called on each route, once with the box's blend effects off
    // and once with them on.
    TestBox box;
    const auto shown = SelfRef::sCreate<TestBlendEffect>();
    const auto hidden = SelfRef::sCreate<TestBlendEffect>();
    box.getBlendEffectCollection()->addChild(shown);
    box.getBlendEffectCollection()->addChild(hidden);
    hidden->setVisible(false);

    QList<DelayedDrawFunc> draws;
    QList<DelayedPlacementFunc> placements;
    int index = 0;
    // The drawing setup goes through the box, which checks its switch. The other two calls go
    // straight to the collection and so reach the effects in both rounds.
    const auto runAll = [&]() {
        box.detachedBlendSetup(nullptr, kFilterQuality::none, index, draws);
        box.getBlendEffectCollection()->detachedBlendUISetup(index, placements);
        box.getBlendEffectCollection()->drawBlendSetup(nullptr);
    };
    runAll();
    EXPECT_EQ(shown->fCalls[2], 0);

    box.setBlendEffectsVisible(true);
    runAll();
    // The box's route counts 1, from the round with the switch on, and the direct ones count 2.
    // The hidden effect keeps its 2 for the box-list entries and has 0 for drawing.
    const int shownCalls[4] = {0, 2, 1, 2};
    const int hiddenCalls[4] = {0, 2, 0, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(shown->fCalls[i], shownCalls[i]) << i;
        EXPECT_EQ(hidden->fCalls[i], hiddenCalls[i]) << i;
    }
}

} // namespace

namespace {

// A scene with a box carrying blend effects, a second box and an ellipse.
class ClipFixture : public ::testing::Test
{
protected:
    // The pointers are converted to one common type because the list in braces needs it. The
    // closing set keeps this setup out of the steps that the tests undo.
    ClipFixture()
    {
        for (const auto& obj : {qsptr<kBoxOrSound>(box), qsptr<kBoxOrSound>(other),
                                qsptr<kBoxOrSound>(ellipse), qsptr<kBoxOrSound>(group)})
            scene->insertContained(scene->getContained().count(), obj);
        ellipse->setCenter(QPointF(40, 30));
        ellipse->setRadius(10);
        box->getBlendEffectCollection()->addChild(effect);
        box->setBlendEffectsVisible(true);
        scene->newUndoRedoSet();
    }
    BlendEffectCollection* list() const { return box->getBlendEffectCollection(); }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<TestBox> box = SelfRef::sCreate<TestBox>("box");
    qsptr<TestBox> other = SelfRef::sCreate<TestBox>("other");
    qsptr<Circle> ellipse = SelfRef::sCreate<Circle>();
    qsptr<ContainerBox> group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    qsptr<TargetedBlendEffect> effect = SelfRef::sCreate<TargetedBlendEffect>();
};

// A clip path needs a box with a path, so the group and the plain test box are refused and the
// ellipse is taken.
TEST_F(ClipFixture, ClipPathTakesAPathBoxOnly)
{
    BoxTargetProperty* const clip = effect->getClipPathProperty();
    const kMimeData ellipseData({ellipse.get()});
    const kMimeData groupData({group.get()});
    const kMimeData boxData({other.get()});
    EXPECT_FALSE(clip->SWT_dropSupport(&groupData));
    EXPECT_FALSE(clip->SWT_dropSupport(&boxData));
    ASSERT_TRUE(clip->SWT_drop(&ellipseData));
    EXPECT_EQ(effect->clipPathSource(), ellipse.get());
    // Centre (40, 30) and radius 10 give a box from (30, 20) that is 20 wide and 20 high.
    EXPECT_EQ(toQRectF(effect->clipPath(0).computeTightBounds()), QRectF(30, 20, 20, 20));

    // a clip box that leaves the scene leaves the effect without a clip path
    scene->removeContained(ellipse);
    // The tasks queued by the removal are run before the effect is checked.
    SimpleTask::sProcessAll();
    EXPECT_FALSE(effect->isPathValid());
    EXPECT_TRUE(effect->clipPath(0).isEmpty());
}

// An edit of the clip box changes what the effect's box looks like, so the effect has to announce
// a change although none of its own values moved.
TEST_F(ClipFixture, ClipBoxEditsRenderTheEffectsBoxAgain)
{
    effect->getClipPathProperty()->setTarget(ellipse.get());
    int changes = 0;
    QObject::connect(effect.get(), &Property::prp_absFrameRangeChanged, [&]() { changes++; });
    ellipse->setRadius(12);
    EXPECT_GT(changes, 0);
    // the previous clip box no longer reaches the effect
    effect->getClipPathProperty()->setTarget(nullptr);
    // Reset after the target is cleared, because clearing it is a change of the effect too and may
    // be counted.
    changes = 0;
    ellipse->setRadius(14);
    EXPECT_EQ(changes, 0);
}

// Dropping an effect on another box's list copies it. The copy must refer to the same clip box and
// target as the original, not to copies of them.
TEST_F(ClipFixture, CopiedEffectKeepsItsTargets)
{
    effect->getClipPathProperty()->setTarget(ellipse.get());
    effect->getTargetProperty()->setTarget(other.get());
    effect->getPositionProperty()->setCurrentValue(1);
    const kMimeData dragged({effect.get()});
    BlendEffectCollection* const otherList = other->getBlendEffectCollection();
    ASSERT_TRUE(otherList->SWT_dropSupport(&dragged));
    ASSERT_TRUE(otherList->dropInto(0, &dragged, true));
    ASSERT_EQ(otherList->ca_getNumberOfChildren(), 1);
    const auto copy = dynamic_cast<TargetedBlendEffect*>(otherList->childAt(0).get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, effect.get());
    // The original stays in its own list, so the drop is not a move.
    EXPECT_EQ(list()->ca_getNumberOfChildren(), 1);
    EXPECT_EQ(copy->clipPathSource(), ellipse.get());
    EXPECT_EQ(copy->target(), other.get());
    EXPECT_FALSE(copy->above());
}

// Runs the menu actions as a user would and undoes each step. The undo sets are closed by hand, as
// the test has no event loop that would end a user action.
TEST_F(ClipFixture, MenusAppendClearAndDeleteUndoably)
{
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    // The list is put into the scene's selection before its menu is built, and the same is done
    // for the single effect further down.
    scene->addToSelectedProps(list());
    list()->prp_setupTreeViewMenu(&menu);
    // Finds an action by its text and gives null if there is none. The ASSERTs below check all
    // three before one is triggered.
    const auto action = [&qMenu](const QString& text) -> QAction* {
        for (const auto action : qMenu.actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    };
    ASSERT_TRUE(action("New Move Effect"));
    ASSERT_TRUE(action("New Targeted Effect"));
    ASSERT_TRUE(action("Clear"));

    action("New Move Effect")->trigger();
    action("New Targeted Effect")->trigger();
    ASSERT_EQ(list()->ca_getNumberOfChildren(), 3);
    EXPECT_EQ(list()->childAt(0), effect);
    EXPECT_TRUE(dynamic_cast<MoveBlendEffect*>(list()->childAt(1).get()));
    EXPECT_TRUE(dynamic_cast<TargetedBlendEffect*>(list()->childAt(2).get()));
    // Both new effects fall into one set, so a single undo removes them together and leaves the
    // fixture's effect.
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(list()->ca_getNumberOfChildren(), 1);
    scene->newUndoRedoSet();

    action("Clear")->trigger();
    EXPECT_FALSE(list()->ca_hasChildren());
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Clear");
    scene->undo();
    // Undo puts the same object back and not a copy, so pointers held elsewhere still match.
    EXPECT_EQ(list()->childAt(0), effect);
    scene->newUndoRedoSet();

    QMenu effectMenu;
    TypeMenu<Property> effectTypeMenu(&effectMenu, scene.get(), nullptr);
    scene->addToSelectedProps(effect.get());
    effect->prp_setupTreeViewMenu(&effectTypeMenu);
    ASSERT_FALSE(effectMenu.actions().isEmpty());
    // The action is triggered by its place in the menu, so its text is checked first to be sure
    // that it is the one that deletes.
    ASSERT_EQ(effectMenu.actions().first()->text(), "Delete");
    effectMenu.actions().first()->trigger();
    EXPECT_FALSE(list()->ca_hasChildren());
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(list()->childAt(0), effect);
}

} // namespace
