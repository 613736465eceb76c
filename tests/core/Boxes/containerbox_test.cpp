#include "testbox.h"

#include "Animators/intanimator.h"
#include "Boxes/containerbox.h"
#include "Boxes/flipbookproperty.h"
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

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
    ContainerFixture() { scene->newUndoRedoSet(); }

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
    EXPECT_EQ(b->getContainedId(), 2);
    EXPECT_TRUE(a->isAncestor(scene.get()));
    EXPECT_FALSE(b->isAncestor(sub.get()));
}

TEST_F(ContainerFixture, InsertingAContainedObjectMovesItWithOneStep)
{
    for (const auto name : {"a", "b", "c", "d", "e"})
        addBox(scene.get(), name);
    closeSet();
    const int setsBefore = scene->getUndoRedoStack()->undoSetCount();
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
    const Case cases[] = {
        {0, 9, {"b", "c", "a"}},
        {2, -4, {"c", "a", "b"}},
        {1, 1, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        const auto container = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        for (const auto name : {"a", "b", "c"})
            addBox(container.get(), name);
        container->moveContainedInList(c.from, c.to);
        EXPECT_EQ(containedNames(*container), c.expected) << c.from << " to " << c.to;
    }
}

TEST_F(ContainerFixture, RaisingTheTopAndLoweringTheBottomRecordNothing)
{
    const auto top = addBox(scene.get(), "top");
    const auto bottom = addBox(scene.get(), "bottom");
    closeSet();
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    top->bringToFront();
    bottom->bringToEnd();
    top->moveUp();
    bottom->moveDown();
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
    EXPECT_EQ(second->prp_getName(), "Circle 0");
    EXPECT_EQ(closeSet(), "Insert Circle 0");

    // a rename does not count the object's own name as taken
    second->rename("Circle");
    EXPECT_EQ(second->prp_getName(), "Circle 0");
    const auto third = addBox(scene.get(), "x");
    closeSet();
    third->rename("Circle");
    EXPECT_EQ(third->prp_getName(), "Circle 1");
    EXPECT_EQ(closeSet(), "Rename");

    scene->undo();
    EXPECT_EQ(third->prp_getName(), "x");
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
    const auto group = addGroup(scene.get(), "group");
    for (const auto name : {"a", "b", "c"})
        addBox(group.get(), name);
    addBox(scene.get(), "p5");
    group->ungroupAbandomTransform_k();
    EXPECT_EQ(containedNames(*scene), (QStringList{"a", "b", "c", "p0", "p1", "p2", "p3", "p5"}));
    EXPECT_EQ(group->getParentGroup(), nullptr);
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
    EXPECT_EQ(group->prp_getName(), "Layer 2");
    EXPECT_EQ(closeSet(), "Promote to Layer");
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    group->promoteToLayer();
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets);
    scene->undo();
    EXPECT_TRUE(group->isGroup());
    EXPECT_EQ(group->prp_getName(), "Group 2");

    const auto layer = SelfRef::sCreate<ContainerBox>("My layer", kBoxType::layer);
    scene->addContained(layer);
    layer->demoteToGroup();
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
    scene->setCurrentBoxesGroup(inner.get());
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
    const Case cases[] = {{0, 0, {0, -1}}, {4, 6, {2, 2}}, {3, -7, {1, 1}}, {3, 2, {2, 2}}};
    for (const auto& c : cases) {
        const auto container = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        for (int i = 0; i < c.boxes; i++)
            addBox(container.get(), "box");
        EXPECT_EQ(container->getContainedMinMax(), std::make_pair(0, c.boxes - 1));
        container->getFlipBookProperty()->setValue(true);
        container->getFlipBookProperty()->getIndex()->setCurrentIntValue(c.index);
        EXPECT_EQ(container->getContainedMinMax(), c.shown) << c.boxes << " " << c.index;
    }
}

} // namespace
