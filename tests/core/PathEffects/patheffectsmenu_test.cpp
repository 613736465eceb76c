/*
 * Builds the path effect menus of boxes, effect lists and single effects without showing them, and
 * triggers their actions to see what changes. Several objects fill one shared menu, as they do for
 * a multiple selection, so the tests check both that entries are not repeated and that an action
 * reaches each selected object. Boxes are selected through the scene's box selection, while lists
 * and effects go through its selected properties. The deletion test also checks how the removals
 * are grouped for undo.
 */
#include "PathEffects/patheffectcollection.h"
#include "PathEffects/patheffectsmenu.h"

#include "Boxes/boxwithpatheffects.h"
#include "canvas.h"

#include <gtest/gtest.h>

#include <QMenu>

namespace {

// Adds no behaviour to the base class, so the effect lists and menu entries seen in the tests are
// those that BoxWithPathEffects sets up.
class TestShapeBox : public BoxWithPathEffects
{
public:
    TestShapeBox() : BoxWithPathEffects("shape", kBoxType::vectorPath) {}
};

// Compared as whole lists, so the order counts as well as the names. This is the order of the menu
// and not of the type codes: "Spatial Displace" comes second here.
const QStringList sBuiltIns = {"Displace", "Spatial Displace", "Dash", "Duplicate",
                               "Sub-Path", "Solidify",         "Sum",  "Lines",
                               "ZigZag",   "Subdivide"};

// Separators are put in brackets to tell a section title from an action of the same name; one
// without a title becomes "[]".
QStringList texts(const QMenu* menu)
{
    QStringList result;
    for (const auto action : menu->actions())
        result << (action->isSeparator() ? "[" + action->text() + "]" : action->text());
    return result;
}

// Gives the first action with exactly this text, or null. The tests trigger the result straight
// away, so the text has to be in the menu.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (const auto action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

TEST(PathEffectsMenu, BoxSectionIsAddedOnceAndAddsAnEffectToEachSelectedBox)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    QList<qsptr<TestShapeBox>> boxes;
    for (int i = 0; i < 3; i++) {
        boxes << SelfRef::sCreate<TestShapeBox>();
        scene->addContained(boxes.last());
    }
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    // All three boxes fill the same menu; the exact list below would show any entry that was added
    // again for the second or third box.
    for (const auto& box : boxes)
        box->setupCanvasMenu(&menu);
    EXPECT_EQ(texts(&qMenu), QStringList({"[Box]", "Create Link", "Center Pivot", "Raster Effects",
                                          "[Path Effects]", "Path Effects", "Fill Effects",
                                          "Outline Base Effects", "Outline Effects"}));
    const auto fill = menu.childMenu("Fill Effects");
    ASSERT_TRUE(fill);
    // with no plug-in loaded, exactly the built-in kinds
    EXPECT_EQ(texts(fill->getQMenu()), sBuiltIns);

    // The selection is made after the menu was built, so the action has to look it up when it is
    // triggered. The middle box is left out to show that it stays untouched.
    scene->addBoxToSelection(boxes.at(0).get());
    scene->addBoxToSelection(boxes.at(2).get());
    entry(fill->getQMenu(), "Dash")->trigger();
    const auto first = boxes.at(0)->getFillPathEffectsAnimators();
    const auto third = boxes.at(2)->getFillPathEffectsAnimators();
    ASSERT_EQ(first->ca_getNumberOfChildren(), 1);
    ASSERT_EQ(third->ca_getNumberOfChildren(), 1);
    // Each box must get an effect object of its own; a shared one would tie their values together.
    EXPECT_NE(first->childAt(0), third->childAt(0));
    EXPECT_EQ(first->childAt(0)->getEffectType(), PathEffectType::DASH);
    EXPECT_FALSE(boxes.at(1)->getFillPathEffectsAnimators()->hasEffects());
    EXPECT_FALSE(boxes.at(0)->getPathEffectsAnimators()->hasEffects());
}

TEST(PathEffectsMenu, AddEffectAppendsToEverySelectedList)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestShapeBox>();
    scene->addContained(box);
    const auto base = box->getPathEffectsAnimators();
    const auto outline = box->getOutlinePathEffectsAnimators();
    // With one effect already in the list, appending can be told from inserting in front: the new
    // effect must land at index 1.
    base->addChild(createNonCustomPathEffect(PathEffectType::SUM));
    scene->addToSelectedProps(base);
    scene->addToSelectedProps(outline);

    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    // Both lists are set up on the same menu, yet "Add Effect" and "Clear" may appear only once.
    base->prp_setupTreeViewMenu(&menu);
    outline->prp_setupTreeViewMenu(&menu);
    const QStringList all = texts(&qMenu);
    EXPECT_EQ(all.first(), "Add Effect");
    EXPECT_EQ(all.count("Add Effect"), 1);
    EXPECT_EQ(all.count("Clear"), 1);
    const auto add = menu.childMenu("Add Effect");
    ASSERT_TRUE(add);
    EXPECT_EQ(texts(add->getQMenu()), sBuiltIns);

    entry(add->getQMenu(), "Lines")->trigger();
    ASSERT_EQ(base->ca_getNumberOfChildren(), 2);
    EXPECT_EQ(base->childAt(1)->getEffectType(), PathEffectType::LINES);
    ASSERT_EQ(outline->ca_getNumberOfChildren(), 1);
    EXPECT_EQ(outline->childAt(0)->getEffectType(), PathEffectType::LINES);
}

TEST(PathEffectsMenu, DeleteRemovesEachSelectedEffectFromItsOwnList)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestShapeBox>();
    scene->addContained(box);
    const auto base = box->getPathEffectsAnimators();
    const auto fill = box->getFillPathEffectsAnimators();
    for (const auto type : {PathEffectType::SUM, PathEffectType::DASH, PathEffectType::LINES})
        base->addChild(createNonCustomPathEffect(type));
    fill->addChild(createNonCustomPathEffect(PathEffectType::SUBDIVIDE));
    scene->addToSelectedProps(base->childAt(0).get());
    scene->addToSelectedProps(fill->childAt(0).get());
    scene->addToSelectedProps(base); // not an effect: left alone
    // The first and last of three effects in one list are selected. Removing the first moves the
    // last from index 2 to index 1, so the deletion must not rely on indexes taken beforehand.
    scene->addToSelectedProps(base->childAt(2).get());

    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    base->childAt(0)->prp_setupTreeViewMenu(&menu);
    fill->childAt(0)->prp_setupTreeViewMenu(&menu);
    EXPECT_EQ(texts(&qMenu).count("Delete Effect(s)"), 1);
    // Closes the set that holds the additions above, so that the undo below does not take them
    // back as well.
    scene->newUndoRedoSet();
    entry(&qMenu, "Delete Effect(s)")->trigger();
    ASSERT_EQ(base->ca_getNumberOfChildren(), 1);
    EXPECT_EQ(base->childAt(0)->getEffectType(), PathEffectType::DASH);
    EXPECT_FALSE(fill->hasEffects());

    // the user's action is one undo set holding each removal
    scene->newUndoRedoSet();
    scene->undo();
    // One undo has to bring back the removals from both lists, each effect at its old place:
    // "Lines" is at index 2 again.
    EXPECT_EQ(base->ca_getNumberOfChildren(), 3);
    EXPECT_EQ(base->childAt(2)->getEffectType(), PathEffectType::LINES);
    EXPECT_TRUE(fill->hasEffects());
}

TEST(PathEffectsMenu, TreeViewSwitchesFollowTheMenusBoxAndReachEverySelectedBox)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto shown = SelfRef::sCreate<TestShapeBox>();
    const auto hidden = SelfRef::sCreate<TestShapeBox>();
    scene->addContained(shown);
    scene->addContained(hidden);
    // The two boxes start in different states, so the menu shows which of them it follows.
    shown->setOutlineEffectsEnabled(true);
    hidden->addFillPathEffect(createNonCustomPathEffect(PathEffectType::SUM));
    shown->selectionChangeTriggered(false);
    hidden->selectionChangeTriggered(true);

    // opened on the row of the hidden box, as a right click on it opens it
    QMenu qMenu;
    // The last argument is the box the menu was opened on. The other box fills the menu as well,
    // but must not decide which entries are enabled.
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr, hidden.get());
    hidden->prp_setupTreeViewMenu(&menu);
    shown->prp_setupTreeViewMenu(&menu);
    const QStringList all = texts(&qMenu);
    // Guards the fixed positions used below, up to index 5.
    ASSERT_GE(all.count(), 6);
    EXPECT_EQ(all.mid(0, 5), QStringList({"Path Effects", "Fill Effects", "Outline Base Effects",
                                          "Outline Effects", "[]"}));
    EXPECT_EQ(all.at(5), "Rename");
    // the menu was built for the box whose fill list holds an effect
    EXPECT_FALSE(qMenu.actions().at(1)->isEnabled());
    EXPECT_TRUE(qMenu.actions().at(3)->isEnabled());

    // Index 3 is "Outline Effects". One of the boxes had them enabled from the start, so the
    // action must bring both to the same state and not flip each box separately.
    qMenu.actions().at(3)->trigger();
    EXPECT_TRUE(shown->getOutlineEffectsVisible());
    EXPECT_TRUE(hidden->getOutlineEffectsVisible());
}

} // namespace
