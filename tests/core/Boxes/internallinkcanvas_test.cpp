/*
 * Checks links to whole scenes by rendering them and reading pixels back. The fixture makes a host
 * and a linked scene in one document, and its helpers place a link, queue a render, wait for the
 * scheduler and look up a pixel by scene position. The tests cover clipping to the scene, frame
 * remapping, inner links that mirror a scene link, frame changes passed from host to linked scene,
 * and which targets are accepted. The red square and the keyed background show which frame each
 * part of a picture came from.
 */
#include "deferredreports.h"
#include "testbox.h"

#include "Animators/boolproperty.h"
#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/frameremapping.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/internallinkcanvas.h"
#include "Boxes/linkcanvasrenderdata.h"
#include "Private/Tasks/simpletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "document.h"
#include "filltestrenderdata.h"
#include "support/kelotest.h"
#include "typemenu.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Appends the key directly to the animator, so each key's value and frame are exactly those given.
void key(QrealAnimator* animator, qreal value, int frame)
{
    animator->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, animator));
}

// A linked 40 x 30 scene whose background is green up to frame 0 and blue from
// frame 10, holding a red square.
class SceneLinkFixture : public ::testing::Test
{
protected:
    SceneLinkFixture()
    {
        kelotest::clearShownMessages();
        host = document.createNewScene();
        linked = document.createNewScene();
        for (const auto scene : {host, linked}) {
            scene->setCanvasSize(40, 30);
            scene->setResolution(1);
            scene->setFrameRange({0, 100});
        }
        const auto bg = linked->getBgColorAnimator();
        // The first channel stays at 0 while the second falls from 1 to 0 and the third rises from
        // 0 to 1 between frames 0 and 10. Alpha stays at 1, so a background pixel is opaque at
        // each frame.
        key(bg->getVal1Animator(), 0, 0);
        key(bg->getVal2Animator(), 1, 0);
        key(bg->getVal2Animator(), 0, 10);
        key(bg->getVal3Animator(), 0, 0);
        key(bg->getVal3Animator(), 1, 10);
        key(bg->getAlphaAnimator(), 1, 0);
        fill = SelfRef::sCreate<FillBox>("fill");
        linked->addContained(fill);
        host->newUndoRedoSet();
    }
    // Tasks may still be queued or running when a test ends, and they must finish before the
    // scenes and the scheduler are destroyed.
    ~SceneLinkFixture() override { scheduler.waitTillFinished(); }

    // Returns a plain pointer that stays valid through the container's ownership of the link. The
    // cast relies on a scene's createLink making a scene link.
    InternalLinkCanvas* addLink(ContainerBox* to, Canvas* scene)
    {
        const auto link = scene->createLink(false);
        to->addContained(link);
        return static_cast<InternalLinkCanvas*>(link.get());
    }
    std::shared_ptr<LinkCanvasRenderData> render(BoundingBox* box, qreal frame)
    {
        const auto data = box->queExternalRender(frame, false);
        // The render data is filled by tasks, so its image and rectangles may be read only after
        // this wait.
        scheduler.waitTillFinished();
        return std::static_pointer_cast<LinkCanvasRenderData>(data);
    }
    static QColor pixel(const BoxRenderData& data, QPoint scenePos)
    {
        // The image starts at the top left of fGlobalRect and not at the scene origin. If that
        // corner is at (35, 25), scene position (40, 30) is image pixel (5, 5).
        return data.fRenderedImage.pixelColor(scenePos - data.fGlobalRect.topLeft());
    }

    // Declared ahead of the document, which is built from it and, as members are destroyed in
    // reverse order, is gone before it.
    TaskScheduler scheduler{1};
    Document document{scheduler};
    Canvas* host = nullptr;
    Canvas* linked = nullptr;
    qsptr<FillBox> fill;
};

TEST_F(SceneLinkFixture, UnclippedLinkDrawsTheContentsOnlyFittedToThem)
{
    // The 10 x 10 square now reaches from (35, 25) to (45, 35), past the 40 x 30 scene. A red
    // pixel at (40, 30) thus proves that nothing was cut off.
    fill->moveByRel(QPointF(35, 25));
    const auto link = addLink(host, linked);
    EXPECT_EQ(link->getBoxType(), kBoxType::internalLinkCanvas);
    EXPECT_EQ(link->getLinkTarget(), linked);
    const auto data = render(link, 0);
    ASSERT_FALSE(data->fRenderedImage.isNull());
    EXPECT_FALSE(data->fClipToCanvas);
    EXPECT_EQ(data->fRelBoundingRect, QRectF(35, 25, 10, 10));
    EXPECT_EQ(pixel(*data, {40, 30}), QColor(Qt::red));
    EXPECT_EQ(data->eraseColor(), 0u);
}

TEST_F(SceneLinkFixture, ClippedLinkShowsTheBackgroundAndNothingOutsideTheScene)
{
    fill->moveByRel(QPointF(35, 25));
    const auto link = addLink(host, linked);
    // With clipping on, the picture is the scene rectangle itself, so the background shows at (5,
    // 5), away from the square.
    link->getClipProperty()->setValue(true);
    const auto data = render(link, 0);
    EXPECT_EQ(data->fGlobalRect, QRect(0, 0, 40, 30));
    EXPECT_EQ(pixel(*data, {5, 5}), QColor(Qt::green));
    EXPECT_EQ(pixel(*data, {37, 27}), QColor(Qt::red));
    // hits within the scene rectangle, wherever the contents are
    link->setRelBoundingRect(data->fRelBoundingRect);
    EXPECT_TRUE(link->relPointInsidePath(QPointF(5, 5)));
    EXPECT_FALSE(link->relPointInsidePath(QPointF(42, 5)));

    // half a pixel off the grid, the erased edge is soft
    link->moveByRel(QPointF(0.5, 0));
    const auto moved = render(link, 0);
    // The left column is covered by half, which would be an alpha near 127; the wide limits leave
    // room for rounding. Five pixels further in, the cover is complete and alpha must be 255.
    const int alpha = pixel(*moved, {0, 15}).alpha();
    EXPECT_GT(alpha, 60);
    EXPECT_LT(alpha, 200);
    EXPECT_EQ(pixel(*moved, {5, 15}).alpha(), 255);
}

TEST_F(SceneLinkFixture, RemappedContentsKeepTheBackgroundOfTheLinksOwnFrame)
{
    const auto x = fill->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
    key(x, 0, 0);
    key(x, 20, 10);
    const auto link = addLink(host, linked);
    link->getClipProperty()->setValue(true);
    const auto remap = link->getFrameRemapping();
    remap->setEnabled(true);
    remap->setValueRange(0, 100);
    // Frame 0 of the link now shows the contents of frame 10, where the square has moved to x =
    // 20. So (25, 5) is red and (5, 5) no longer is. The background there is green and not blue,
    // since it is still taken from frame 0.
    remap->setCurrentBaseValue(10);
    const auto data = render(link, 0);
    EXPECT_EQ(pixel(*data, {25, 5}), QColor(Qt::red));
    EXPECT_EQ(pixel(*data, {5, 5}), QColor(Qt::green));
    EXPECT_EQ(pixel(*data, {5, 20}), QColor(Qt::green));
}

TEST_F(SceneLinkFixture, FrameRemappingEntrySwitchesItAsOneStep)
{
    const auto link = addLink(host, linked);
    // a click on its row selects it among the scene's boxes
    link->selectionChangeTriggered(false);
    host->newUndoRedoSet();
    // Builds a new menu on each call, so the check mark is compared with the state at that moment
    // before the entry is triggered.
    const auto remapEntry = [&]() {
        QMenu qMenu;
        TypeMenu<Property> menu(&qMenu, host, nullptr);
        link->prp_setupTreeViewMenu(&menu);
        for (const auto action : qMenu.actions()) {
            if (action->text() == "Frame Remapping") {
                EXPECT_EQ(action->isChecked(), link->getFrameRemapping()->enabled());
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no Frame Remapping entry";
    };
    remapEntry();
    const auto remap = link->getFrameRemapping();
    ASSERT_TRUE(remap->enabled());
    // Enabling must not change what is seen: the mapping starts as identity, 0 to 0 and 100 to
    // 100.
    EXPECT_EQ(remap->frame(0), 0);
    EXPECT_EQ(remap->frame(100), 100);
    host->newUndoRedoSet();
    EXPECT_EQ(host->getUndoRedoStack()->undoText(), "Undo Enable Frame Remapping");
    host->undo();
    EXPECT_FALSE(remap->enabled());
    // Redo switches remapping on again, so the next trigger is the one that switches it off.
    host->redo();
    remapEntry();
    EXPECT_FALSE(remap->enabled());
}

TEST_F(SceneLinkFixture, InnerSceneLinksClipAsTheSceneLinkTheyMirror)
{
    const auto group = SelfRef::sCreate<ContainerBox>("Group", kBoxType::group);
    host->addContained(group);
    const auto mirroredLink = addLink(group.get(), linked);
    mirroredLink->getClipProperty()->setValue(true);
    // Linking the group makes an inner link for the scene link inside it. That gives a chain:
    // inner shows mirroredLink, which shows the linked scene.
    const auto groupLink = group->createLink(false);
    host->addContained(groupLink);
    const auto inner =
        dynamic_cast<InternalLinkCanvas*>(groupLink->toContainerBox()->getContainedBoxes().first());
    ASSERT_TRUE(inner && inner->isInnerLink());
    // The inner link's own setting stays off, yet its render is clipped, because the value is
    // taken from the link it mirrors.
    EXPECT_FALSE(inner->clipToCanvas());
    EXPECT_TRUE(render(inner, 0)->fClipToCanvas);

    // one whose target is no scene link keeps to its own setting
    const auto direct = SelfRef::sCreate<InternalLinkCanvas>(linked, true);
    groupLink->toContainerBox()->addContained(direct);
    EXPECT_FALSE(render(direct.get(), 0)->fClipToCanvas);
    direct->getClipProperty()->setValue(true);
    EXPECT_TRUE(render(direct.get(), 0)->fClipToCanvas);
}

TEST_F(SceneLinkFixture, MovingTheHostSetsTheLinkedScenesFrameToTheLinks)
{
    const auto link = addLink(host, linked);
    link->createDurationRectangle();
    link->getDurationRectangle()->setValueUnClamped(2);
    // The link is shifted by 2, so host frame 7 is frame 7 - 2 = 5 for the linked scene.
    host->anim_setAbsFrame(7);
    EXPECT_EQ(linked->getCurrentFrame(), 5);
}

TEST_F(SceneLinkFixture, TargetsMustEndAtAScene)
{
    const auto link = addLink(host, linked);
    const auto group = SelfRef::sCreate<ContainerBox>("Group", kBoxType::group);
    host->addContained(group);
    const auto target = link->getBoxTargetProperty();
    EXPECT_FALSE(target->acceptsTarget(group.get()));
    EXPECT_FALSE(target->acceptsTarget(fill.get()));
    const auto chained = addLink(host, linked);
    // A link to a scene link is fine, as following it still ends at a scene.
    EXPECT_TRUE(target->acceptsTarget(chained));

    // a chain whose scene is gone draws nothing and cannot remap
    auto gone = SelfRef::sCreate<Canvas>();
    gone->addContained(SelfRef::sCreate<FillBox>("lost"));
    const auto first = addLink(host, gone.get());
    const auto second = first->createLink(false);
    host->addContained(second);
    // Drops the test's hold on the scene while two links still refer to it: first directly, second
    // through first. The target then reads as null and does not dangle.
    gone.reset();
    const auto secondLink = static_cast<InternalLinkCanvas*>(second.get());
    EXPECT_EQ(first->getLinkTarget(), nullptr);
    const auto data = render(secondLink, 0);
    // Both outcomes are accepted: no render data at all, or data without children.
    if (data) {
        EXPECT_TRUE(data->fChildrenRenderData.isEmpty());
    }
    secondLink->enableFrameRemappingAction();
    EXPECT_FALSE(secondLink->getFrameRemapping()->enabled());
}

TEST_F(SceneLinkFixture, ScenesLinkingEachOtherAreRefusedAndCutWhenRead)
{
    addLink(host, linked);
    const auto back = SelfRef::sCreate<InternalLinkCanvas>(nullptr, false);
    linked->addContained(back);
    // The host already shows linked, so a link in linked to the host would close a loop, and so
    // would one to linked, which holds the link itself.
    EXPECT_FALSE(back->getBoxTargetProperty()->acceptsTarget(host));
    EXPECT_FALSE(back->getBoxTargetProperty()->acceptsTarget(linked));
    // as a reader resolves the target
    back->getBoxTargetProperty()->setTarget(host);
    // Changes the frame on both sides, so the loop is entered from each scene; one report must
    // still cover it.
    host->anim_setAbsFrame(3);
    linked->anim_setAbsFrame(4);
    document.actionFinished();
    scheduler.waitTillFinished();
    render(back.get(), 0);
    EXPECT_EQ(deferredReports().count(), 1);
}

} // namespace
