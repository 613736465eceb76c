/*
 * Covers how a container keeps its children, meaning their order, ids, parents, names and undo
 * steps, and how a layer gathers them for rendering. ContainerFixture supplies a scene with an
 * undo stack. A typical test builds a tree, closes the undo set of that setup, makes one edit,
 * closes the set again and then checks the names, the set's title and the result of undo and redo.
 * Edits in one set are undone together, so the places where closeSet() is called decide what an
 * undo takes back. Two long scripts check the same rules after each step, and the rendering tests
 * create a TaskScheduler first.
 */
#include "testbox.h"

#include "Animators/intanimator.h"
#include "Boxes/containerbox.h"
#include "Boxes/containerboxrenderdata.h"
#include "Boxes/flipbookproperty.h"
#include "MovablePoints/pathpivot.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "filltestrenderdata.h"
#include "namefixer.h"

#include <gtest/gtest.h>

namespace {

// Index 0 is the top of the stack, so the names read from front to back.
QStringList containedNames(const ContainerBox& container)
{
    QStringList names;
    for (const auto& obj : container.getContained())
        names << obj->prp_getName();
    return names;
}

class ContainerFixture : public ::testing::Test
{
protected:
    // Opens a new set so that anything recorded while the scene was built stays apart from the
    // first edit of a test.
    ContainerFixture() { scene->newUndoRedoSet(); }

    // Inserts behind the last child, at the bottom of the stack, so boxes are listed in the order
    // they were added. addContained would put each new one on top instead.
    qsptr<TestBox> addBox(ContainerBox* target, const QString& name)
    {
        const auto box = SelfRef::sCreate<TestBox>(name);
        target->insertContained(target->getContained().count(), box);
        return box;
    }
    qsptr<ContainerBox> addGroup(ContainerBox* target, const QString& name)
    {
        const auto group = SelfRef::sCreate<ContainerBox>(name, kBoxType::group);
        target->insertContained(target->getContained().count(), group);
        return group;
    }
    // closes the set recorded so far and returns its name
    QString closeSet()
    {
        // Opening a new set finishes the current one, whose name can then be read from undoText.
        // If nothing was recorded no set is added and the name is that of an older one, so tests
        // that expect no step compare undoSetCount instead.
        scene->newUndoRedoSet();
        return scene->getUndoRedoStack()->undoText().remove(QRegExp("^Undo "));
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
};

TEST_F(ContainerFixture, KeepsIdsBoxListAndParentsInStep)
{
    const auto a = addBox(scene.get(), "a");
    const auto sub = addGroup(scene.get(), "sub");
    const auto b = addBox(scene.get(), "b");
    // Goes in at index 0 and pushes the other three down, so each of their ids has to change as
    // well.
    scene->addContained(SelfRef::sCreate<TestBox>("top"));
    EXPECT_EQ(containedNames(*scene), (QStringList{"top", "a", "sub", "b"}));
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(scene->getContained().at(i)->getContainedId(), i);
        EXPECT_EQ(scene->getContained().at(i)->getParentGroup(), scene.get());
    }
    EXPECT_EQ(scene->getContainedBoxesCount(), 4);
    EXPECT_EQ(b->getParentScene(), scene.get());

    // a box moved into another container leaves its old one first
    sub->addContained(a);
    EXPECT_EQ(containedNames(*scene), (QStringList{"top", "sub", "b"}));
    EXPECT_EQ(a->getParentGroup(), sub.get());
    // With a gone from the scene, b moves up from index 3 to 2 and its id follows.
    EXPECT_EQ(b->getContainedId(), 2);
    // isAncestor looks past the direct parent: a is in sub, and sub is in the scene.
    EXPECT_TRUE(a->isAncestor(scene.get()));
    EXPECT_FALSE(b->isAncestor(sub.get()));
}

TEST_F(ContainerFixture, InsertingAContainedObjectMovesItWithOneStep)
{
    for (const auto name : {"a", "b", "c", "d", "e"})
        addBox(scene.get(), name);
    // Closes the five insertions off. In a shared set, the undo below would take the boxes out
    // along with the move.
    closeSet();
    const int setsBefore = scene->getUndoRedoStack()->undoSetCount();
    // The index is counted while b is still at 1. Index 3 means in front of d, and since b leaves
    // a gap before it, b ends up at 3 - 1 = 2.
    scene->insertContained(3, scene->getContained().at(1));
    EXPECT_EQ(containedNames(*scene), (QStringList{"a", "c", "b", "d", "e"}));
    EXPECT_EQ(closeSet(), "Change Z-Index");
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), setsBefore + 1);
    scene->undo();
    EXPECT_EQ(containedNames(*scene), (QStringList{"a", "b", "c", "d", "e"}));
}

TEST_F(ContainerFixture, MovesClampTheTargetIndex)
{
    struct Case
    {
        int from;
        int to;
        QStringList expected;
    };
    // A target of 9 is clamped to the last index, 2, and -4 to the first, 0. Moving an object to
    // its own index changes nothing.
    const Case cases[] = {
        {0, 9, {"b", "c", "a"}},
        {2, -4, {"c", "a", "b"}},
        {1, 1, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        // These containers stand outside the scene, so the names a, b and c can be used again for
        // each case without being numbered.
        const auto container = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        for (const auto name : {"a", "b", "c"})
            addBox(container.get(), name);
        container->moveContainedInList(c.from, c.to);
        EXPECT_EQ(containedNames(*container), c.expected) << c.from << " to " << c.to;
    }
}

// index 0 is the top: "below" ends one index past the reference, "above" one before
TEST_F(ContainerFixture, MovesBelowAndAboveEndNextToTheReference)
{
    struct Case
    {
        int obj, ref;
        bool below;
        QStringList order;
    };
    // An object taken from above the reference shifts it. For A below C, C drops from 2 to 1 and A
    // lands at 2. For D below B, B stays at 1 and D lands at 2 as well. The last two rows are an
    // object that is already in place and one that is its own reference; both leave the order
    // alone.
    const Case cases[] = {
        {0, 2, true, {"B", "C", "A", "D"}},  {3, 1, true, {"A", "B", "D", "C"}},
        {0, 2, false, {"B", "A", "C", "D"}}, {3, 1, false, {"A", "D", "B", "C"}},
        {1, 0, false, {"B", "A", "C", "D"}}, {1, 2, true, {"A", "C", "B", "D"}},
        {2, 1, true, {"A", "B", "C", "D"}},  {1, 1, false, {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases) {
        const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
        QList<qsptr<TestBox>> boxes;
        for (const auto& name : {"A", "B", "C", "D"})
            boxes << addBox(group.get(), name);
        if (c.below)
            group->moveContainedBelow(boxes[c.obj].get(), boxes[c.ref].get());
        else
            group->moveContainedAbove(boxes[c.obj].get(), boxes[c.ref].get());
        EXPECT_EQ(containedNames(*group), c.order)
            << c.obj << (c.below ? " below " : " above ") << c.ref;
    }
}

TEST_F(ContainerFixture, RaisingTheTopAndLoweringTheBottomRecordNothing)
{
    const auto top = addBox(scene.get(), "top");
    const auto bottom = addBox(scene.get(), "bottom");
    closeSet();
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    // This call and the next three ask for a place the box already has, so none of them may record
    // a step.
    top->bringToFront();
    bottom->bringToEnd();
    top->moveUp();
    bottom->moveDown();
    // Closes the current set before counting, so that a step recorded by one of the four calls
    // would show up in the count.
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets);

    bottom->bringToFront();
    EXPECT_EQ(closeSet(), "Raise bottom to Top");
    EXPECT_EQ(containedNames(*scene), (QStringList{"bottom", "top"}));
    scene->undo();
    EXPECT_EQ(containedNames(*scene), (QStringList{"top", "bottom"}));
    scene->redo();
    EXPECT_EQ(containedNames(*scene), (QStringList{"bottom", "top"}));
}

TEST_F(ContainerFixture, NamesAreUniqueInTheWholeScene)
{
    const auto group = addGroup(scene.get(), "group");
    addBox(group.get(), "Circle");
    closeSet();
    const auto second = addBox(scene.get(), "Circle");
    // The other "Circle" is inside a group, but names are compared across the whole scene.
    // Numbering starts at 0.
    EXPECT_EQ(second->prp_getName(), "Circle 0");
    EXPECT_EQ(closeSet(), "Insert Circle 0");

    // a rename does not count the object's own name as taken
    second->rename("Circle");
    EXPECT_EQ(second->prp_getName(), "Circle 0");
    const auto third = addBox(scene.get(), "x");
    closeSet();
    third->rename("Circle");
    // "Circle" and "Circle 0" are both taken by now, so the next free number is 1.
    EXPECT_EQ(third->prp_getName(), "Circle 1");
    EXPECT_EQ(closeSet(), "Rename");

    scene->undo();
    EXPECT_EQ(third->prp_getName(), "x");
    // The first undo took back the rename of third. These two take back its insertion and then
    // that of second, which leaves second without a parent and with index -1, the answer for an
    // object that is not contained.
    scene->undo();
    scene->undo();
    EXPECT_EQ(scene->getContainedIndex(second.get()), -1);
    EXPECT_EQ(second->getParentGroup(), nullptr);
    scene->redo();
    EXPECT_EQ(scene->getContainedIndex(second.get()), 1);
}

TEST_F(ContainerFixture, RemovalUndoesBackToItsIndex)
{
    for (const auto name : {"a", "b", "c"})
        addBox(scene.get(), name);
    closeSet();
    const auto b = scene->getContained().at(1);
    scene->removeContained(b);
    EXPECT_EQ(closeSet(), "Remove b");
    // c has moved up from 2 to 1, and its id must have followed.
    EXPECT_EQ(scene->getContained().at(1)->getContainedId(), 1);
    scene->undo();
    EXPECT_EQ(containedNames(*scene), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(b->getParentGroup(), scene.get());
    scene->redo();
    EXPECT_EQ(containedNames(*scene), (QStringList{"a", "c"}));
}

TEST_F(ContainerFixture, EmptiedGroupsLeaveTheirParent)
{
    const auto outer = addGroup(scene.get(), "outer");
    const auto inner = addGroup(outer.get(), "inner");
    const auto only = addBox(inner.get(), "only");
    const QPointer<ContainerBox> innerAlive(inner.get());
    // Taking the last child this way also removes the emptied container from its parent. Once
    // inner leaves, outer is empty too and leaves the scene.
    EXPECT_EQ(inner->takeContained_k(0), only);
    EXPECT_EQ(inner->getParentGroup(), nullptr);
    // the cascade goes on upward while it empties containers
    EXPECT_EQ(outer->getParentGroup(), nullptr);
    EXPECT_TRUE(scene->getContained().isEmpty());

    // plain removal never removes the container
    const auto kept = addGroup(scene.get(), "kept");
    const auto box = addBox(kept.get(), "box");
    kept->removeContained(box);
    EXPECT_EQ(kept->getParentGroup(), scene.get());
}

TEST_F(ContainerFixture, UngroupingKeepsOrderAtTheParentsTop)
{
    for (const auto name : {"p0", "p1", "p2", "p3"})
        addBox(scene.get(), name);
    // The group sits at index 4, between p3 and p5. Its boxes are expected at 0 to 2, so the
    // result tells the parent's top apart from the place where the group was.
    const auto group = addGroup(scene.get(), "group");
    for (const auto name : {"a", "b", "c"})
        addBox(group.get(), name);
    addBox(scene.get(), "p5");
    group->ungroupAbandomTransform_k();
    EXPECT_EQ(containedNames(*scene), (QStringList{"a", "b", "c", "p0", "p1", "p2", "p3", "p5"}));
    EXPECT_EQ(group->getParentGroup(), nullptr);
}

TEST_F(ContainerFixture, UngroupingKeepsStaticBoxesWhereTheyAreShown)
{
    const auto group = addGroup(scene.get(), "group");
    const auto box = addBox(group.get(), "box");
    group->moveByRel(QPointF(10, 5));
    box->moveByRel(QPointF(1, 2));
    // The shown position is the sum of both moves: (10, 5) + (1, 2) = (11, 7).
    EXPECT_EQ(box->mapRelPosToAbs(QPointF(0, 0)), QPointF(11, 7));
    // The position is expected to hold for children without animation, so the test stops if that
    // condition is not met.
    ASSERT_TRUE(group->areAllChildrenStatic());
    group->ungroupAction_k();
    EXPECT_EQ(box->getParentGroup(), scene.get());
    // The group's (10, 5) is no longer applied from above, so the box must have taken it over.
    // Otherwise it would jump to (1, 2).
    EXPECT_EQ(box->mapRelPosToAbs(QPointF(0, 0)), QPointF(11, 7));
}

TEST_F(ContainerFixture, PromotionAndDemotionRenameCaseSensitively)
{
    const auto group = addGroup(scene.get(), "Group 2");
    EXPECT_TRUE(group->isGroup());
    EXPECT_EQ(group->getBoxType(), kBoxType::group);
    closeSet();
    group->promoteToLayer();
    EXPECT_TRUE(group->isLayer());
    EXPECT_EQ(group->getBoxType(), kBoxType::layer);
    // Only the type word in the name is swapped; the number stays.
    EXPECT_EQ(group->prp_getName(), "Layer 2");
    EXPECT_EQ(closeSet(), "Promote to Layer");
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    // The group is a layer already, so a second call must not record a step.
    group->promoteToLayer();
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets);
    // Type and name changed in the same set, so one undo brings both back.
    scene->undo();
    EXPECT_TRUE(group->isGroup());
    EXPECT_EQ(group->prp_getName(), "Group 2");

    const auto layer = SelfRef::sCreate<ContainerBox>("My layer", kBoxType::layer);
    scene->addContained(layer);
    layer->demoteToGroup();
    // The name holds "layer" in lower case, which does not match "Layer". Demotion therefore
    // changes the type and leaves the name alone.
    EXPECT_EQ(layer->prp_getName(), "My layer");
    EXPECT_EQ(layer->getBoxType(), kBoxType::group);
}

TEST_F(ContainerFixture, TheSceneIsALayerAndItsOwnCurrentGroup)
{
    EXPECT_TRUE(scene->isLayer());
    EXPECT_EQ(scene->getBoxType(), kBoxType::layer);
    EXPECT_EQ(scene->getCurrentGroup(), scene.get());
    EXPECT_TRUE(scene->isCurrentGroup());

    const auto group = addGroup(scene.get(), "group");
    const auto inner = addGroup(group.get(), "inner");
    addBox(inner.get(), "box");
    // Gives the scene a selected and a pressed point, so that entering another group can be seen
    // to clear both.
    const auto point = StdSelfRef::sCreate<PathPivot>(scene.get());
    scene->addPointToSelection(point.get());
    scene->setPressedPoint(point.get());
    scene->setCurrentBoxesGroup(inner.get());
    EXPECT_TRUE(scene->isPointSelectionEmpty());
    EXPECT_EQ(scene->getPressedPoint(), nullptr);
    // The current group is now inner, one level further down, so group is on the way to it and the
    // scene is no longer current itself.
    EXPECT_TRUE(group->isDescendantCurrentGroup());
    EXPECT_FALSE(scene->isCurrentGroup());
    // removing the entered group makes its parent current
    group->removeContained(inner);
    EXPECT_EQ(scene->getCurrentGroup(), group.get());

    // an emptied group vanishes when the user leaves it
    const auto empty = addGroup(scene.get(), "empty");
    scene->setCurrentBoxesGroup(empty.get());
    scene->setCurrentBoxesGroup(scene.get());
    EXPECT_EQ(empty->getParentGroup(), nullptr);
}

TEST_F(ContainerFixture, FlipBookShowsOneBoxByItsIndex)
{
    struct Case
    {
        int boxes;
        int index;
        std::pair<int, int> shown;
    };
    // The index wraps around the number of boxes, and a minus sign is dropped: 6 with four boxes
    // gives 6 % 4 = 2, and -7 with three gives 7 % 3 = 1. Without boxes the range is 0 to -1,
    // which is empty.
    const Case cases[] = {{0, 0, {0, -1}}, {4, 6, {2, 2}}, {3, -7, {1, 1}}, {3, 2, {2, 2}}};
    for (const auto& c : cases) {
        const auto container = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        for (int i = 0; i < c.boxes; i++)
            addBox(container.get(), "box");
        // While the flip book is off the range covers all boxes, from 0 to the count less one.
        EXPECT_EQ(container->getContainedMinMax(), std::make_pair(0, c.boxes - 1));
        container->getFlipBookProperty()->setValue(true);
        container->getFlipBookProperty()->getIndex()->setCurrentIntValue(c.index);
        EXPECT_EQ(container->getContainedMinMax(), c.shown) << c.boxes << " " << c.index;
    }
}

// The container's invariants over the whole tree: ids equal indices, every object's
// parent is its container and the box list holds exactly the boxes in order.
void expectConsistent(const ContainerBox& container, const QString& step)
{
    QList<BoundingBox*> boxes;
    for (int i = 0; i < container.getContained().count(); i++) {
        const auto& obj = container.getContained().at(i);
        EXPECT_EQ(obj->getContainedId(), i) << step.toStdString();
        EXPECT_EQ(obj->getParentGroup(), &container) << step.toStdString();
        // The result is null for an object that is not a box, so such objects count for the ids
        // above but stay out of the expected box list.
        if (const auto box = obj->toBoundingBox())
            boxes << box;
        if (const auto sub = obj->toContainerBox())
            expectConsistent(*sub, step);
    }
    // Comparing whole lists also catches a box that is missing, listed twice or out of order.
    EXPECT_EQ(container.getContainedBoxes(), boxes) << step.toStdString();
}

// the tree as text: names, layers marked, nested lists in brackets
QString treeText(const ContainerBox& container)
{
    // A layer "Layer 2" that holds top and bottom becomes "Layer 2L[top,bottom]"; for a group the
    // letter is G.
    QStringList parts;
    for (const auto& obj : container.getContained()) {
        QString text = obj->prp_getName();
        if (const auto sub = obj->toContainerBox())
            text += (sub->isLayer() ? "L[" : "G[") + treeText(*sub) + "]";
        parts << text;
    }
    return parts.join(",");
}

TEST_F(ContainerFixture, EveryStepOfAnEditScriptKeepsTheTreeConsistentAndUndoesExactly)
{
    // The steps fill these variables through references as they run, and later steps use them, so
    // the script only works in the given order.
    qsptr<ContainerBox> g1;
    qsptr<ContainerBox> g2;
    qsptr<TestBox> a;
    qsptr<TestBox> b;
    qsptr<TestBox> c;
    qsptr<TestBox> d;
    const std::pair<const char*, std::function<void()>> script[] = {
        {"insert", [&] { a = addBox(scene.get(), "a"); }},
        {"insert group", [&] { g1 = addGroup(scene.get(), "Group"); }},
        {"insert nested", [&] { b = addBox(g1.get(), "b"); }},
        {"insert on top", [&] { c = SelfRef::sCreate<TestBox>("c"), g1->addContained(c); }},
        {"insert same name", [&] { d = addBox(scene.get(), "a"); }},
        {"move across", [&] { g1->insertContained(1, a); }},
        {"move in list", [&] { g1->moveContainedInList(0, 2); }},
        {"group in group", [&] { g2 = addGroup(g1.get(), "inner"); }},
        {"move into nested", [&] { g2->addContained(b); }},
        {"promote", [&] { g1->promoteToLayer(); }},
        {"raise", [&] { g1->bringContainedToFrontList(g2.get()); }},
        {"lower", [&] { scene->bringContainedToEndList(g1.get()); }},
        {"remove", [&] { g1->removeContained(c); }},
        {"ungroup", [&] { g2->ungroupAbandomTransform_k(); }},
        {"demote", [&] { g1->demoteToGroup(); }},
        {"take", [&] { g1->takeContained_k(0); }},
        {"ungroup top", [&] { g1->ungroupAbandomTransform_k(); }},
    };
    closeSet();
    // The untouched tree is state 0 and step n leaves state n, so there is one state more than
    // there are steps.
    QStringList states{treeText(*scene)};
    for (const auto& step : script) {
        step.second();
        // Puts each step into a set of its own, so that one undo takes back one step in the loop
        // below.
        closeSet();
        expectConsistent(*scene, step.first);
        states << treeText(*scene);
    }
    // By now c has been removed and b taken out. The last ungrouping lifts a to the top of the
    // scene, above the second "a", which was numbered on insertion.
    EXPECT_EQ(states.last(), "a,a 0");
    // The last state is the current one, so the way back starts with the state before it, at count
    // - 2.
    for (int i = states.count() - 2; i >= 0; i--) {
        scene->undo();
        expectConsistent(*scene, "undo " + states.at(i));
        EXPECT_EQ(treeText(*scene), states.at(i));
    }
    // The undo loop ended at state 0, so the first redo has to give state 1.
    for (int i = 1; i < states.count(); i++) {
        scene->redo();
        expectConsistent(*scene, "redo " + states.at(i));
        EXPECT_EQ(treeText(*scene), states.at(i));
    }
}

// The scene keeps its names indexed; what it answers must be what a look at every
// object gives, after any edit, renames made behind its back included.
TEST_F(ContainerFixture, IndexedUniqueNamesMatchAWalkOverTheScene)
{
    qsptr<ContainerBox> group;
    qsptr<ContainerBox> loose;
    // Later steps pick boxes by index: 0 to 3 are the four called "Circle", 4 and 5 the numbered
    // ones and 6 the nested one. The nested one is still last when "nested rename" runs, as more
    // boxes are added only afterwards.
    QList<qsptr<TestBox>> boxes;
    const auto add = [&](ContainerBox* target, const QString& name) {
        boxes << SelfRef::sCreate<TestBox>(name);
        target->addContained(boxes.last());
    };
    // Names change in several ways here: through rename, directly through prp_setName, and inside
    // a group that is out of the scene at the time. When that group returns, the index has to take
    // in the names it holds now and not those it left with.
    const std::pair<const char*, std::function<void()>> script[] = {
        {"same names",
         [&] {
             for (int i = 0; i < 4; i++)
                 add(scene.get(), "Circle");
         }},
        {"numbered", [&] { add(scene.get(), "Circle 7"), add(scene.get(), "Circle 07"); }},
        {"nested", [&] { group = addGroup(scene.get(), "Group"), add(group.get(), "Circle"); }},
        {"remove low number", [&] { scene->removeContained(boxes.at(1)); }},
        {"rename", [&] { boxes.at(2)->rename("Circle"); }},
        {"rename plainly", [&] { boxes.at(3)->prp_setName("Circle 1"); }},
        {"nested rename", [&] { boxes.last()->prp_setName("a"); }},
        {"group out", [&] { scene->removeContained(group); }},
        {"build apart", [&] { add(group.get(), "a"), add(group.get(), "Circle 0"); }},
        {"rename apart", [&] { group->getContained().at(0)->prp_setName("b 2"); }},
        {"group in", [&] { scene->addContained(group); }},
        {"loose group", [&] { loose = SelfRef::sCreate<ContainerBox>("x", kBoxType::group); }},
        {"into loose", [&] { add(loose.get(), "a"), add(loose.get(), "a"); }},
        {"loose in", [&] { group->addContained(loose); }},
        {"move across", [&] { loose->addContained(boxes.at(0)); }},
        {"undo", [&] { scene->undo(), scene->undo(); }},
        {"redo", [&] { scene->redo(); }},
    };
    // Some probes only share their beginning with a name in use at some step, such as "b" with "b
    // 2" or "Circle 12" with "Circle 1". They must not be mistaken for each other.
    const QStringList probes{"Circle", "Circle 0", "Circle 12", "a", "a 1", "b", "Group", "x"};
    for (const auto& step : script) {
        step.second();
        closeSet();
        for (const QString& probe : probes) {
            // With a null skip every object counts. With boxes.at(2) skipped, its own name is
            // free, which is what renaming that box needs. The first step creates it, so the
            // access is valid from the start.
            for (kBoxOrSound* const skip : {static_cast<kBoxOrSound*>(nullptr),
                                            static_cast<kBoxOrSound*>(boxes.at(2).get())}) {
                // The reference answer: each request for names goes through the scene's
                // descendants instead of the index.
                const QString walked = NameFixer::makeNameUnique(probe, [&](const QString& p) {
                    return scene->allDescendantsNamesStartingWith(p, skip);
                });
                EXPECT_EQ(scene->makeNameUniqueForDescendants(probe, skip), walked)
                    << step.first << ": " << probe.toStdString();
            }
        }
    }
    expectConsistent(*scene, "end");
}

TEST_F(ContainerFixture, StructuralStepsAreNamedAfterWhatTheyDid)
{
    struct Case
    {
        const char* name;
        // A step receives the group and its two boxes as plain pointers, in the order group, top,
        // bottom, whether it uses them or not.
        std::function<void(ContainerBox* group, BoundingBox* top, BoundingBox* bottom)> step;
        QString undoName;
        QString tree;
    };
    const Case cases[] = {
        {"insert taken name",
         [this](ContainerBox*, BoundingBox*, BoundingBox*) { addBox(scene.get(), "top"); },
         "Insert top 0", "Group 2G[top,bottom],top 0"},
        {"remove",
         [](ContainerBox* g, BoundingBox* top, BoundingBox*) {
             // removeContained wants an owning pointer, so one is obtained from the plain pointer
             // first.
             g->removeContained(top->ref<BoundingBox>());
         },
         "Remove top", "Group 2G[bottom]"},
        {"move", [](ContainerBox*, BoundingBox* top, BoundingBox*) { top->moveDown(); },
         "Change Z-Index", "Group 2G[bottom,top]"},
        {"raise", [](ContainerBox*, BoundingBox*, BoundingBox* bottom) { bottom->bringToFront(); },
         "Raise bottom to Top", "Group 2G[bottom,top]"},
        {"lower", [](ContainerBox*, BoundingBox* top, BoundingBox*) { top->bringToEnd(); },
         "Lower top to Bottom", "Group 2G[bottom,top]"},
        {"promote renames",
         [](ContainerBox* g, BoundingBox*, BoundingBox*) { g->promoteToLayer(); },
         "Promote to Layer", "Layer 2L[top,bottom]"},
        {"ungroup in place",
         [](ContainerBox* g, BoundingBox*, BoundingBox*) { g->ungroupAbandomTransform_k(); },
         "Remove bottom", "top,bottom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. The undo at its end restored "Group 2" with top and
        // bottom, so the new objects would otherwise get numbers added to their names.
        scene->removeAllContained();
        const auto group = addGroup(scene.get(), "Group 2");
        const auto top = addBox(group.get(), "top");
        const auto bottom = addBox(group.get(), "bottom");
        // Keeps the rebuilding in a separate set, so the undo below takes back the step and
        // nothing more.
        closeSet();
        c.step(group.get(), top.get(), bottom.get());
        EXPECT_EQ(closeSet(), c.undoName);
        EXPECT_EQ(treeText(*scene), c.tree);
        scene->undo();
        EXPECT_EQ(treeText(*scene), "Group 2G[top,bottom]");
    }
}

} // namespace

namespace {

TEST_F(ContainerFixture, ALayerDrawsItsBoxesBottomFirstThroughGroups)
{
    // Has to exist before setupRenderData, which may queue tasks for the children.
    TaskScheduler scheduler(1);
    const auto layer = SelfRef::sCreate<ContainerBox>("layer", kBoxType::layer);
    scene->addContained(layer);
    QList<qsptr<FillBox>> boxes;
    const auto add = [&](ContainerBox* target, const QString& name) {
        const auto box = SelfRef::sCreate<FillBox>(name);
        target->insertContained(target->getContained().count(), box);
        boxes << box;
    };
    add(layer.get(), "P");
    const auto group = addGroup(layer.get(), "G");
    add(group.get(), "S");
    add(group.get(), "T");
    add(layer.get(), "R");
    // Only the group is moved, so an offset of 100 on a box's data can have come from nowhere
    // else.
    group->moveByRel(QPointF(100, 0));

    const auto data = layer->createRenderData();
    layer->setupRenderData(0, QMatrix(), data.get(), scene.get());
    const auto& children = static_cast<ContainerBoxRenderData*>(data.get())->fChildrenRenderData;
    QStringList order;
    for (const auto& child : children)
        order << child.fData->parentBox()->prp_getName();
    // From the top the tree reads P, G with S and T, then R. Drawing goes the other way so that
    // upper boxes cover lower ones: R, then T and S from the group, then P.
    EXPECT_EQ(order, (QStringList{"R", "T", "S", "P"}));
    // the group lends its transform to its boxes and adds no entry of its own
    EXPECT_EQ(children.at(1).fData->fTotalTransform.dx(), 100);
    EXPECT_EQ(children.at(0).fData->fTotalTransform.dx(), 0);
    // Lets queued tasks end before the data and the boxes they may use are destroyed.
    scheduler.waitTillFinished();
}

TEST(ContainerRendering, AnEditReachesTheBoxThroughTheDocumentsPass)
{
    TaskScheduler scheduler(2);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    const auto box = SelfRef::sCreate<FillBox>("box");
    scene->addContained(box);
    document.addVisibleScene(scene);
    // The source data read below is only there once the render tasks have ended.
    scheduler.waitTillFinished();
    const auto first = box->getRenderContainer().getSrcRenderData();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->fRenderedImage.isNull());
    EXPECT_EQ(box->getRelBoundingRect(), QRectF(0, 0, 10, 10));
    // the next frame's data replaces and frees this one
    const auto firstStateId = first->fBoxStateId;

    box->moveByRel(QPointF(20, 0));
    // Ends the edit for the document, which then passes the change on to rendering. Waiting
    // straight after the move would not test that path.
    document.actionFinished();
    scheduler.waitTillFinished();
    const auto moved = box->getRenderContainer().getSrcRenderData();
    ASSERT_NE(moved, nullptr);
    // A higher state id shows that this data was made after the move, and the offset of 20 that it
    // holds the new position.
    EXPECT_GT(moved->fBoxStateId, firstStateId);
    EXPECT_EQ(moved->fTotalTransform.dx(), 20);
}

TEST_F(ContainerFixture, ChildrenRenderWithinTwiceTheSceneGrownByTheForcedMargin)
{
    const auto group = addGroup(scene.get(), "group");
    // QRect includes both corners, so this is 2879 + 960 + 1 = 3840 by 1619 + 540 + 1 = 2160. That
    // is twice 1920 by 1080, with 960 more on the left and right and 540 more above and below.
    EXPECT_EQ(group->currentGlobalBounds(), QRect(QPoint(-960, -540), QPoint(2879, 1619)));
    // A container outside any scene has no size to take its bounds from, so the result is null.
    EXPECT_TRUE(SelfRef::sCreate<ContainerBox>(kBoxType::group)->currentGlobalBounds().isNull());
}

} // namespace
