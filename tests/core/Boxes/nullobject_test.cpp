/*
 * Checks a box that has a shape and a size but draws nothing: which points hit it, how far its
 * bounds reach, and that queuing its tasks makes no render data. Later tests follow it through its
 * scene, whose list of null objects has to match what was added, removed or brought back by undo.
 * The teardown cases end a scene in several ways with such boxes in it or taken out before, and
 * the final test does the same with a gradient that a fill still holds. Small helpers build these
 * scenes and drop their own references, so the boxes live on through the scene.
 */
#include "Animators/paintsettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/nullobject.h"
#include "Boxes/nullobjecttype.h"
#include "Boxes/rectanglebox.h"
#include "canvas.h"
#include "document.h"

#include <gtest/gtest.h>

namespace {

// Returns a plain pointer: the strong reference made here ends with the call, so it is the parent
// that keeps the object alive, and the pointer must not be used once the parent has let go of it.
NullObject* nullIn(ContainerBox* parent)
{
    const auto obj = SelfRef::sCreate<NullObject>();
    parent->addContained(obj);
    return obj.get();
}

struct HitCase
{
    NullObjectType::Shape shape;
    qreal size;
    QPointF point;
    bool inside;
};

class NullObjectHit : public ::testing::TestWithParam<HitCase>
{
};

TEST_P(NullObjectHit, ShapeDecidesWhatIsHit)
{
    const auto& c = GetParam();
    NullObject obj;
    obj.getType()->setCurrentValue(c.shape);
    obj.getSize()->setCurrentBaseValue(c.size);
    EXPECT_EQ(obj.relPointInsidePath(c.point), c.inside);
}

// At size 1 the square reaches 10 from the centre, edge included, and the circle has radius 10:
// (10, 10) is about 14.1 away and misses, (7, 7) about 9.9 and hits. The triangle runs from its
// tip at y = -10 to its base at y = 5. At y = 4 it reaches about 8.08 to each side, so (8.5, 4)
// misses although it lies within the bounds.
INSTANTIATE_TEST_SUITE_P(NullObject, NullObjectHit,
                         ::testing::Values(HitCase{NullObjectType::square, 1, {10, 10}, true},
                                           HitCase{NullObjectType::square, 1, {10.1, 0}, false},
                                           HitCase{NullObjectType::circle, 1, {10, 10}, false},
                                           HitCase{NullObjectType::circle, 1, {7, 7}, true},
                                           HitCase{NullObjectType::circle, 2, {19.9, 0}, true},
                                           HitCase{NullObjectType::triangle, 1, {0, 4.9}, true},
                                           HitCase{NullObjectType::triangle, 1, {0, 5.1}, false},
                                           HitCase{NullObjectType::triangle, 1, {0, -9.9}, true},
                                           HitCase{NullObjectType::triangle, 1, {8.5, 4}, false}));

TEST(NullObject, BoundsFollowShapeAndSize)
{
    struct Case
    {
        NullObjectType::Shape shape;
        qreal size;
        QRectF bounds;
    };
    // Half the side of an equilateral triangle whose corners are 10 from the centre, 10 * sqrt(3)
    // / 2, rounded well within the tolerance used below. Its height is 15, from -10 to 5.
    const qreal halfSide = 8.660254;
    const Case cases[] = {
        {NullObjectType::square, 1, {-10, -10, 20, 20}},
        {NullObjectType::circle, 2, {-20, -20, 40, 40}},
        {NullObjectType::triangle, 1, {-halfSide, -10, 2 * halfSide, 15}},
    };
    for (const auto& c : cases) {
        NullObject obj;
        obj.getType()->setCurrentValue(c.shape);
        obj.getSize()->setCurrentBaseValue(c.size);
        obj.planUpdate(UpdateReason::userChange);
        // The bounds are read straight after this call, without waiting for a scheduler, so they
        // must be up to date when it returns.
        obj.queTasks();
        const QRectF bounds = obj.getRelBoundingRect();
        EXPECT_NEAR(bounds.left(), c.bounds.left(), 1e-4) << c.shape;
        EXPECT_NEAR(bounds.top(), c.bounds.top(), 1e-4) << c.shape;
        EXPECT_NEAR(bounds.width(), c.bounds.width(), 1e-4) << c.shape;
        EXPECT_NEAR(bounds.height(), c.bounds.height(), 1e-4) << c.shape;
    }
}

TEST(NullObject, NeverRendersAndFollowsItsScene)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto obj = SelfRef::sCreate<NullObject>();
    EXPECT_EQ(obj->getBoxType(), kBoxType::nullObject);
    scene->addContained(obj);
    EXPECT_EQ(scene->getNullObjects(), QList<NullObject*>({obj.get()}));
    obj->getSize()->setCurrentBaseValue(3);
    // The size change has to plan an update first; otherwise queTasks would have nothing to handle
    // and the missing render data would prove little.
    EXPECT_TRUE(obj->isUpdatePlanned());
    obj->queTasks();
    EXPECT_EQ(obj->getRenderDataHandler().count(), 0);
    EXPECT_FALSE(obj->getRenderContainer().getSrcRenderData());
    scene->removeContained(obj);
    EXPECT_TRUE(scene->getNullObjects().isEmpty());
}

// Each way a scene holding null objects ends; none may call into the scene while
// it is being destroyed.
TEST(NullObject, SceneTeardownsLeaveNothingBehind)
{
    const auto nullInGroup = [](Canvas* scene) {
        const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
        scene->addContained(group);
        nullIn(group.get());
    };
    const auto removedThenReleased = [](bool undone) {
        auto scene = SelfRef::sCreate<Canvas>();
        NullObject* const obj = nullIn(scene.get());
        // This set keeps the addition apart from the removal, and the one after the removal closes
        // that too, so a single undo brings the object back instead of taking back its addition as
        // well.
        scene->newUndoRedoSet();
        scene->removeContained(obj->ref<NullObject>());
        scene->newUndoRedoSet();
        if (undone)
            scene->undo();
        EXPECT_EQ(scene->getNullObjects().count(), undone ? 1 : 0);
        scene.reset();
    };
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"scene released",
         [&]() {
             auto scene = SelfRef::sCreate<Canvas>();
             nullIn(scene.get());
             scene.reset();
         }},
        {"null object in a group",
         [&]() {
             auto scene = SelfRef::sCreate<Canvas>();
             nullInGroup(scene.get());
             nullIn(scene.get());
             scene.reset();
         }},
        {"scene removed from its document",
         [&]() {
             Document document;
             Canvas* const scene = document.createNewScene();
             nullIn(scene);
             nullInGroup(scene);
             ASSERT_TRUE(document.removeScene(0));
         }},
        {"document destroyed",
         [&]() {
             Document document;
             nullInGroup(document.createNewScene());
             nullIn(document.createNewScene());
         }},
        {"removal undone, then released", [&]() { removedThenReleased(true); }},
        {"removal kept in the undo history, then released", [&]() { removedThenReleased(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// A gradient a box's fill still holds when its scene goes must not hang itself
// under the scene being destroyed, nor remember it.
TEST(NullObject, GradientOutlivingItsSceneForgetsIt)
{
    auto scene = SelfRef::sCreate<Canvas>();
    nullIn(scene.get());
    // A reference of the test's own, so the gradient outlives the scene and can still be asked
    // about it afterwards.
    const auto gradient = scene->createNewGradient()->ref<SceneBoundGradient>();
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->getFillSettings()->setPaintType(PaintType::gradient);
    box->getFillSettings()->setGradient(gradient.get());
    scene->addContained(box);
    ASSERT_EQ(gradient->getParentScene(), scene.get());
    scene.reset();
    EXPECT_EQ(gradient->getParent(), nullptr);
    EXPECT_EQ(gradient->getParentScene(), nullptr);
}

} // namespace
