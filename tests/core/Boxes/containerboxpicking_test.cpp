/*
 * Tests how a container finds a box under a point or in a rectangle, takes dropped boxes, fills
 * its menus, resolves property paths and passes paint settings on. The tests build small trees in
 * a fresh scene, mostly out of 10 x 10 boxes, so hits follow from plain arithmetic. The helpers
 * insert at the bottom, so the first box added lies on top and index 0 is the topmost. The menu
 * tests select their containers before they fill a menu.
 */
#include "testbox.h"

#include "Animators/intanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/flipbookproperty.h"
#include "canvas.h"
#include "kmimedata.h"
#include "typemenu.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

class PickingFixture : public ::testing::Test
{
protected:
    PickingFixture() { scene->newUndoRedoSet(); }

    // a 10 x 10 box with its top left corner at x, y of its container
    static qsptr<TestBox> addBox(ContainerBox* target, const QString& name, qreal x, qreal y)
    {
        const auto box = SelfRef::sCreate<TestBox>(name);
        box->setRelBoundingRect(QRectF(0, 0, 10, 10));
        box->moveByRel(QPointF(x, y));
        target->insertContained(target->getContained().count(), box);
        return box;
    }
    static qsptr<ContainerBox> addGroup(ContainerBox* target, const QString& name)
    {
        const auto group = SelfRef::sCreate<ContainerBox>(name, kBoxType::group);
        target->insertContained(target->getContained().count(), group);
        return group;
    }
    static QStringList names(const ContainerBox& container)
    {
        QStringList result;
        for (const auto& obj : container.getContained())
            result << obj->prp_getName();
        return result;
    }
    static QString nameOf(BoundingBox* box) { return box ? box->prp_getName() : "none"; }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
};

TEST_F(PickingFixture, GetBoxAtReturnsTheTopmostPickableBoxOfTheShownRange)
{
    struct Case
    {
        const char* name;
        std::function<void(ContainerBox*)> setup;
        QPointF at;
        QString hit;
    };
    // "top" covers 0 to 10 on both axes and "under" 4 to 14, so (5, 5) lies in both and (12, 12)
    // in "under" alone. A flip book offers only the child at its index: index 1 is "under", while
    // index 2 is "far" at x 100, so (5, 5) hits nothing.
    const Case cases[] = {
        {"top wins", [](ContainerBox*) {}, {5, 5}, "top"},
        {"locked top", [](ContainerBox* c) { c->getContained().at(0)->lock(); }, {5, 5}, "under"},
        {"hidden top", [](ContainerBox* c) { c->getContained().at(0)->hide(); }, {5, 5}, "under"},
        {"only beneath", [](ContainerBox*) {}, {12, 12}, "under"},
        {"outside", [](ContainerBox*) {}, {50, 50}, "none"},
        {"flip book hides the rest",
         [](ContainerBox* c) {
             c->getFlipBookProperty()->setValue(true);
             c->getFlipBookProperty()->getIndex()->setCurrentIntValue(1);
         },
         {5, 5},
         "under"},
        {"flip book shows another",
         [](ContainerBox* c) {
             c->getFlipBookProperty()->setValue(true);
             c->getFlipBookProperty()->getIndex()->setCurrentIntValue(2);
         },
         {5, 5},
         "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a group of its own, so a lock or a flip book set by one does not carry
        // over to the next.
        const auto group = addGroup(scene.get(), "group");
        addBox(group.get(), "top", 0, 0);
        addBox(group.get(), "under", 4, 4);
        addBox(group.get(), "far", 100, 0);
        c.setup(group.get());
        EXPECT_EQ(nameOf(group->getBoxAt(c.at)), c.hit);
        scene->removeContained(group);
    }
}

TEST_F(PickingFixture, DescendantPickingFindsTheDeepestBox)
{
    // No group is moved, so scene points match box positions: "deep" covers x 20 to 30 and
    // "shallow" 0 to 10, which leaves x 15 empty. The pick returns the box inside the groups, not
    // a group.
    const auto outer = addGroup(scene.get(), "outer");
    const auto inner = addGroup(outer.get(), "inner");
    addBox(inner.get(), "deep", 20, 0);
    addBox(outer.get(), "shallow", 0, 0);
    EXPECT_EQ(nameOf(scene->getBoxAtFromAllDescendents(QPointF(25, 5))), "deep");
    EXPECT_EQ(nameOf(scene->getBoxAtFromAllDescendents(QPointF(5, 5))), "shallow");
    EXPECT_EQ(nameOf(scene->getBoxAtFromAllDescendents(QPointF(15, 5))), "none");
    // a locked group hides its content from the pick
    inner->lock();
    EXPECT_EQ(nameOf(scene->getBoxAtFromAllDescendents(QPointF(25, 5))), "none");
}

TEST_F(PickingFixture, RubberBandTakesWholeBoxesAndSelectAllTakesEvery)
{
    const auto inside = addBox(scene.get(), "inside", 0, 0);
    const auto partly = addBox(scene.get(), "partly", 15, 0);
    const auto hidden = addBox(scene.get(), "hidden", 0, 0);
    hidden->hide();
    // The rectangle reaches from -1 to 19: "inside" ends at 10 and fits, while "partly" runs from
    // 15 to 25 and only overlaps. "hidden" would fit too, but is passed over because it is not
    // visible.
    scene->addContainedBoxesToSelection(QRectF(-1, -1, 20, 20));
    EXPECT_TRUE(inside->isSelected());
    EXPECT_FALSE(partly->isSelected());
    EXPECT_FALSE(hidden->isSelected());

    const auto locked = addBox(scene.get(), "locked", 0, 0);
    locked->lock();
    // Unlike the rectangle, this takes hidden boxes too, and locked ones as well.
    scene->selectAllBoxesFromBoxesGroup();
    EXPECT_TRUE(partly->isSelected());
    EXPECT_TRUE(hidden->isSelected());
    EXPECT_TRUE(locked->isSelected());
    scene->deselectAllBoxesFromBoxesGroup();
    for (const auto box : scene->getContainedBoxes())
        EXPECT_FALSE(box->isSelected()) << box->prp_getName().toStdString();
}

TEST_F(PickingFixture, DroppedBoxesLandInDragOrderAndNeverIntoTheirOwnContent)
{
    const auto target = addGroup(scene.get(), "target");
    for (const auto name : {"t0", "t1", "t2", "t3", "t4"})
        addBox(target.get(), name, 0, 0);
    const auto source = addGroup(scene.get(), "source");
    const auto a = addBox(source.get(), "a", 0, 0);
    const auto b = addBox(source.get(), "b", 0, 0);
    const auto c = addBox(source.get(), "c", 0, 0);
    // The count leaves out the contained boxes, so firstRow is the row of "t0", and the row before
    // it belongs to a property, which takes no boxes.
    const int firstRow = target->ca_getNumberOfChildren();

    kMimeData boxes({a.get(), b.get(), c.get()});
    EXPECT_FALSE(target->SWT_dropIntoSupport(firstRow - 1, &boxes));
    EXPECT_TRUE(target->SWT_dropIntoSupport(firstRow, &boxes));
    // Row firstRow + 2 means index 2, just before "t2"; the three boxes keep the order they have
    // in the mime data.
    EXPECT_TRUE(target->SWT_dropInto(firstRow + 2, &boxes));
    EXPECT_EQ(names(*target), (QStringList{"t0", "t1", "a", "b", "c", "t2", "t3", "t4"}));
    // a row past the last one puts the box at the bottom
    kMimeData first({a.get()});
    EXPECT_TRUE(target->SWT_dropInto(firstRow + 100, &first));
    EXPECT_EQ(names(*target), (QStringList{"t0", "t1", "b", "c", "t2", "t3", "t4", "a"}));

    // a group dropped onto its own descendant, or onto itself, stays where it is
    const auto inner = addGroup(target.get(), "inner");
    kMimeData outer({target.get()});
    // These drop calls return true although nothing moves, so only the parent and the empty
    // content show the result.
    EXPECT_TRUE(inner->SWT_dropInto(inner->ca_getNumberOfChildren(), &outer));
    EXPECT_TRUE(target->SWT_drop(&outer));
    EXPECT_EQ(target->getParentGroup(), scene.get());
    EXPECT_TRUE(inner->getContained().isEmpty());

    // a drop on the row itself puts the box on top
    kMimeData one({c.get()});
    EXPECT_TRUE(inner->SWT_drop(&one));
    EXPECT_EQ(c->getParentGroup(), inner.get());
    // The target had nine children, "t0" to "t4", "a", "b", "c" and "inner"; "c" has moved into
    // "inner", which leaves eight.
    EXPECT_EQ(target->getContained().count(), 8);
}

// Looks at the menu's own entries, not into submenus, and returns the last match, or null if there
// is none. The count is raised for each match and not reset here, so the caller must start it at
// 0.
QAction* findAction(const QMenu& menu, const QString& text, int* count = nullptr)
{
    QAction* found = nullptr;
    for (const auto action : menu.actions()) {
        if (action->text() == text) {
            if (count)
                (*count)++;
            found = action;
        }
    }
    return found;
}

TEST_F(PickingFixture, CanvasMenuSwitchesAndUngroupsEverySelectedContainerOnce)
{
    const auto group = addGroup(scene.get(), "Group");
    addBox(group.get(), "box", 0, 0);
    const auto layer = SelfRef::sCreate<ContainerBox>("Layer", kBoxType::layer);
    // addContained puts the layer above "Group", so the scene reads Layer, Group; this order
    // decides the result of the ungrouping below.
    scene->addContained(layer);
    addBox(layer.get(), "other", 0, 0);
    // a click and a Shift click on their rows
    group->selectionChangeTriggered(false);
    layer->selectionChangeTriggered(true);

    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    // Both containers fill the same menu, and the count of 1 below shows that the second call
    // added no second entry.
    group->setupCanvasMenu(&menu);
    layer->setupCanvasMenu(&menu);
    int promotes = 0;
    QAction* const promote = findAction(qMenu, "Promote to Layer", &promotes);
    ASSERT_TRUE(promote);
    EXPECT_EQ(promotes, 1);
    // For this mixed selection Promote is enabled and Demote is not, although a layer is selected
    // as well.
    EXPECT_TRUE(promote->isEnabled());
    EXPECT_FALSE(findAction(qMenu, "Demote to Group")->isEnabled());
    // static boxes: the shortcut keeps the transform
    EXPECT_EQ(findAction(qMenu, "Ungroup (Keep Transform)")->shortcut(),
              QKeySequence("Ctrl+Shift+G"));
    EXPECT_TRUE(findAction(qMenu, "Ungroup")->shortcut().isEmpty());

    promote->trigger();
    EXPECT_TRUE(group->isLayer());
    EXPECT_TRUE(layer->isLayer());
    // the selection runs topmost first: the layer lets its box go before the group does
    findAction(qMenu, "Ungroup")->trigger();
    // "other" reaches the scene first and "box" then goes above it; the two containers themselves
    // are gone.
    EXPECT_EQ(names(*scene), (QStringList{"box", "other"}));
}

TEST_F(PickingFixture, TreeMenuShowsTheFlipBookRowWhileItIsOff)
{
    const auto group = addGroup(scene.get(), "group");
    group->selectionChangeTriggered(false);
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    group->prp_setupTreeViewMenu(&menu);
    QAction* const flipBook = findAction(qMenu, "Flip Book");
    ASSERT_TRUE(flipBook);
    EXPECT_FALSE(flipBook->isChecked());
    EXPECT_TRUE(flipBook->isEnabled());
    flipBook->trigger();
    EXPECT_TRUE(group->getFlipBookProperty()->SWT_isVisible());

    group->getFlipBookProperty()->setValue(true);
    // A second menu is filled because the entry's state is wanted as it is set up with the flip
    // book on: checked, and no longer open to switching.
    QMenu onMenu;
    TypeMenu<Property> menuWhileOn(&onMenu, scene.get(), nullptr);
    group->prp_setupTreeViewMenu(&menuWhileOn);
    EXPECT_TRUE(findAction(onMenu, "Flip Book")->isChecked());
    EXPECT_FALSE(findAction(onMenu, "Flip Book")->isEnabled());
}

TEST_F(PickingFixture, PropertyPathsReachThroughContainedObjects)
{
    const auto group = addGroup(scene.get(), "group");
    const auto box = addBox(group.get(), "box", 0, 0);
    addBox(group.get(), "other", 0, 0);
    Property* property = nullptr;
    // Takes the first visible row of the box, so the test does not depend on a property's name.
    // The loop has no other end, so the box must have such a row.
    for (int i = 0; !property; i++) {
        if (box->ca_getChildAt(i)->SWT_isVisible())
            property = box->ca_getChildAt(i);
    }

    // The path starts below the scene, whose own name is not part of it. The first argument is the
    // position in the path to begin at, so 3 lies past the two names and finds nothing.
    EXPECT_EQ(scene->ca_findPropertyWithPath(0, {"group", "box", property->prp_getName()}, nullptr),
              property);
    EXPECT_EQ(scene->ca_findPropertyWithPath(0, {"group", "box"}, nullptr), box.get());
    EXPECT_EQ(scene->ca_findPropertyWithPath(3, {"group", "box"}, nullptr), nullptr);

    QStringList completions;
    // The last name fails inside "group", so the list is filled with the names found there.
    EXPECT_EQ(scene->ca_findPropertyWithPath(0, {"group", "nothing"}, &completions), nullptr);
    EXPECT_TRUE(completions.contains("box"));
    EXPECT_TRUE(completions.contains("other"));
}

TEST_F(PickingFixture, PaintSettingsReachEveryBoxAndShowTheBottomOnes)
{
    const auto group = addGroup(scene.get(), "group");
    EXPECT_EQ(group->getFillSettings(), nullptr);
    EXPECT_EQ(group->getStrokeSettings(), nullptr);
    const auto top = SelfRef::sCreate<Circle>();
    group->addContained(top);
    const auto inner = addGroup(group.get(), "inner");
    const auto nested = SelfRef::sCreate<Circle>();
    inner->addContained(nested);
    const auto bottom = SelfRef::sCreate<Circle>();
    group->insertContained(group->getContained().count(), bottom);
    bottom->hide();
    bottom->lock();
    // The bottom circle supplies the settings shown, even while hidden and locked. Setting a style
    // goes further: it reaches the circle in the nested group and the hidden, locked one too.
    EXPECT_EQ(group->getFillSettings(), bottom->getFillSettings());
    EXPECT_EQ(group->getStrokeSettings(), bottom->getStrokeSettings());

    group->setStrokeCapStyle(kStrokeStyle::Cap::square);
    for (const auto& circle : {top, nested, bottom})
        EXPECT_EQ(circle->getStrokeSettings()->getCapStyle(), kStrokeStyle::Cap::square);
}

} // namespace
