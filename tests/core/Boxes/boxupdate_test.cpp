#include "core/Private/Tasks/tasktestutils.h"
#include "filltestrenderdata.h"
#include "testbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/containerbox.h"
#include "Private/Tasks/taskscheduler.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"

#include <gtest/gtest.h>

namespace {

// A box whose renders fill its 10 x 10 rectangle.
class RenderTestBox : public TestBox
{
public:
    using BoundingBox::createRenderData;
    using TestBox::TestBox;
    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        return StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 10, 10), Qt::red, this);
    }
};

// a newer state always wins; an older one only from a strictly nearer frame
TEST(BoxUpdate, HandOverByStateAndDistance)
{
    struct Case
    {
        qreal shownFrame;
        uint shownState;
        qreal newFrame;
        uint newState;
        bool replaces;
    };
    const Case cases[] = {
        {10, 1, 10, 2, true}, {10, 1, 14, 2, true},  {12, 2, 11, 1, true}, {11, 2, 12, 1, false},
        {12, 2, 8, 1, false}, {10, 1, 10, 1, false}, {9, 1, 11, 1, false}, {14, 1, 11, 1, true},
    };
    for (const auto& c : cases) {
        RenderTestBox box;
        box.anim_setAbsFrame(10);
        const auto shown = box.createRenderData(c.shownFrame);
        shown->fBoxStateId = c.shownState;
        box.renderDataFinished(shown.get());
        const auto arriving = box.createRenderData(c.newFrame);
        arriving->fBoxStateId = c.newState;
        box.renderDataFinished(arriving.get());
        const auto expected = c.replaces ? arriving.get() : shown.get();
        EXPECT_EQ(box.getRenderContainer().getSrcRenderData(), expected)
            << c.shownFrame << " " << c.shownState << " " << c.newFrame << " " << c.newState;
    }
}

// a render of the current frame and state is shown as rendered; any other is
// carried along with the box until a newer one arrives
TEST(BoxUpdate, HandedOverRenderExpiresUnlessCurrent)
{
    struct Case
    {
        qreal frame;
        uint state;
        bool expired;
    };
    const Case cases[] = {{4, 0, false}, {4.5, 0, true}, {4, 7, true}};
    for (const auto& c : cases) {
        RenderTestBox fresh;
        fresh.anim_setAbsFrame(4);
        const auto data = fresh.createRenderData(c.frame);
        data->fBoxStateId = c.state;
        fresh.renderDataFinished(data.get());
        EXPECT_EQ(fresh.getRenderContainer().isExpired(), c.expired) << c.frame << " " << c.state;
    }
}

TEST(BoxUpdate, OnlyARenderStillInTheMapIsTakenOutByACancel)
{
    RenderTestBox box;
    const auto queued = box.updateCurrentRenderData(0)->ref<BoxRenderData>();
    const auto other = box.createRenderData(0);
    box.renderDataCanceled(other.get());
    EXPECT_EQ(box.getRenderDataHandler().getItemAtRelFrame(0), queued.get());
    box.renderDataCanceled(queued.get());
    EXPECT_EQ(box.getRenderDataHandler().getItemAtRelFrame(0), nullptr);
}

class BoxLife : public ::testing::Test
{
protected:
    BoxLife()
    {
        scene->addContained(box);
        box->ca_addChild(value);
        runPass();
    }

    // a key of value at the scene frame, which stays current
    void key(QrealAnimator* anim, int frame, qreal value)
    {
        scene->anim_setAbsFrame(frame);
        anim->anim_saveCurrentValueAsKey();
        anim->setCurrentBaseValue(value);
    }

    // what the scene's scheduling pass does for the box
    void runPass()
    {
        box->queTasks();
        ASSERT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
    }

    TaskScheduler scheduler{1};
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<RenderTestBox> box = SelfRef::sCreate<RenderTestBox>();
    qsptr<QrealAnimator> value = SelfRef::sCreate<QrealAnimator>("value");
};

// what a plan leaves behind, from each state the box can be in before it
TEST_F(BoxLife, PlanningTransitions)
{
    enum Pending
    {
        none,
        frame,
        user
    };
    struct Case
    {
        Pending before;
        UpdateReason reason;
        UpdateReason plannedAfter;
        uint stateGrowth;
    };
    const auto f = UpdateReason::frameChange;
    const auto u = UpdateReason::userChange;
    const Case cases[] = {
        {none, f, f, 0},  {none, u, u, 1}, {frame, f, f, 0},
        {frame, u, u, 1}, {user, f, u, 0}, {user, u, u, 0},
    };
    for (const auto& c : cases) {
        runPass();
        if (c.before != none)
            box->planUpdate(c.before == user ? u : f);
        const uint stateBefore = box->getStateId();
        box->planUpdate(c.reason);
        EXPECT_TRUE(box->isUpdatePlanned());
        EXPECT_TRUE(scene->isUpdatePlanned());
        EXPECT_EQ(box->getPlannedReason(), c.plannedAfter);
        EXPECT_EQ(box->getStateId() - stateBefore, c.stateGrowth);
        EXPECT_TRUE(box->getRenderContainer().isExpired());
    }
}

TEST_F(BoxLife, TwoChangesBeforeAPassMakeOneRender)
{
    const uint before = box->getStateId();
    value->setCurrentBaseValue(1);
    value->setCurrentBaseValue(2);
    EXPECT_EQ(box->getStateId(), before + 1);
    box->queTasks();
    EXPECT_EQ(box->getRenderDataHandler().count(), 1);
    EXPECT_FALSE(box->isUpdatePlanned());
    ASSERT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
    EXPECT_EQ(box->getRenderDataHandler().count(), 0);
    EXPECT_FALSE(box->getRenderContainer().isExpired());
    EXPECT_EQ(box->getRelBoundingRect(), QRectF(0, 0, 10, 10));
}

TEST_F(BoxLife, HiddenOrOutOfRangeBoxesPlanNothing)
{
    box->hide();
    runPass();
    const uint sceneState = scene->getStateId();
    value->setCurrentBaseValue(5);
    EXPECT_FALSE(box->isUpdatePlanned());
    EXPECT_EQ(scene->getStateId(), sceneState);

    box->show();
    box->createDurationRectangle();
    box->getDurationRectangle()->setValues({0, 10, 20});
    runPass();
    value->setCurrentBaseValue(6);
    EXPECT_FALSE(box->isUpdatePlanned());
    EXPECT_EQ(scene->getStateId(), sceneState);
}

TEST_F(BoxLife, AFrameWhereNothingDiffersReusesTheShownRender)
{
    key(value.get(), 10, 1);
    key(value.get(), 20, 2);
    runPass();
    scene->anim_setAbsFrame(25);
    runPass();
    EXPECT_FALSE(box->getRenderContainer().isExpired());
    scene->anim_setAbsFrame(30);
    EXPECT_FALSE(box->isUpdatePlanned());
    EXPECT_TRUE(box->hasCurrentRenderData(30));
    EXPECT_FALSE(box->hasCurrentRenderData(15));
    const auto copy = box->getCurrentRenderData(30);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fRelFrame, 30);
    EXPECT_EQ(copy->getState(), kTaskBase::FINISHED);
}

TEST_F(BoxLife, ARenderCanceledFromOutsideIsQueuedAgain)
{
    value->setCurrentBaseValue(3);
    box->queTasks();
    const auto queued = box->getRenderDataHandler().getItemAtRelFrame(0);
    ASSERT_TRUE(queued);
    const auto held = queued->ref<BoxRenderData>();
    box->renderDataCanceled(held.get());
    EXPECT_FALSE(box->getRenderDataHandler().getItemAtRelFrame(0));
    EXPECT_TRUE(box->isUpdatePlanned());
    ASSERT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
}

TEST_F(BoxLife, MaximumBoundsReachHalfASceneBeyondEachEdge)
{
    const auto data = box->createRenderData(0);
    box->setupRenderData(0, QMatrix(), data.get(), scene.get());
    EXPECT_EQ(scene->getResolution(), 0.5);
    EXPECT_EQ(data->fMaxBoundsRect, QRect(-480, -270, 1920, 1080));
}

TEST_F(BoxLife, FractionalFramesCompareTheWholeFramesAround)
{
    key(value.get(), 1, 0);
    key(value.get(), 4, 1);
    key(value.get(), 5, 1);
    EXPECT_TRUE(box->diffsIncludingInherited(3.2, 1.7));
    EXPECT_FALSE(box->diffsIncludingInherited(4.2, 4.9));
    EXPECT_TRUE(box->diffsIncludingInherited(3.9, 4.2));
}

TEST_F(BoxLife, MotionBlurRangeTakesTheParentsInTheBoxsOwnFrames)
{
    const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
    scene->addContained(group);
    const auto child = SelfRef::sCreate<RenderTestBox>();
    group->addContained(child);
    // the group moves between scene frames 20 and 30
    const auto x = group->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
    key(x, 20, 0);
    key(x, 30, 10);
    // the child's own frames run 5 behind the scene
    child->createDurationRectangle();
    child->getDurationRectangle()->setValues({5, -100, 100});
    EXPECT_EQ(child->getMotionBlurIdenticalRange(30, false), iValueRange({-100, 100}));
    EXPECT_EQ(child->getMotionBlurIdenticalRange(30, true), iValueRange({25, 100}));

    child->getDurationRectangle()->setValues({0, 10, 20});
    EXPECT_EQ(child->getMotionBlurIdenticalRange(25, true), iValueRange({21, iValueRange::EMAX}));
}

} // namespace
