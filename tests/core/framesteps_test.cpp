/*
 * Moves a scene from frame to frame and checks two things: the values that properties take, and
 * whether a box asks to be rendered again. The fixture sets up a scheduler, a document, a shown
 * scene and one rectangle, and the tests drive them through step(). Properties become animated by
 * keys, by an expression or by a new child, while the scene stands at some frame other than 0.
 * After an edit the tests step once to run the pending update, so that the next step reports the
 * frame change alone.
 */
#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "Expressions/expression.h"
#include "Private/Tasks/simpletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <gtest/gtest.h>

namespace {

// A shown scene with one rectangle that nothing animates yet: frame steps pass by
// its properties until something below the box can change from frame to frame.
class FrameSteps : public ::testing::Test
{
protected:
    // The closing step runs the updates caused by the setup itself; otherwise the first step of a
    // test would report them as its own.
    FrameSteps()
    {
        scene = document.createNewScene();
        scene->setCanvasSize(40, 30);
        document.addVisibleScene(scene);
        box = addRectangle();
        step(0);
    }
    // This body runs before the members are destroyed, so tasks still queued are processed while
    // the box, document and scheduler exist.
    ~FrameSteps() override { SimpleTask::sProcessAll(); }

    qsptr<RectangleBox> addRectangle()
    {
        const auto rect = SelfRef::sCreate<RectangleBox>();
        rect->setBottomRightPos(QPointF(8, 8));
        scene->addContained(rect);
        return rect;
    }
    static QrealAnimator* xOf(const BoundingBox& b)
    {
        return b.getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
    }
    // a key from which the value runs straight to the next one
    static std::shared_ptr<QrealKey> linearKey(QrealAnimator* anim, int frame, qreal value)
    {
        // The key takes its value before its frame, the reverse of this helper's parameters.
        const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
        key->setC0Enabled(false);
        key->setC1Enabled(false);
        return key;
    }
    // moves the scene, runs its pass and tells whether the box had to render again
    bool step(int frame)
    {
        scene->anim_setAbsFrame(frame);
        // Read after the frame change but before the pass, because it is the pass that carries out
        // the planned update.
        const bool planned = box->isUpdatePlanned();
        document.actionFinished();
        scheduler.waitTillFinished();
        return planned;
    }

    // Declared before the document, which takes a reference to it, and so destroyed after it.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = nullptr;
    qsptr<RectangleBox> box;
};

TEST_F(FrameSteps, APropertyKeyedAfterStepsKeysTheShownFrameAndMovesFromThenOn)
{
    const auto x = xOf(*box);
    EXPECT_FALSE(step(5));
    EXPECT_FALSE(step(9));
    EXPECT_EQ(x->anim_getCurrentAbsFrame(), 9);
    // The property had no key during the earlier steps, yet recording must place its first key at
    // frame 9, not at a frame it remembers from before.
    x->anim_setRecording(true);
    ASSERT_NE(x->anim_getKeyAtRelFrame(9), nullptr);
    EXPECT_EQ(x->anim_getKeyOnCurrentFrame(), x->anim_getKeyAtRelFrame(9));
    x->anim_appendKey(linearKey(x, 19, 100));
    // Recording made this key with its default handles. The side facing frame 19 is switched off
    // so that the segment is straight.
    static_cast<QrealKey*>(x->anim_getKeyAtRelFrame(9))->setC1Enabled(false);
    step(9);
    EXPECT_TRUE(step(14));
    // Frame 14 is halfway between the keys at 9 and 19, so the value is 0 + 5 / 10 * 100 = 50.
    EXPECT_DOUBLE_EQ(x->getEffectiveValue(), 50);
    EXPECT_DOUBLE_EQ(box->getRelativeTransformAtCurrentFrame().dx(), 50);
    EXPECT_TRUE(step(25));
    EXPECT_DOUBLE_EQ(x->getEffectiveValue(), 100);
    // Past the last key the value holds at 100, so going from 25 to 30 changes nothing and no
    // render is planned.
    EXPECT_FALSE(step(30));
}

TEST_F(FrameSteps, AnExpressionOnTheFrameMovesTheBoxUntilItIsRemoved)
{
    const auto x = xOf(*box);
    step(4);
    // The binding puts the current frame into f: frame 4 gives 8 and frame 11 gives 22.
    x->setExpression(Expression::sCreate("f = $frame", "", "return f * 2;", x,
                                         Expression::sQrealAnimatorTester));
    EXPECT_DOUBLE_EQ(x->getEffectiveValue(), 8);
    step(4);
    EXPECT_TRUE(step(11));
    EXPECT_DOUBLE_EQ(x->getEffectiveValue(), 22);
    x->setExpression(nullptr);
    // Takes up the update left by the removal; only the step after it shows that the box is still
    // again.
    step(12);
    EXPECT_FALSE(step(13));
    EXPECT_DOUBLE_EQ(x->getEffectiveValue(), 0);
    EXPECT_EQ(x->anim_getCurrentRelFrame(), 13);
}

TEST_F(FrameSteps, AnAddedBoxAndAnAddedChildStartAtTheShownFrame)
{
    step(12);
    const auto moving = SelfRef::sCreate<RectangleBox>();
    const auto movingX = xOf(*moving);
    movingX->anim_appendKey(linearKey(movingX, 0, 0));
    movingX->anim_appendKey(linearKey(movingX, 24, 240));
    scene->addContained(moving);
    // The keys were set while the box was outside the scene. Adding it at frame 12 must bring it
    // there at once: 240 * 12 / 24 = 120.
    EXPECT_DOUBLE_EQ(movingX->getEffectiveValue(), 120);
    step(18);
    EXPECT_DOUBLE_EQ(movingX->getEffectiveValue(), 180);

    // a still box added at this frame keys it
    const auto still = addRectangle();
    xOf(*still)->anim_saveCurrentValueAsKey();
    EXPECT_NE(xOf(*still)->anim_getKeyAtRelFrame(18), nullptr);

    // a keyed property put below the still box makes the box follow the frames
    const auto extra = SelfRef::sCreate<QrealAnimator>(0, -1000, 1000, 1, "extra");
    extra->anim_appendKey(linearKey(extra.get(), 0, 0));
    extra->anim_appendKey(linearKey(extra.get(), 30, 300));
    box->getBoxTransformAnimator()->ca_addChild(extra);
    // The child takes over frame 18 on being added, without a step: 300 * 18 / 30 = 180.
    EXPECT_DOUBLE_EQ(extra->getEffectiveValue(), 180);
    step(18);
    EXPECT_TRUE(step(20));
    EXPECT_DOUBLE_EQ(extra->getEffectiveValue(), 200);
}

TEST_F(FrameSteps, UndoingAndRedoingKeysKeepsValuesAndStepsRight)
{
    const auto x = xOf(*box);
    step(6);
    // Each key is closed into an undo set of its own, so taking both back needs two undos.
    x->anim_appendKeyAction(linearKey(x, 6, 30));
    scene->newUndoRedoSet();
    x->anim_appendKeyAction(linearKey(x, 16, 130));
    scene->newUndoRedoSet();
    EXPECT_TRUE(step(11));
    // Frame 11 lies midway between the keys: 30 + 5 / 10 * 100 = 80.
    EXPECT_DOUBLE_EQ(x->getEffectiveValue(), 80);

    scene->undo();
    scene->undo();
    EXPECT_FALSE(x->anim_hasKeys());
    step(3);
    EXPECT_FALSE(step(4));
    EXPECT_EQ(x->anim_getCurrentAbsFrame(), 4);

    scene->redo();
    scene->redo();
    // The scene stands at frame 4, before the first key at 6, so that key's value applies.
    EXPECT_DOUBLE_EQ(x->getEffectiveValue(), 30);
    step(3);
    EXPECT_TRUE(step(11));
    EXPECT_DOUBLE_EQ(x->getEffectiveValue(), 80);
    // No key sits at frame 11. The current key must follow the steps and be found again at 16.
    EXPECT_EQ(x->anim_getKeyOnCurrentFrame(), nullptr);
    step(16);
    EXPECT_EQ(x->anim_getKeyOnCurrentFrame(), x->anim_getKeyAtRelFrame(16));
}

} // namespace
