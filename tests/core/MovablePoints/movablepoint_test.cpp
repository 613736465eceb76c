/*
 * Drives animated points alone and through a PointsHandler, checking picking, transforms and
 * selection. A point's value is relative to its transform, while picking, pivots and moves use
 * absolute positions. An interactive change begins with startTransform, which saves the state that
 * later steps are measured from, and ends with cancelTransform or finishTransform. The handler
 * hands its transform to the points it holds and passes those that can be selected to a callback.
 */
#include "Animators/basictransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "MovablePoints/animatedpoint.h"
#include "MovablePoints/pointshandler.h"

#include "support/points.h"

#include <gtest/gtest.h>

namespace {

struct PointFixture : public ::testing::Test
{
    qsptr<QPointFAnimator> value = SelfRef::sCreate<QPointFAnimator>("point");
    qsptr<BasicTransformAnimator> transform = SelfRef::sCreate<BasicTransformAnimator>();
    // Takes raw pointers, so value is declared first and outlives the point.
    std::shared_ptr<AnimatedPoint> pt =
        StdSelfRef::sCreate<AnimatedPoint>(value.get(), MovablePointType::plain);
};

TEST_F(PointFixture, HitTestIsStrictAndFollowsZoom)
{
    value->setBaseValue({10, 0});
    const auto mode = CanvasMode::pointTransform;
    EXPECT_TRUE(pt->isPointAtAbsPos({14.9, 0}, mode, 1));
    // The pick radius is 5 at this scale, and a position exactly 5 away no longer hits.
    EXPECT_FALSE(pt->isPointAtAbsPos({15, 0}, mode, 1));
    // at twice the zoom the pick radius in scene units halves
    EXPECT_TRUE(pt->isPointAtAbsPos({12.4, 0}, mode, 0.5));
    EXPECT_FALSE(pt->isPointAtAbsPos({12.6, 0}, mode, 0.5));
    // plain points show only in the point mode
    EXPECT_FALSE(pt->isPointAtAbsPos({10, 0}, CanvasMode::boxTransform, 1));
}

TEST_F(PointFixture, TransformsStartFromTheSavedState)
{
    transform->setPosition(100, 0);
    pt->setTransform(transform.get());
    value->setBaseValue({10, 0});
    kelotest::expectNear(pt->getAbsolutePos(), {110, 0}, 1e-9);

    pt->startTransform();
    // Absolute (100, 0) is the origin of the point's own space, so the rotation below turns (10,
    // 0) about zero.
    pt->saveTransformPivotAbsPos({100, 0});
    pt->rotateRelativeToSavedPivot(30);
    // The second call replaces the first, as both start from the saved value: the result is 30
    // degrees, not 60.
    pt->rotateRelativeToSavedPivot(30);
    QMatrix rotation;
    rotation.rotate(30);
    kelotest::expectNear(value->getBaseValue(), rotation.map(QPointF(10, 0)), 1e-9);
    // A scale of 1 also starts from the saved value and so undoes the rotation.
    pt->scaleRelativeToSavedPivot(1, 1);
    kelotest::expectNear(value->getBaseValue(), {10, 0}, 1e-9);
    pt->scaleRelativeToSavedPivot(2, 3);
    kelotest::expectNear(value->getBaseValue(), {20, 0}, 1e-9);
    pt->moveByAbs({5, 5});
    // Moves do not add up either: 110 + 1 and 0 + 2 give (111, 2), where a sum would give (116,
    // 7).
    pt->moveByAbs({1, 2});
    kelotest::expectNear(pt->getAbsolutePos(), {111, 2}, 1e-9);
    pt->cancelTransform();
    kelotest::expectNear(value->getBaseValue(), {10, 0}, 1e-9);

    // a pivot on the point itself leaves it where it is
    pt->startTransform();
    pt->saveTransformPivotAbsPos({110, 0});
    pt->rotateRelativeToSavedPivot(90);
    kelotest::expectNear(value->getBaseValue(), {10, 0}, 1e-9);
    pt->finishTransform();
}

TEST_F(PointFixture, ADestroyedTransformReadsAsNone)
{
    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    handler->appendPt(pt);
    handler->setTransform(transform.get());
    transform->setPosition(5, 5);
    value->setBaseValue({1, 2});
    kelotest::expectNear(pt->getAbsolutePos(), {6, 7}, 1e-9);
    // Neither the handler nor the point keeps the transform alive. Both must then report none, and
    // the position falls back to the bare value.
    transform.reset();
    EXPECT_EQ(handler->transform(), nullptr);
    EXPECT_EQ(pt->getTransform(), nullptr);
    kelotest::expectNear(pt->getAbsolutePos(), {1, 2}, 1e-9);
}

TEST_F(PointFixture, SelectionFunctionRunsOnDeselectAndDestruction)
{
    int removed = 0;
    pt->setSelected(true, [&]() { removed++; });
    EXPECT_TRUE(pt->isSelected());
    pt->deselect();
    EXPECT_EQ(removed, 1);
    // Selecting with no function must not bring back the earlier one, so the count stays at 1.
    pt->setSelected(true, nullptr);
    pt->deselect();
    EXPECT_EQ(removed, 1);
    pt->setSelected(true, [&]() { removed++; });
    // Destroyed here while still selected, because the function refers to the local counter, which
    // the fixture's point would otherwise outlive.
    pt.reset();
    EXPECT_EQ(removed, 2);
}

TEST(PointsHandler, OrderSelectionAndTransform)
{
    const auto a = SelfRef::sCreate<QPointFAnimator>("a");
    const auto b = SelfRef::sCreate<QPointFAnimator>("b");
    const auto c = SelfRef::sCreate<QPointFAnimator>("c");
    a->setBaseValue({0, 0});
    b->setBaseValue({2, 0});
    c->setBaseValue({50, 50});
    const auto transform = SelfRef::sCreate<BasicTransformAnimator>();
    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    // Built with a transform of its own, to show that appending replaces it.
    const auto ptA =
        StdSelfRef::sCreate<AnimatedPoint>(a.get(), transform.get(), MovablePointType::plain);
    const auto ptB = StdSelfRef::sCreate<AnimatedPoint>(b.get(), MovablePointType::plain);
    const auto ptC = StdSelfRef::sCreate<AnimatedPoint>(c.get(), MovablePointType::plain);
    // inserted points take the handler's transform, even none
    handler->appendPt(ptA);
    EXPECT_EQ(ptA->getTransform(), nullptr);
    handler->appendPt(ptB);
    handler->appendPt(ptC);

    // both overlap the position: the later one wins
    const auto mode = CanvasMode::pointTransform;
    // (1, 0) is 1 away from both ptA and ptB.
    EXPECT_EQ(handler->getPointAtAbsPos({1, 0}, mode, 1), ptB.get());
    EXPECT_EQ(handler->getPointAtAbsPos({20, 20}, mode, 1), nullptr);

    QList<MovablePoint*> picked;
    const auto adder = [&](MovablePoint* pt) { picked << pt; };
    // A point already selected is not offered to the callback again.
    ptC->setSelected(true, nullptr);
    handler->addAllPointsToSelection(adder, mode);
    EXPECT_EQ(picked, (QList<MovablePoint*>{ptA.get(), ptB.get()}));
    picked.clear();
    ptA->setSelectionEnabled(false);
    // The rectangle holds all three points, but ptA cannot be selected and ptC already is, which
    // leaves ptB.
    handler->addInRectForSelection({-1, -1, 100, 100}, adder, mode);
    EXPECT_EQ(picked, QList<MovablePoint*>{ptB.get()});
    picked.clear();
    // Plain points are hidden in this mode, so the same rectangle picks none.
    handler->addInRectForSelection({-1, -1, 100, 100}, adder, CanvasMode::boxTransform);
    EXPECT_TRUE(picked.isEmpty());

    handler->setTransform(transform.get());
    transform->setPosition(0, 10);
    kelotest::expectNear(ptB->getAbsolutePos(), {2, 10}, 1e-9);
    // the same transform again leaves a point's own choice alone
    ptB->setTransform(nullptr);
    handler->setTransform(transform.get());
    EXPECT_EQ(ptB->getTransform(), nullptr);

    handler->remove(ptC);
    // With ptC gone ptB is last, so this leaves ptA alone at index 0.
    handler->removeLast();
    EXPECT_EQ(handler->count(), 1);
    EXPECT_EQ(handler->getPointAt(0), ptA.get());
    handler->clear();
    EXPECT_TRUE(handler->isEmpty());
    // On an empty handler this must do nothing.
    handler->removeLast();
}

} // namespace
