/*
 * Checks how properties clean and validate names, convert frames, report ancestry changes, take
 * part in selection, and undo renames and pastes. The name and frame tests work on free-standing
 * properties, while the others hang them into a Canvas, which supplies the undo stack, the
 * selection and the path root. Recorded changes collect until newUndoRedoSet closes them into one
 * step, so a test calls it after its setup and again after the action it wants to undo. The paste
 * tests at the end compare whole animators as text before and after each undo and redo.
 */
#include "menufixture.h"
#include "testanimators.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/comboboxproperty.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Animators/qstringanimator.h"
#include "Boxes/rectanglebox.h"
#include "propertyclipboard.h"
#include "typemenu.h"
#include "undoredostack.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

TEST(PropertyNames, FixName)
{
    // Leading blanks and digits go until a character that may open a name, so "  12 ab$c " loses "
    // 12 ", the "$" and the final blank, which leaves "abc". When nothing is left, as with "123",
    // the result is the fallback "Object 0".
    const QList<std::pair<QString, QString>> cases = {
        {"  12 ab$c ", "abc"},
        {"123", "Object 0"},
        {"$%", "Object 0"},
        {"Fill color", "Fill color"},
        {"a $b", "a b"},
        // only ASCII letters and digits stay; a leading underscore stays
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9 2"), "t 2"},
        {QString::fromUtf8("a\xd9\xa3"
                           "b"),
         "ab"},
        {"1 _a", "_a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Property::prp_sFixName(c.first), c.second) << c.first;
}

TEST(PropertyNames, ValidateName)
{
    // Each input breaks a different rule, except the last two, which share one message. The
    // accented word is reported for its characters and not for its first letter.
    const QList<std::pair<QString, QString>> failures = {
        {"", "Name cannot be empty"},
        {"1st", "Name has to start with a letter"},
        {"a b ", "Name cannot end with a space"},
        {"a-b", "Invalid characters used"},
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "Invalid characters used"},
    };
    for (const auto& c : failures) {
        // The preset text shows both sides of the contract: a failure overwrites it, and a valid
        // name further down leaves it as it was.
        QString error = "unchanged";
        EXPECT_FALSE(Property::prp_sValidateName(c.first, &error)) << c.first;
        EXPECT_EQ(error, c.second) << c.first;
    }
    QString error = "unchanged";
    EXPECT_TRUE(Property::prp_sValidateName("Fill color", &error));
    EXPECT_EQ(error, "unchanged");
}

TEST(PropertyNames, TagNames)
{
    // Words are joined with their first character in upper case. A double blank adds no empty
    // word, and a leading digit has no upper case, so "2d scale" becomes "2dScale".
    const QList<std::pair<QString, QString>> cases = {
        {"fill color", "FillColor"},
        {"transform", "Transform"},
        {"a  b", "AB"},
        {"2d scale", "2dScale"},
        {"", ""},
        {"gradient points", "GradientPoints"},
    };
    for (const auto& c : cases) {
        ValAnimator prop(c.first);
        EXPECT_EQ(prop.prp_tagNameXKL(), c.second) << c.first;
    }
}

TEST(PropertyFrames, ShiftConversions)
{
    // With a shift of 10, absolute frame 25 is relative frame 15, and 2.5 becomes -7.5. The range
    // limits stand for an open end and so pass through unshifted.
    ShiftedGroup group("group", 10);
    EXPECT_EQ(group.prp_absFrameToRelFrame(25), 15);
    EXPECT_EQ(group.prp_relFrameToAbsFrame(iValueRange::EMAX), iValueRange::EMAX);
    EXPECT_EQ(group.prp_absFrameToRelFrame(iValueRange::EMIN), iValueRange::EMIN);
    EXPECT_DOUBLE_EQ(group.prp_absFrameToRelFrameF(2.5), -7.5);
    // EMAX - 0.2 is not the limit itself, but adding 10 would go past it, so the result is held at
    // EMAX.
    EXPECT_DOUBLE_EQ(group.prp_relFrameToAbsFrameF(iValueRange::EMAX - 0.2), iValueRange::EMAX);
}

TEST(PropertyFrames, InheritedShiftReportsTheUnion)
{
    const auto anim = SelfRef::sCreate<ValAnimator>("value");
    QList<iValueRange> reported;
    QObject::connect(anim.get(), &Property::prp_absFrameRangeChanged,
                     [&](const iValueRange& r, bool) { reported << r; });
    // The shift is already 0, so setting it again must not report a change.
    anim->prp_setInheritedFrameShift(0, nullptr);
    EXPECT_TRUE(reported.isEmpty());
    // Going from 0 to 5 touches the frames of the old and the new placement, yet it must arrive as
    // one report. Here that report covers the whole range.
    anim->prp_setInheritedFrameShift(5, nullptr);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.first(), iValueRange::EMINMAX);
}

// counts through a member function, the other way a receiver connects
struct FrameChangeCounter : public QObject
{
    void count(UpdateReason) { fCount++; }
    int fCount = 0;
};

// A keyed value's frame step is emitted only on the properties something listens
// to, so each way of connecting must mark the property as heard.
TEST(PropertyFrames, FrameStepsReachListenersOfTheValueAndItsAncestors)
{
    // Names the property the counter listens on: the keyed red channel itself, its direct parent
    // the colour, or the group above both.
    enum class On
    {
        value,
        parent,
        colour
    };
    // Both connection styles are crossed with all three listening places, which gives six runs.
    // Each builds its own tree, so no earlier connection can mark a property as heard.
    for (const bool functor : {true, false}) {
        for (const On on : {On::value, On::parent, On::colour}) {
            SCOPED_TRACE(testing::Message() << functor << "/" << int(on));
            const auto parent = SelfRef::sCreate<ShiftedGroup>("group", 0);
            const auto colour = SelfRef::sCreate<ColorAnimator>("colour");
            parent->ca_addChild(colour);
            // the red channel, keyed from 0 to 1
            const auto red = colour->ca_getChildAt<QrealAnimator>(0);
            red->anim_appendKey(StdSelfRef::sCreate<QrealKey>(0, 0, red));
            red->anim_appendKey(StdSelfRef::sCreate<QrealKey>(1, 10, red));
            // The casts give the branches of the conditional the common type Property*, because
            // the three pointers have different classes.
            Property* const target = on == On::value    ? static_cast<Property*>(red)
                                     : on == On::parent ? static_cast<Property*>(parent.get())
                                                        : colour.get();
            // The counter is connected only after the keys are in place, so appending them is not
            // counted. It is also the context object of the functor connection, so Qt drops that
            // connection when the counter goes.
            FrameChangeCounter counter;
            if (functor) {
                QObject::connect(target, &Property::prp_currentFrameChanged, &counter,
                                 [&counter](UpdateReason) { counter.fCount++; });
            } else {
                QObject::connect(target, &Property::prp_currentFrameChanged, &counter,
                                 &FrameChangeCounter::count);
            }
            // Frame 5 lies between the keys at 0 and 10, so the value moves. Frame 20 is past the
            // last key, but the value still changes to the held 1, which makes the second report.
            parent->anim_setAbsFrame(5);
            parent->anim_setAbsFrame(20);
            // past the last key the value holds: no report
            parent->anim_setAbsFrame(30);
            EXPECT_EQ(counter.fCount, 2);
        }
    }
}

// Gives each test its own scene, so undo history and selection start empty. The stack pointer is
// borrowed from the scene and must not outlive it.
struct SceneFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    UndoRedoStack* stack() { return scene->getUndoRedoStack(); }
};

TEST_F(SceneFixture, RenameIsOneUndoStepNamedRename)
{
    const auto prop = SelfRef::sCreate<ValAnimator>("opacity");
    int nameSignals = 0;
    QObject::connect(prop.get(), &Property::prp_nameChanged, [&]() { nameSignals++; });

    // without a scene nothing is recorded, the rename still happens
    prop->prp_setNameAction("alpha");
    EXPECT_EQ(prop->prp_getName(), "alpha");
    EXPECT_FALSE(stack()->recording());

    // From here on the property finds a scene above it, so a rename has an undo stack to record
    // into.
    scene->ca_addChild(prop);
    EXPECT_EQ(prop->getParentScene(), scene.get());
    // The name is already "alpha", so this rename must neither open a step nor emit a signal.
    prop->prp_setNameAction("alpha");
    EXPECT_FALSE(stack()->recording());
    prop->prp_setNameAction("beta");
    // Closes the recorded rename into a step. The step's text and the undo below depend on this
    // call.
    scene->newUndoRedoSet();
    EXPECT_EQ(stack()->undoText(), "Undo Rename");
    scene->undo();
    EXPECT_EQ(prop->prp_getName(), "alpha");
    scene->redo();
    EXPECT_EQ(prop->prp_getName(), "beta");
    // The four signals are the rename to "alpha" outside the scene, the one to "beta", the undo
    // and the redo. The repeated "alpha" adds none.
    EXPECT_EQ(nameSignals, 4);
}

TEST_F(SceneFixture, UndoOfADestroyedPropertyDoesNothing)
{
    auto prop = SelfRef::sCreate<ValAnimator>("opacity");
    scene->ca_addChild(prop);
    prop->prp_setNameAction("other");
    scene->newUndoRedoSet();
    scene->ca_removeChild(prop);
    // The test drops its own reference after the scene has let go of the property, so the recorded
    // rename must not rely on its target still being there.
    prop.reset();
    scene->undo();
    // The step is used up although it had nothing to change: it moves from the undo side to the
    // redo side instead of blocking the history.
    EXPECT_FALSE(stack()->canUndo());
    EXPECT_TRUE(stack()->canRedo());
}

TEST_F(SceneFixture, SelectionByRowClicks)
{
    QList<qsptr<ValAnimator>> props;
    for (int i = 0; i < 4; i++) {
        props << SelfRef::sCreate<ValAnimator>(QString("p%1").arg(i));
        scene->ca_addChild(props.last());
    }
    // The argument tells whether the click extends the selection. False starts a new selection
    // with this property, and true adds to what is there.
    props[0]->prp_selectionChangeTriggered(false);
    props[1]->prp_selectionChangeTriggered(true);
    props[2]->prp_selectionChangeTriggered(true);
    EXPECT_EQ(scene->getSelectedProps().count(), 3);

    // An extending click on a selected property takes it out again. The others keep their order,
    // p0 before p2.
    props[1]->prp_selectionChangeTriggered(true);
    EXPECT_EQ(scene->getSelectedProps(), (QList<Property*>{props[0].get(), props[2].get()}));
    EXPECT_FALSE(props[1]->prp_isSelected());

    // A plain click drops p0 and p2 and leaves p3 alone selected, so both the scene's list and the
    // flag on each property have to follow.
    props[3]->prp_selectionChangeTriggered(false);
    EXPECT_EQ(scene->getSelectedProps(), QList<Property*>{props[3].get()});
    EXPECT_FALSE(props[0]->prp_isSelected());
    EXPECT_TRUE(props[3]->prp_isSelected());

    // leaving the tree leaves the selection
    scene->ca_removeChild(props[3]);
    EXPECT_TRUE(scene->getSelectedProps().isEmpty());
    EXPECT_FALSE(props[3]->prp_isSelected());
}

// A number selected by a click on its row, whose box is deleted and then let go by the undo
// history: the selection forgets it, and the next click selects without calling into it.
TEST_F(SceneFixture, APropertyDestroyedWithItsBoxLeavesTheSelection)
{
    auto box = SelfRef::sCreate<RectangleBox>();
    scene->addContained(box);
    // QPointer watches the animator without keeping it alive and turns null when it is destroyed,
    // which the test checks below.
    const QPointer<Property> opacity = box->getBoxTransformAnimator()->getOpacityAnimator();
    opacity->prp_selectionChangeTriggered(false);
    ASSERT_EQ(scene->getSelectedProps(), QList<Property*>{opacity.data()});
    scene->removeContained(box);
    // The test's reference has to go before the history is cleared, or the box would live on and
    // the case would not be reached.
    box.reset();
    scene->newUndoRedoSet();
    // Clearing the history releases the removal step, which still held the box for a possible
    // undo.
    scene->getUndoRedoStack()->clear();
    // An assertion and not an expectation, because with the animator still alive the checks below
    // would prove nothing.
    ASSERT_TRUE(opacity.isNull());
    EXPECT_TRUE(scene->getSelectedProps().isEmpty());

    const auto other = SelfRef::sCreate<ValAnimator>("other");
    scene->ca_addChild(other);
    other->prp_selectionChangeTriggered(false);
    EXPECT_EQ(scene->getSelectedProps(), QList<Property*>{other.get()});
}

TEST_F(SceneFixture, SceneAndPathFollowTheAncestry)
{
    const auto group = SelfRef::sCreate<ShiftedGroup>("group");
    const auto child = SelfRef::sCreate<ValAnimator>("child");
    // The child joins the group while the group has no scene, so the later scene change has to
    // travel down through the group.
    group->ca_addChild(child);
    QList<Canvas*> scenes;
    QObject::connect(child.get(), &Property::prp_sceneChanged,
                     [&](Canvas*, Canvas* newScene) { scenes << newScene; });
    scene->ca_addChild(group);
    // The child hears of its new scene exactly once, although only its parent was added.
    EXPECT_EQ(scenes, QList<Canvas*>{scene.get()});
    QStringList path;
    child->prp_getFullPath(path);
    // The path runs from the scene down to the property itself, both ends included.
    EXPECT_EQ(path, (QStringList{"Scene", "group", "child"}));
    scene->ca_removeChild(group);
    // The child is still in the group but the group has left the scene, so the child has no scene
    // either.
    EXPECT_EQ(child->getParentScene(), nullptr);
}

// Ancestry changes reach every descendant once; a sibling that a handler takes
// out of the tree meanwhile hears nothing more, even when that destroys it.
TEST_F(SceneFixture, AncestryReachesGrandchildrenAndSkipsWhatHandlersRemove)
{
    const auto group = SelfRef::sCreate<ShiftedGroup>("group");
    const auto middle = SelfRef::sCreate<ShiftedGroup>("middle");
    const auto leaf = SelfRef::sCreate<ValAnimator>("leaf");
    const auto last = SelfRef::sCreate<ValAnimator>("last");
    middle->ca_addChild(leaf);
    group->ca_addChild(middle);
    QPointer<ValAnimator> doomed;
    {
        // The block ends the test's own reference, so the group alone keeps this child alive and
        // removing it there destroys it.
        const auto held = SelfRef::sCreate<ValAnimator>("doomed");
        doomed = held.get();
        group->ca_addChild(held);
    }
    // Added after the doomed child, so the walk over the children has to go on correctly past the
    // one that vanished.
    group->ca_addChild(last);
    // The middle group stands before the doomed child, so this handler runs while that child is
    // still waiting for its turn. The check on the pointer makes later calls harmless once the
    // child is gone.
    QObject::connect(middle.get(), &Property::prp_ancestorChanged, [&]() {
        if (doomed)
            group->ca_removeChild(doomed->ref<Property>());
    });
    int leafScenes = 0;
    int leafPaths = 0;
    QObject::connect(leaf.get(), &Property::prp_sceneChanged, [&]() { leafScenes++; });
    QObject::connect(leaf.get(), &Property::prp_pathChanged, [&]() { leafPaths++; });

    scene->ca_addChild(group);
    EXPECT_TRUE(doomed.isNull());
    EXPECT_EQ(leafScenes, 1);
    EXPECT_EQ(leaf->getParentScene(), scene.get());
    EXPECT_EQ(last->getParentScene(), scene.get());

    // Entering the scene may have changed the path already, so the count restarts to measure the
    // rename alone.
    leafPaths = 0;
    // The renamed group is two levels above the leaf, which must still hear of the new path, and
    // only once.
    group->prp_setName("renamed");
    EXPECT_EQ(leafPaths, 1);
    QStringList path;
    leaf->prp_getFullPath(path);
    EXPECT_EQ(path, (QStringList{"Scene", "renamed", "middle", "leaf"}));

    // moved elsewhere, the leaf follows its new ancestry only
    middle->ca_removeChild(leaf);
    const auto other = SelfRef::sCreate<ShiftedGroup>("other");
    other->ca_addChild(leaf);
    EXPECT_EQ(leaf->getParentScene(), nullptr);
    // Moving the leaf may itself have reported a scene change, so the counter restarts before the
    // old group is taken away.
    leafScenes = 0;
    // The leaf now belongs to the other group, so removing its former ancestor must not reach it.
    scene->ca_removeChild(group);
    EXPECT_EQ(leafScenes, 0);
    scene->ca_addChild(other);
    EXPECT_EQ(leafScenes, 1);
    EXPECT_EQ(leaf->getParentScene(), scene.get());
}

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
    // Closes the starting values into a step of their own, so undoing the paste stops at 2 and not
    // at the value before that.
    scene->newUndoRedoSet();

    a->prp_selectionChangeTriggered(false);
    TypeMenu<Property> menu(&qmenu, scene.get(), nullptr);
    a->prp_setupTreeViewMenu(&menu);
    // Nothing has been copied yet, so there is nothing to paste.
    EXPECT_FALSE(action("Paste")->isEnabled());
    action("Copy")->trigger();
    ASSERT_NE(document.getPropertyClipboard(), nullptr);

    // The menus built here fill the same qmenu. Without clearing, the Paste entry of the previous
    // property would still be in it.
    qmenu.clear();
    TypeMenu<Property> otherMenu(&qmenu, scene.get(), nullptr);
    other->prp_setupTreeViewMenu(&otherMenu);
    // The clipboard holds a number property, which a combo box property cannot take over, so Paste
    // stays disabled.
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

// The overloads of valueAt and setValue hide the different accessors of number and text animators,
// so the templates below serve both.
qreal valueAt(const QrealAnimator& anim, const int frame)
{
    return anim.getBaseValue(frame);
}

QString valueAt(const QStringAnimator& anim, const int frame)
{
    return anim.getValueAtRelFrame(frame);
}

// Keys and values of an animator over the frames the cases use, as one text.
template <class A> QString keysAndValues(const A& anim)
{
    QStringList out;
    // Frames 0 to 10 include every key frame used in the cases. A key at frame 5 with value 20
    // shows as "*5=20", and a frame without a key has no star.
    for (int frame = 0; frame <= 10; frame++) {
        out << QString("%1%2=%3")
                   .arg(anim.anim_getKeyAtRelFrame(frame) ? "*" : "")
                   .arg(frame)
                   .arg(valueAt(anim, frame));
    }
    return out.join(' ');
}

void setValue(QrealAnimator& anim, const int value)
{
    anim.setCurrentBaseValue(value);
}

void setValue(QStringAnimator& anim, const int value)
{
    anim.setCurrentValue(QString::number(value));
}

// Keys at the given frames, valued from the first value on; without frames just the value.
template <class A>
void giveKeys(Canvas& scene, A& anim, const QList<int>& frames, const int firstValue)
{
    int value = firstValue;
    if (frames.isEmpty())
        return setValue(anim, value);
    // The frame is set first, so that the key is made there and the value lands on that key.
    // Frames 0 and 10 with first value 1 give the keys 0=1 and 10=2.
    for (const int frame : frames) {
        scene.anim_setAbsFrame(frame);
        anim.anim_saveCurrentValueAsKey();
        setValue(anim, value++);
    }
    // Back to frame 0, so the next animator and the paste do not start at the last key's frame.
    scene.anim_setAbsFrame(0);
}

// A pasted property is the copied one, keys and all; undo gives back the target as it was.
template <class A> void checkPasteOverKeys(MenuFixture& f)
{
    // The pairs cover more, fewer and no keys on either side. In the last one both have a key at
    // frame 3, and the target's extra key at 9 must vanish with the paste.
    const QList<std::pair<QList<int>, QList<int>>> cases = {
        // copied keys, keys of the target
        {{0, 10}, {5}},
        {{0, 10}, {}},
        {{}, {5, 8}},
        {{3}, {3, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("copied keys %1, target keys %2")
                         .arg(c.first.size())
                         .arg(c.second.size())
                         .toStdString());
        const auto source = SelfRef::sCreate<A>("source");
        const auto target = SelfRef::sCreate<A>("target");
        f.scene->ca_addChild(source);
        f.scene->ca_addChild(target);
        giveKeys(*f.scene, *source, c.first, 1);
        giveKeys(*f.scene, *target, c.second, 20);
        // Closes the setup, so the undo below takes back the paste and nothing else.
        f.scene->newUndoRedoSet();
        // The texts are taken before the paste. Source values start at 1 and target values at 20,
        // so the two cannot be mistaken for each other.
        const QString copied = keysAndValues(*source);
        const QString before = keysAndValues(*target);

        f.document.replaceClipboard(PropertyClipboard::sCreate(source.get()));
        ASSERT_TRUE(target->prp_pasteAction());
        f.scene->newUndoRedoSet();
        EXPECT_EQ(keysAndValues(*target), copied);
        f.scene->undo();
        EXPECT_EQ(keysAndValues(*target), before);
        f.scene->redo();
        EXPECT_EQ(keysAndValues(*target), copied);
        // A second undo shows that the redo has left the step able to restore the old keys again.
        f.scene->undo();
        EXPECT_EQ(keysAndValues(*target), before);

        // The scene is shared by all cases, so each one takes its animators out again.
        f.scene->ca_removeChild(source);
        f.scene->ca_removeChild(target);
    }
}

TEST_F(MenuFixture, APastedPropertyReplacesTheKeysItLandsOnUntilUndone)
{
    {
        // The template is the same for both types, so the trace tells which of them a failure
        // belongs to.
        SCOPED_TRACE("number");
        checkPasteOverKeys<QrealAnimator>(*this);
    }
    {
        SCOPED_TRACE("text");
        checkPasteOverKeys<QStringAnimator>(*this);
    }
}

} // namespace
