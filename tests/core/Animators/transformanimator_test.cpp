/*
 * Checks how transform animators turn their values into matrices, pass them from parent to child
 * and keep them right while the frame, the pivot or the tree changes. The first test pins the
 * matrix rule on plain values; the fixture tests then put two box transforms into a scene, which
 * drives their frame and holds their undo steps. A transform's total matrix is its relative matrix
 * followed by the inherited one, so edits are checked both as stored values and as mapped points.
 * Gestures call a start method first, because later calls count from the saved values. The last
 * test sends a transform through both storage formats.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/transformvalues.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/movablepoint.h"
#include "MovablePoints/pointshandler.h"

#include "support/points.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The six affine elements are compared one by one, so a failure names the element that is off. The
// default tolerance leaves room for rounding in sines and products; callers that chain more
// arithmetic pass a wider one.
void expectMatrix(const QMatrix& got, const QMatrix& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(got.m11(), expected.m11(), tolerance);
    EXPECT_NEAR(got.m12(), expected.m12(), tolerance);
    EXPECT_NEAR(got.m21(), expected.m21(), tolerance);
    EXPECT_NEAR(got.m22(), expected.m22(), tolerance);
    EXPECT_NEAR(got.dx(), expected.dx(), tolerance);
    EXPECT_NEAR(got.dy(), expected.dy(), tolerance);
}

// Each case maps one point by hand-computed steps, and then the free function must give the same
// matrix as the struct's own method.
TEST(TransformValues, MatrixRule)
{
    // a point moves by -pivot, is sheared, scaled, rotated, then moved by translation + pivot
    struct Case
    {
        const char* what;
        TransformValues values;
        QPointF in;
        QPointF out;
    };
    // The arguments run pivot, translation, rotation in degrees, scale, shear. Scale comes before
    // shear here although shear is applied first, so the order of arguments is not the order of
    // the steps.
    const auto v = [](double px, double py, double tx, double ty, double rot, double sx, double sy,
                      double shx, double shy) {
        TransformValues r;
        r.fPivotX = px;
        r.fPivotY = py;
        r.fMoveX = tx;
        r.fMoveY = ty;
        r.fRotation = rot;
        r.fXScale = sx;
        r.fYScale = sy;
        r.fXShear = shx;
        r.fYShear = shy;
        return r;
    };
    // Worked through for the last case: (2, 3) less the pivot (1, 2) is (1, 1), scaled by 2 and 3
    // gives (2, 3), half a turn gives (-2, -3), and adding translation plus pivot, (4, 6), gives
    // (2, 3). In the shear case (0, 2) first becomes (1, 2) and then (2, 2); scaling first would
    // give (1, 2).
    const Case cases[] = {
        {"defaults are the identity", TransformValues(), {3, -4}, {3, -4}},
        {"scale keeps the pivot", v(1, 1, 0, 0, 0, 2, 2, 0, 0), {1, 1}, {1, 1}},
        {"scale about the pivot", v(1, 1, 0, 0, 0, 2, 2, 0, 0), {2, 1}, {3, 1}},
        {"translation", v(0, 0, 5, -2, 0, 1, 1, 0, 0), {1, 1}, {6, -1}},
        {"rotation about the pivot", v(10, 0, 0, 0, 90, 1, 1, 0, 0), {11, 0}, {10, 1}},
        {"shear before scale", v(0, 0, 0, 0, 0, 2, 1, 0.5, 0), {0, 2}, {2, 2}},
        {"scale before rotation", v(0, 0, 0, 0, 90, 2, 1, 0, 0), {1, 0}, {0, 2}},
        {"all at once", v(1, 2, 3, 4, 180, 2, 3, 0, 0), {2, 3}, {2, 3}},
    };
    // Points are compared with a tolerance because a quarter turn leaves rounding residue, but the
    // two ways of building the matrix must agree exactly.
    for (const Case& c : cases) {
        const QMatrix m = c.values.calculate();
        kelotest::expectNear(m.map(c.in), c.out, 1e-9, c.what);
        const auto& t = c.values;
        const QMatrix free = valuesToMatrix(t.fPivotX, t.fPivotY, t.fMoveX, t.fMoveY, t.fRotation,
                                            t.fXScale, t.fYScale, t.fXShear, t.fYShear);
        EXPECT_EQ(free, m) << c.what;
    }
}

// Two box transforms under one scene. Being children of the scene gives them its frame and its
// undo stack but does not link their matrices: a test that wants the child to follow the parent
// calls setParentTransformAnimator itself.
struct TransformFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<BoxTransformAnimator> parent = SelfRef::sCreate<BoxTransformAnimator>();
    qsptr<BoxTransformAnimator> child = SelfRef::sCreate<BoxTransformAnimator>();
    void SetUp() override
    {
        scene->ca_addChild(parent);
        scene->ca_addChild(child);
    }
};

// Scale has to start at 1 and the other parts at 0 for the matrix to be the identity, which is why
// scale is checked on its own.
TEST_F(TransformFixture, NewTransformsAreIdentities)
{
    const auto basic = SelfRef::sCreate<BasicTransformAnimator>();
    EXPECT_EQ(basic->prp_getName(), "transform");
    EXPECT_EQ(childNames(*basic), (QStringList{"translation", "rotation", "scale"}));
    EXPECT_EQ(basic->pos(), QPointF(0, 0));
    EXPECT_EQ(basic->rot(), 0);
    EXPECT_EQ(basic->getScaleAnimator()->getBaseValue(), QPointF(1, 1));
    EXPECT_TRUE(basic->getRelativeTransform().isIdentity());
    EXPECT_TRUE(basic->getInheritedTransform().isIdentity());
    EXPECT_TRUE(basic->getTotalTransform().isIdentity());

    EXPECT_EQ(childNames(*child),
              (QStringList{"translation", "rotation", "scale", "shear", "pivot", "opacity"}));
    const auto opacity = child->getOpacityAnimator();
    EXPECT_EQ(child->getOpacity(), 100);
    EXPECT_EQ(opacity->getMinPossibleValue(), 0);
    EXPECT_EQ(opacity->getMaxPossibleValue(), 100);
    // Values outside the range are clamped on each axis separately: 500 becomes 100 and -500
    // becomes -100.
    child->setShear(500, -500);
    EXPECT_EQ(child->getShearAnimator()->getBaseValue(), QPointF(100, -100));
}

// Follows the link from parent to child through its whole life: set, edited, keyed and finally
// destroyed.
TEST_F(TransformFixture, ChildFollowsItsParent)
{
    child->setPosition(1, 0);
    // Without a parent nothing is inherited, so the total matrix equals the relative one.
    EXPECT_EQ(child->getTotalTransform(), child->getRelativeTransform());
    child->setParentTransformAnimator(parent.get());
    int inherited = 0;
    // The counter is checked with at least one, so a parent edit may signal more than once.
    QObject::connect(child.get(), &BasicTransformAnimator::inheritedTransformChanged,
                     [&]() { inherited++; });
    parent->setPosition(5, 0);
    EXPECT_GE(inherited, 1);
    // The child's own 1 plus the parent's 5 puts its origin at 6. The inverse mapping leads back
    // to 0, while mapFromParent undoes the child's own step only and takes 1 to 0.
    kelotest::expectNear(child->mapRelPosToAbs(QPointF(0, 0)), {6, 0}, 1e-9);
    kelotest::expectNear(child->mapAbsPosToRel(QPointF(6, 0)), {0, 0}, 1e-9);
    kelotest::expectNear(child->mapFromParent({1, 0}), {0, 0}, 1e-9);

    // matrices at other frames go through the parent's matrices at the same frame
    parent->getPosAnimator()->getXAnimator()->anim_appendKey(
        StdSelfRef::sCreate<QrealKey>(5, 0, parent->getPosAnimator()->getXAnimator()));
    // Key arguments are value first, then frame: the parent's x runs from 5 at frame 0 to 25 at
    // frame 10.
    parent->getPosAnimator()->getXAnimator()->anim_appendKey(
        StdSelfRef::sCreate<QrealKey>(25, 10, parent->getPosAnimator()->getXAnimator()));
    // Halfway between the keys the parent's x is 15, and the child adds its 1.
    kelotest::expectNear(child->getTotalTransformAtFrame(5).map(QPointF(0, 0)), {16, 0}, 1e-9);
    // the child is constant, so its identical range is its parent's
    EXPECT_EQ(child->prp_getIdenticalRelRange(5), (iValueRange{5, 5}));
    // Frame 12 lies past the last key, where the value holds from frame 10 onwards without end.
    // Frame 5 sits between two different values, so its range is that frame alone.
    EXPECT_EQ(child->prp_getIdenticalRelRange(12), (iValueRange{10, iValueRange::EMAX}));

    // a destroyed parent reads as none
    Property* const parentProp = parent.get();
    // The fixture's pointer goes first, which leaves the scene as the remaining owner. The raw
    // pointer kept above is used just to find the index, while the scene still holds the object.
    parent.reset();
    scene->ca_removeChild(scene->ca_getChildren().at(scene->ca_getChildPropertyIndex(parentProp)));
    // The child's link to its parent does not own it, so removing it from the scene is enough to
    // end it.
    EXPECT_EQ(child->getParentTransformAnimator(), nullptr);
    // The inherited matrix is cached, so it is recomputed before mapping. What remains is the
    // child's own position, 1.
    child->updateInheritedTransform(UpdateReason::userChange);
    kelotest::expectNear(child->mapRelPosToAbs(QPointF(0, 0)), {1, 0}, 1e-9);
}

// Compares the matrices cached for the current frame with those computed directly for the same
// frame, for a keyed parent and a keyed child.
TEST_F(TransformFixture, FrameChangesRefreshTheCachedMatrices)
{
    child->setParentTransformAnimator(parent.get());
    const auto rot = parent->getRotAnimator();
    rot->anim_appendKey(StdSelfRef::sCreate<QrealKey>(0, 0, rot));
    rot->anim_appendKey(StdSelfRef::sCreate<QrealKey>(90, 10, rot));
    const auto scaleX = child->getScaleAnimator()->getXAnimator();
    scaleX->anim_appendKey(StdSelfRef::sCreate<QrealKey>(1, 0, scaleX));
    scaleX->anim_appendKey(StdSelfRef::sCreate<QrealKey>(3, 10, scaleX));
    child->setPosition(4, 0);
    // The frames jump forwards and backwards and end at 0, so a cache that refreshed only on
    // forward steps would fail at 3.
    for (const int frame : {5, 10, 3, 0}) {
        scene->anim_setAbsFrame(frame);
        expectMatrix(parent->getTotalTransform(), parent->getTotalTransformAtFrame(frame));
        expectMatrix(child->getInheritedTransform(), parent->getTotalTransform());
        expectMatrix(child->getTotalTransform(), child->getTotalTransformAtFrame(frame));
    }
    // At frame 10 the point (1, 0) becomes (3, 0) by the scale, (7, 0) by the position and (0, 7)
    // by the parent's quarter turn.
    scene->anim_setAbsFrame(10);
    // scaled by 3 along x, moved by 4, then turned a quarter by the parent
    kelotest::expectNear(child->mapRelPosToAbs(QPointF(1, 0)), {0, 7}, 1e-9);
}

// Rotation about an outside point changes both position and angle, so both are saved before the
// first call.
TEST_F(TransformFixture, RotationAboutAPointAndMirroredParents)
{
    child->startPosTransform();
    child->startRotTransform();
    // Seen from (10, 0) the origin lies at (-10, 0). A quarter turn takes that to (0, -10), and
    // adding the point back gives (10, -10).
    child->rotateRelativeToSavedValue(90, {10, 0});
    kelotest::expectNear(child->pos(), {10, -10}, 1e-9);
    EXPECT_DOUBLE_EQ(child->rot(), 90);

    // under a parent that mirrors one axis the screen rotation runs the other way
    parent->setScale(-1, 1);
    child->setParentTransformAnimator(parent.get());
    EXPECT_TRUE(child->rotationFlipped());
    // The angle goes back to 0 before it is saved again, so the results below count from 0 and not
    // from the 90 of the first part.
    child->setRotation(0);
    child->startRotTransform();
    // The form without a point takes the flip into account, so a turn of 10 is stored as -10.
    child->rotateRelativeToSavedValue(10);
    EXPECT_DOUBLE_EQ(child->rot(), -10);
    // The form with a point stores the angle as given. The result is 10 and not 0, because each
    // call starts from the saved 0 and not from the -10 left by the call before.
    child->rotateRelativeToSavedValue(10, {0, 0});
    EXPECT_DOUBLE_EQ(child->rot(), 10);
}

// Scaling about an outside point needs a matching shift of the position, so position and scale are
// both saved first.
TEST_F(TransformFixture, ScaleAboutAPointKeepsThatPointInPlace)
{
    child->setPosition(3, 4);
    child->setRotation(30);
    // This is a point in scene space, not the transform's own pivot property, which stays at its
    // default.
    const QPointF pivot(7, -2);
    // Taken before the scale changes: afterwards the same scene point could map to another local
    // one, and the check below would prove nothing.
    const QPointF local = child->mapAbsPosToRel(pivot);
    child->startPosTransform();
    child->startScaleTransform();
    child->scaleRelativeToSavedValue(2, 0.5, pivot);
    EXPECT_EQ(child->getScaleAnimator()->getBaseValue(), QPointF(2, 0.5));
    // the local point that sat on the pivot still does; others scale along the rotated axes
    kelotest::expectNear(child->mapRelPosToAbs(local), pivot, 1e-9);
    // Scale applies before rotation, so a local step of (1, 1) first becomes (2, 0.5) and is then
    // turned by 30 degrees. The position plays no part in a difference of two points.
    QMatrix rotation;
    rotation.rotate(30);
    kelotest::expectNear(child->mapRelPosToAbs(local + QPointF(1, 1)),
                         pivot + rotation.map(QPointF(2, 0.5)), 1e-9);
}

// The parent is scaled and turned, so a step in the scene has to be converted into the parent's
// space before it is added to the child's position.
TEST_F(TransformFixture, MoveByAbsFollowsThePointerInSceneSpace)
{
    parent->setScale(2, 2);
    parent->setRotation(90);
    child->setParentTransformAnimator(parent.get());
    child->setPosition(1, 1);
    const QPointF before = child->mapRelPosToAbs(QPointF(0, 0));
    child->startPosTransform();
    child->moveByAbs({4, 0});
    // The second call replaces the first, since both count from the saved position. The origin
    // starts at (-2, 2) and ends at (-2, 8). In the parent's space the scene step (0, 6) is (3,
    // 0), so the position goes from (1, 1) to (4, 1).
    child->moveByAbs({0, 6});
    kelotest::expectNear(child->mapRelPosToAbs(QPointF(0, 0)), before + QPointF(0, 6), 1e-9);
    // Closes the set with the setup edits before the drag is finished, so the undo below takes
    // back the drag alone and stops at (1, 1).
    scene->newUndoRedoSet();
    child->getPosAnimator()->prp_finishTransform();
    scene->newUndoRedoSet();
    scene->undo();
    kelotest::expectNear(child->pos(), {1, 1}, 1e-9);
}

// Every part that shapes the matrix is moved off its default, with opacity left out, so an
// identity after reset means that all of them were cleared. One undo has to bring them back
// together.
TEST_F(TransformFixture, ResetsAreUndoable)
{
    child->setPosition(3, 4);
    child->setRotation(20);
    child->setScale(2, 3);
    child->setShear(0.5, 0);
    child->setPivot(1, 1);
    // Without this boundary the reset would share a step with the setters, and undo would go past
    // the values checked below.
    scene->newUndoRedoSet();
    child->reset();
    EXPECT_TRUE(child->getRelativeTransform().isIdentity());
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(child->pos(), QPointF(3, 4));
    EXPECT_DOUBLE_EQ(child->rot(), 20);
    EXPECT_EQ(child->getScaleAnimator()->getBaseValue(), QPointF(2, 3));
}

// Uses all nine values at once, so a value stored in the wrong place shows up in the matrix.
TEST_F(TransformFixture, ValuesGiveTheMatrixOfTheRule)
{
    TransformValues v;
    v.fPivotX = 2;
    v.fPivotY = -1;
    v.fMoveX = 4;
    v.fMoveY = 5;
    v.fRotation = 33;
    v.fXScale = 1.5;
    v.fYScale = 0.75;
    v.fXShear = 0.2;
    v.fYShear = -0.1;
    child->setValues(v);
    expectMatrix(child->getRelativeTransform(), v.calculate());
    expectMatrix(child->getTotalTransform(), v.calculate());
    // With the translation cleared the rule still turns about the pivot. The matrix without
    // translation is therefore not a pure linear one and keeps an offset that comes from the
    // pivot.
    v.fMoveX = 0;
    v.fMoveY = 0;
    expectMatrix(child->getRotScaleShearTransform(), v.calculate());
}

// Moving the pivot alone would shift the drawing. To hold the matrix, the position must change by
// L(d) - d, where L is the rotation, scale and shear part and d the step of the pivot.
TEST_F(TransformFixture, PivotFixedKeepsTheTotalMatrix)
{
    // plain rotation and scale: only the pivot moves
    child->setPosition(3, 4);
    // Nothing is rotated, scaled or sheared here, so L(d) equals d and the position needs no
    // change.
    child->setPivotFixedTransform({10, 10});
    EXPECT_EQ(child->getPivot(), QPointF(10, 10));
    EXPECT_EQ(child->pos(), QPointF(3, 4));

    // The fixed seed repeats the same sequence of random numbers on each run, so a failing round
    // can be reproduced.
    std::mt19937 gen(20261214);
    std::uniform_real_distribution<double> value(-50, 50);
    // The scale factors stay positive and away from zero, so no round collapses the box onto a
    // line by its scale.
    std::uniform_real_distribution<double> factor(0.2, 3);
    std::uniform_real_distribution<double> shear(-1, 1);
    for (int i = 0; i < 50; i++) {
        TransformValues v;
        v.fPivotX = value(gen);
        v.fPivotY = value(gen);
        v.fMoveX = value(gen);
        v.fMoveY = value(gen);
        // Widens the angle to between -350 and 350 degrees, nearly a full turn in both directions.
        v.fRotation = value(gen) * 7;
        v.fXScale = factor(gen);
        v.fYScale = factor(gen);
        v.fXShear = shear(gen);
        v.fYShear = shear(gen);
        child->setValues(v);
        const QMatrix before = child->getTotalTransform();
        const QPointF newPivot(value(gen), value(gen));
        child->setPivotFixedTransform(newPivot);
        kelotest::expectNear(child->getPivot(), newPivot, 1e-9);
        // Forces the matrix to be built again from the stored values, so the comparison cannot
        // pass on a matrix cached before the pivot moved.
        child->updateRelativeTransform(UpdateReason::userChange);
        // The wider tolerance covers rounding from coordinates up to 50 that are sheared, scaled
        // and then cancelled against each other.
        expectMatrix(child->getTotalTransform(), before, 1e-6);
    }
}

// With keys on the position a shift at the current frame alone would change the motion, so the
// compensation has to reach every key.
TEST_F(TransformFixture, PivotFixedWhileRecording)
{
    const auto pos = child->getPosAnimator();
    const auto x = pos->getXAnimator();
    const auto y = pos->getYAnimator();
    // A turn is needed for the compensation to be non-zero. With 90 degrees the pivot step (2, 0)
    // maps to (0, 2), so the position must change by (-2, 2), from (5, 1) to (3, 3).
    child->setRotation(90);
    // the translation records: every key shifts by the compensation
    x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(1, 0, x));
    y->anim_appendKey(StdSelfRef::sCreate<QrealKey>(1, 0, y));
    x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(5, 10, x));
    y->anim_appendKey(StdSelfRef::sCreate<QrealKey>(1, 10, y));
    pos->anim_setRecording(true);
    ASSERT_TRUE(pos->anim_isDescendantRecording());
    // Frame 10 holds the last keys, so the shift is made there and then looked for at frame 0 too.
    scene->anim_setAbsFrame(10);
    ASSERT_EQ(child->pos(), QPointF(5, 1));
    const QMatrix before = child->getTotalTransform();
    child->setPivotFixedTransform({2, 0});
    child->updateRelativeTransform(UpdateReason::userChange);
    expectMatrix(child->getTotalTransform(), before);
    const QPointF d = child->pos() - QPointF(5, 1);
    // With the shift of (-2, 2), x goes from 5 to 3 at frame 10 and from 1 to -1 at frame 0, while
    // y at frame 0 goes from 1 to 3.
    EXPECT_NEAR(x->anim_getKeyAtRelFrame<QrealKey>(10)->getValue(), 5 + d.x(), 1e-9);
    EXPECT_NEAR(x->anim_getKeyAtRelFrame<QrealKey>(0)->getValue(), 1 + d.x(), 1e-9);
    EXPECT_NEAR(y->anim_getKeyAtRelFrame<QrealKey>(0)->getValue(), 1 + d.y(), 1e-9);

    // the pivot records: only the pivot changes
    child->getPivotAnimator()->anim_setRecording(true);
    const QPointF posBefore = child->pos();
    // The position stays as it is although the pivot moves under a quarter turn, so in this case
    // the total matrix is not kept.
    child->setPivotFixedTransform({7, 7});
    EXPECT_EQ(child->getPivot(), QPointF(7, 7));
    EXPECT_EQ(child->pos(), posBefore);
}

// Drags the handle as the canvas would, and expects the pivot and the compensating position to
// change in one step.
TEST_F(TransformFixture, DraggingThePivotPointIsOneUndoStep)
{
    const auto handler = child->getPointsHandler();
    ASSERT_TRUE(handler);
    ASSERT_EQ(handler->count(), 1);
    const auto pt = handler->getPointAt(0);
    EXPECT_TRUE(pt->isPivotPoint());
    EXPECT_FALSE(pt->selectionEnabled());
    EXPECT_TRUE(child->prp_drawingOnCanvasEnabled());

    child->setPosition(10, 0);
    child->setRotation(90);
    const QMatrix before = child->getTotalTransform();
    kelotest::expectNear(pt->getAbsolutePos(), {10, 0}, 1e-9);
    // Ends the setup step, so that the undo below is that of the drag.
    scene->newUndoRedoSet();
    pt->startTransform();
    // The scene step (0, 4) is (4, 0) in the turned box. The pivot becomes (4, 0) and the position
    // (6, 4), which puts the handle at (10, 4) and leaves the matrix as it was.
    pt->moveByAbs({0, 4});
    pt->finishTransform();
    kelotest::expectNear(pt->getAbsolutePos(), {10, 4}, 1e-9);
    expectMatrix(child->getTotalTransform(), before);
    // True means that the drag recorded something. The one undo that follows restores both the
    // pivot and the position.
    EXPECT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_EQ(child->getPivot(), QPointF(0, 0));
    EXPECT_EQ(child->pos(), QPointF(10, 0));

    // picked only in the box mode, inside its radius of 7 screen pixels
    EXPECT_EQ(handler->getPointAtAbsPos({16, 0}, CanvasMode::boxTransform, 1), pt);
    // After the undo the handle is at (10, 0) again. A point 6 pixels away hits, one at exactly 7
    // misses, and in the point mode even a direct hit finds nothing.
    EXPECT_EQ(handler->getPointAtAbsPos({17, 0}, CanvasMode::boxTransform, 1), nullptr);
    EXPECT_EQ(handler->getPointAtAbsPos({10, 0}, CanvasMode::pointTransform, 1), nullptr);
}

// A property finds its matrix by looking up the tree, and its handler has to be told when a
// transform appears above it or goes away.
TEST_F(TransformFixture, PropertiesMapThroughTheNearestTransform)
{
    const auto group = SelfRef::sCreate<StaticComplexAnimator>("fill");
    const auto end = SelfRef::sCreate<QPointFAnimator>("end");
    group->ca_addChild(end);
    // With no transform above it the property maps by the identity.
    EXPECT_TRUE(end->getTransform().isIdentity());
    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    end->setPointsHandler(handler);
    EXPECT_TRUE(end->prp_drawingOnCanvasEnabled());
    EXPECT_EQ(handler->transform(), nullptr);

    child->setPosition(3, 0);
    // the group joins the transform: the handles below it follow
    child->ca_addChild(group);
    EXPECT_EQ(handler->transform(), child.get());
    EXPECT_EQ(end->getTransform(), child->getTotalTransform());
    child->getPosAnimator()->getXAnimator()->anim_appendKey(
        StdSelfRef::sCreate<QrealKey>(9, 4, child->getPosAnimator()->getXAnimator()));
    // The single key has value 9 at frame 4, so the matrix asked for at that frame moves by 9.
    EXPECT_EQ(end->getTransform(4).dx(), 9);
    child->ca_removeChild(group);
    EXPECT_EQ(handler->transform(), nullptr);
    EXPECT_TRUE(end->getTransform().isIdentity());
}

// Draws into a small image and probes single pixels. The pivot lies at the box's position, (20,
// 20).
TEST_F(TransformFixture, CanvasControlsDrawThroughTheHandler)
{
    child->setPosition(20, 20);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // Clears the image before each draw, so the pixels read afterwards belong to the last mode
    // alone.
    const auto draw = [&](CanvasMode mode) {
        image.fill(Qt::transparent);
        kCanvas canvas(&image);
        child->prp_drawCanvasControls(&canvas, mode, 1, false);
    };
    draw(CanvasMode::pointTransform);
    EXPECT_EQ(qAlpha(image.pixel(22, 20)), 0);
    draw(CanvasMode::boxTransform);
    // the pivot glyph: yellow fill around a black cross
    EXPECT_EQ(image.pixel(22, 22), qRgb(255, 255, 125));
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 255);
    // This pixel is 15 away from the pivot on both axes, well outside the glyph.
    EXPECT_EQ(qAlpha(image.pixel(35, 35)), 0);

    // a property without a handler draws nothing
    image.fill(Qt::transparent);
    kCanvas canvas(&image);
    child->getRotAnimator()->prp_drawCanvasControls(&canvas, CanvasMode::boxTransform, 1, false);
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0);
}

} // namespace

namespace {

// Writes a transform with its own values in all six children, reads it into fresh objects and
// compares them. The values have exact binary forms, so storing them loses nothing and direct
// comparison holds.
TEST(TransformRecords, RoundTripInBothFormats)
{
    const auto src = SelfRef::sCreate<BoxTransformAnimator>();
    src->setPosition(3, -4);
    src->setRotation(12.5);
    src->setScale(2, 0.5);
    src->setShear(0.25, 0);
    src->setPivot(7, 8);
    src->setOpacity(40);
    const auto same = [&](const BoxTransformAnimator& dst) {
        EXPECT_EQ(dst.pos(), QPointF(3, -4));
        EXPECT_DOUBLE_EQ(dst.rot(), 12.5);
        EXPECT_EQ(dst.getScaleAnimator()->getBaseValue(), QPointF(2, 0.5));
        EXPECT_EQ(dst.getShearAnimator()->getBaseValue(), QPointF(0.25, 0));
        EXPECT_EQ(dst.getPivot(), QPointF(7, 8));
        EXPECT_DOUBLE_EQ(dst.getOpacity(), 40);
        expectMatrix(dst.getTotalTransform(), src->getTotalTransform());
    };

    const auto data = kelotest::written([&](kWriteStream& dst) { src->prp_writeProperty(dst); });
    const auto fromStream = SelfRef::sCreate<BoxTransformAnimator>();
    // The number is the file version that the reader sees, and it decides which parts it expects
    // in the stream.
    kelotest::readFrom(data, 19, [&](kReadStream& s) { fromStream->prp_readProperty(s); });
    same(*fromStream);

    // One context serves both directions, so the importer reads from the same place that the
    // exporter wrote to.
    records::XmlContext xml;
    const auto ele = src->prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Transform");
    // Pins the names and their order as well as the round trip, since a renamed tag could still
    // round-trip here and yet fail on files already saved.
    QStringList tags;
    for (auto c = ele.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        tags << c.tagName();
    EXPECT_EQ(tags, (QStringList{"Translation", "Rotation", "Scale", "Shear", "Pivot", "Opacity"}));
    const auto fromXml = SelfRef::sCreate<BoxTransformAnimator>();
    fromXml->prp_readPropertyXKL(ele, xml.importer());
    same(*fromXml);
}

} // namespace
