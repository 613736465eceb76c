#include "Animators/qrealanimator.h"
#include "Boxes/nullobject.h"
#include "Boxes/nullobjecttype.h"
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_TRUE(obj->isUpdatePlanned());
    obj->queTasks();
    EXPECT_EQ(obj->getRenderDataHandler().count(), 0);
    EXPECT_FALSE(obj->getRenderContainer().getSrcRenderData());
    scene->removeContained(obj);
    EXPECT_TRUE(scene->getNullObjects().isEmpty());
}

} // namespace
