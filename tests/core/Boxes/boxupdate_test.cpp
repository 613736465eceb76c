#include "core/Private/Tasks/tasktestutils.h"
#include "filltestrenderdata.h"
#include "testbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffect.h"
#include "RasterEffects/rastereffectcollection.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "document.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fills the box's rectangle, or fails to draw.
class MaybeFailingRenderData : public FillTestRenderData
{
public:
    MaybeFailingRenderData(BoundingBox* box, bool fail)
        : FillTestRenderData(QRectF(0, 0, 10, 10), Qt::red, box), mFail(fail)
    {
    }
    void drawSk(kCanvas* canvas) override
    {
        if (mFail)
            RuntimeThrow("cannot draw");
        FillTestRenderData::drawSk(canvas);
    }

private:
    const bool mFail;
};

// A box whose renders fill its 10 x 10 rectangle, or fail while told to.
class RenderTestBox : public TestBox
{
public:
    using BoundingBox::createRenderData;
    using TestBox::TestBox;
    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        return StdSelfRef::sCreate<MaybeFailingRenderData>(this, failRenders);
    }
    bool failRenders = false;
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

// A box whose renders are built in its spare memory as the shipped kinds are,
// or allocated plainly.
class SpareTestBox : public TestBox
{
public:
    using BoundingBox::createRenderData;
    using TestBox::TestBox;
    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        const QRectF rect(0, 0, 10, 10);
        if (plainAllocation)
            return StdSelfRef::sCreate<FillTestRenderData>(rect, Qt::red, this);
        return BoxRenderData::sCreate<FillTestRenderData>(renderDataSpare(), rect, Qt::red, this);
    }
    bool spareHoldsMemory() { return renderDataSpare().holdsMemory(); }
    bool plainAllocation = false;
};

// The render that a newer one replaces lends its memory to the next render,
// unless a layer's list, a running task or a cache still holds it.
TEST(BoxUpdate, AReplacedRenderLendsItsMemoryOnlyWhenNothingHoldsIt)
{
    struct Case
    {
        const char* name;
        bool held;
        bool plainAllocation;
        bool reused;
    };
    const Case cases[] = {
        {"nothing holds it", false, false, true},
        {"still held", true, false, false},
        {"allocated plainly", false, true, false},
    };
    for (const auto& c : cases) {
        SpareTestBox box;
        box.plainAllocation = c.plainAllocation;
        auto first = box.createRenderData(0);
        box.renderDataFinished(first.get());
        BoxRenderData* const firstAddress = first.get();
        const StdPointer<BoxRenderData> guarded(first.get());
        const auto held = c.held ? first : nullptr;
        first.reset();
        const auto second = box.createRenderData(0);
        second->fBoxStateId = 1;
        box.renderDataFinished(second.get());
        ASSERT_EQ(box.getRenderContainer().getSrcRenderData(), second.get()) << c.name;
        // first had ended for everyone but its holder: a guarded pointer sees it gone
        EXPECT_EQ(guarded.get() != nullptr, c.held) << c.name;

        EXPECT_EQ(box.spareHoldsMemory(), c.reused) << c.name;
        const auto third = box.createRenderData(2);
        if (c.reused) {
            EXPECT_EQ(third.get(), firstAddress) << c.name;
        }
        EXPECT_FALSE(box.spareHoldsMemory()) << c.name;
        EXPECT_NE(third.get(), second.get()) << c.name;
        if (c.held) {
            EXPECT_EQ(held->fRelFrame, 0) << c.name;
            EXPECT_TRUE(held->weakSelf().lock()) << c.name;
        }
    }
}

// A render let go of before it finished lends its memory too, but only when let go
// of on the GUI thread, where its box lives, and only to its own box.
TEST(BoxUpdate, ARenderLetGoOfOnTheGuiThreadLendsItsMemory)
{
    struct Case
    {
        const char* name;
        bool onWorker;
        bool boxGone;
        bool reused;
    };
    const Case cases[] = {
        {"on the GUI thread", false, false, true},
        {"on a worker", true, false, false},
        {"after its box", false, true, false},
    };
    for (const auto& c : cases) {
        auto box = std::make_unique<SpareTestBox>();
        auto first = box->createRenderData(0);
        BoxRenderData* const firstAddress = first.get();
        const StdPointer<BoxRenderData> guarded(first.get());
        if (c.boxGone)
            box.reset();
        if (c.onWorker)
            std::thread([&first] { first.reset(); }).join();
        else
            first.reset();
        EXPECT_FALSE(guarded) << c.name;
        if (c.boxGone)
            continue;
        EXPECT_EQ(box->spareHoldsMemory(), c.reused) << c.name;
        const auto second = box->createRenderData(1);
        if (c.reused) {
            EXPECT_EQ(second.get(), firstAddress) << c.name;
        }
        EXPECT_FALSE(box->spareHoldsMemory()) << c.name;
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
    const auto shown = box->getRenderContainer().getSrcRenderData();
    ASSERT_TRUE(shown);
    const qreal shownFrame = shown->fRelFrame;
    const auto copy = box->getCurrentRenderData(30);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), shown);
    EXPECT_EQ(copy->fRelFrame, 30);
    EXPECT_EQ(copy->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(shown->fRelFrame, shownFrame);
}

// The shown render of the asked frame is handed out itself; one of an older state
// or of a frame that differs never is.
TEST_F(BoxLife, TheShownRenderOfTheFrameIsSharedNotCopied)
{
    key(value.get(), 10, 1);
    key(value.get(), 20, 2);
    scene->anim_setAbsFrame(15);
    runPass();
    ASSERT_TRUE(box->getRenderContainer().getSrcRenderData());
    const auto shown = box->getRenderContainer().getSrcRenderData()->ref<BoxRenderData>();
    ASSERT_FALSE(box->getRenderContainer().isExpired());
    EXPECT_EQ(box->getCurrentRenderData(15), shown);
    EXPECT_EQ(box->getCurrentRenderData(16), nullptr);

    // a user change leaves the shown render stale: nothing is handed out for it
    value->setCurrentBaseValue(7);
    EXPECT_EQ(box->getCurrentRenderData(15), nullptr);
    runPass();
    const auto fresh = box->getCurrentRenderData(15);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, shown);
    EXPECT_EQ(fresh->fBoxStateId, box->getStateId());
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

// an effect that makes containers keep room around their boxes
class MarginEffect : public RasterEffect
{
public:
    MarginEffect() : RasterEffect("margin", HardwareSupport::cpuOnly, false, RasterEffectType(0)) {}
    stdsptr<RasterEffectCaller> getEffectCaller(qreal, qreal, qreal, BoxRenderData*) const override
    {
        return nullptr;
    }
    bool forceMargin() const override { return true; }
    QMargins getMargin() const override { return QMargins(15, 15, 15, 15); }
};

TEST_F(BoxLife, MaximumBoundsGrowByTheRoomTheParentKeeps)
{
    const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
    scene->addContained(group);
    group->addRasterEffect(SelfRef::sCreate<MarginEffect>());
    const auto child = SelfRef::sCreate<RenderTestBox>();
    group->addContained(child);
    const auto data = child->createRenderData(0);
    child->setupRenderData(0, QMatrix(), data.get(), scene.get());
    // the margin rounds up to 20 scene units, 10 pixels at resolution 0.5
    EXPECT_EQ(data->fMaxBoundsRect, QRect(-490, -280, 1940, 1100));
}

// whether the box's render at one frame can stand for another: its own
// properties and its ancestors' count, its siblings' do not
TEST_F(BoxLife, ReuseAcrossFramesFollowsWhatAffectsTheBox)
{
    enum Animated
    {
        own,
        group,
        sibling,
        nothing
    };
    const struct
    {
        Animated animated;
        bool differs;
    } cases[] = {{own, true}, {group, true}, {sibling, false}, {nothing, false}};
    for (const auto& c : cases) {
        const auto parent = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        scene->addContained(parent);
        const auto child = SelfRef::sCreate<RenderTestBox>();
        const auto other = SelfRef::sCreate<RenderTestBox>();
        parent->addContained(child);
        parent->addContained(other);
        const BoundingBox* const boxes[] = {child.get(), parent.get(), other.get()};
        if (c.animated != nothing) {
            const auto transform = boxes[c.animated]->getBoxTransformAnimator();
            const auto x = transform->getPosAnimator()->getXAnimator();
            key(x, 0, 0);
            key(x, 10, 10);
        }
        EXPECT_EQ(child->diffsIncludingInherited(0, 10), c.differs) << c.animated;
        scene->anim_setAbsFrame(0);
    }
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

// an edit rendered through the document's pass, when its render is canceled on
// the way or fails
class DocumentPass : public ::testing::Test
{
protected:
    DocumentPass()
    {
        kelotest::clearShownMessages();
        scene->addContained(box);
        box->ca_addChild(value);
        document.addVisibleScene(scene);
        scheduler.waitTillFinished();
    }

    void pass()
    {
        document.actionFinished();
        scheduler.waitTillFinished();
    }
    // the box's latest state is shown, and the scene has nothing left to render
    bool shownCurrent() const
    {
        const auto shown = box->getRenderContainer().getSrcRenderData();
        return shown && shown->fBoxStateId == box->getStateId() &&
               !box->getRenderContainer().isExpired() && !scene->isUpdatePlanned() &&
               scene->getRenderDataHandler().count() == 0;
    }

    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* const scene = document.createNewScene();
    qsptr<RenderTestBox> box = SelfRef::sCreate<RenderTestBox>();
    qsptr<QrealAnimator> value = SelfRef::sCreate<QrealAnimator>("value");
};

TEST_F(DocumentPass, ACanceledRenderIsQueuedAgainAtTheNextPass)
{
    ASSERT_TRUE(shownCurrent());
    value->setCurrentBaseValue(3);
    document.actionFinished();
    const auto queued = box->getRenderDataHandler().getItemAtRelFrame(0);
    ASSERT_TRUE(queued);
    const auto held = queued->ref<BoxRenderData>();
    // from outside, whether it waits or is being drawn
    held->cancel();
    scheduler.waitTillFinished();
    EXPECT_TRUE(held->isCanceled());
    // the pass that follows the canceled tasks renders the frame again
    pass();
    EXPECT_TRUE(shownCurrent());
    EXPECT_NE(box->getRenderContainer().getSrcRenderData(), held.get());
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(DocumentPass, AFailedRenderStaysUntilTheBoxChanges)
{
    box->failRenders = true;
    value->setCurrentBaseValue(3);
    pass();
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_EQ(box->getRenderDataHandler().count(), 1);
    // the failure is not tried again, so not reported again
    pass();
    pass();
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_EQ(box->getRenderDataHandler().count(), 1);
    // the scene renders without the box meanwhile
    EXPECT_FALSE(scene->isUpdatePlanned());
    EXPECT_EQ(scene->getRenderDataHandler().count(), 0);

    box->failRenders = false;
    value->setCurrentBaseValue(4);
    pass();
    EXPECT_TRUE(shownCurrent());
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
}

// A box that fails on every frame of a playing scene shows one message; its next
// change shows the failure again, once.
TEST_F(DocumentPass, FailureOnEveryPlayedFrameShowsOnce)
{
    box->failRenders = true;
    value->anim_appendKey(StdSelfRef::sCreate<QrealKey>(0, 0, value.get()));
    value->anim_appendKey(StdSelfRef::sCreate<QrealKey>(48, 48, value.get()));
    const auto play = [this]() {
        for (int frame = 0; frame < 48; frame++) {
            scene->anim_setAbsFrame(frame);
            pass();
        }
    };
    play();
    EXPECT_GE(box->getRenderDataHandler().count(), 40) << "every frame rendered";
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    value->anim_appendKey(StdSelfRef::sCreate<QrealKey>(5, 24, value.get()));
    play();
    EXPECT_EQ(kelotest::shownMessages().count(), 2);
}

// A moving rectangle stepped frame by frame: each render built in the memory of
// an earlier one draws exactly what a scene opened at that frame draws.
TEST(BoxUpdate, RendersBuiltInReusedMemoryDrawLikeFreshOnes)
{
    static constexpr int kLastFrame = 6;
    const auto render = [](const int startFrame, const int lastFrame) {
        TaskScheduler scheduler(2);
        Document document(scheduler);
        Canvas* const scene = document.createNewScene();
        scene->setCanvasSize(64, 32);
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setBottomRightPos(QPointF(8, 8));
        box->getFillSettings()->setPaintType(PaintType::flat);
        box->getFillSettings()->setCurrentColor(Qt::green);
        const auto x = box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
        x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(2, 0, x));
        x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(50, kLastFrame, x));
        scene->addContained(box);
        document.addVisibleScene(scene);
        for (int frame = startFrame; frame <= lastFrame; frame++) {
            scene->anim_setAbsFrame(frame);
            document.actionFinished();
            scheduler.waitTillFinished();
        }
        const auto shown = scene->getSceneFrame();
        return shown ? shown->getImage().copy() : QImage();
    };
    const QImage stepped = render(0, kLastFrame);
    ASSERT_FALSE(stepped.isNull());
    EXPECT_EQ(stepped, render(kLastFrame, kLastFrame));
}

} // namespace
