/*
 * Checks how a link box stands in for another box: which name, frame range, frame shift, opacity,
 * transform and render data it gives, with and without a target. The fixture owns one scene, and
 * its helpers append boxes and links to a container and give them a duration rectangle. Targets
 * are set in two ways, and the difference matters throughout: setTargetAction refuses targets that
 * would close a loop, while setTarget accepts them as a reader would. The later tests close such
 * loops, send links through a binary write and read, and create links from the canvas menu.
 */
#include "binaryroundtrip.h"
#include "deferredreports.h"
#include "testbox.h"

#include "Animators/boxtargetproperty.h"
#include "Boxes/boxfactory.h"
#include "Boxes/containerboxrenderdata.h"
#include "Boxes/internallinkbox.h"
#include "Boxes/nullobject.h"
#include "Private/Tasks/simpletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "filltestrenderdata.h"
#include "support/kelotest.h"
#include "typemenu.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

class LinkFixture : public ::testing::Test
{
protected:
    LinkFixture()
    {
        scene->newUndoRedoSet();
        kelotest::clearShownMessages();
    }
    // The list of written boxes is static, so it would outlive the test whose boxes were written
    // and carry over into the next one.
    ~LinkFixture() override { BoundingBox::sClearWriteBoxes(); }

    // Appends at the end of the contained list and hands the object back with its own type, so
    // index order in a test is the order of the add calls.
    template <class T> qsptr<T> add(ContainerBox* target, const qsptr<T>& obj)
    {
        target->insertContained(target->getContained().count(), obj);
        return obj;
    }
    qsptr<InternalLinkBox> link(BoundingBox* target, bool inner = false)
    {
        return SelfRef::sCreate<InternalLinkBox>(target, inner);
    }
    static void setRange(kBoxOrSound* obj, int min, int max)
    {
        obj->createDurationRectangle();
        // each edge stops at the other: the order must not matter
        const auto rect = obj->getDurationRectangle();
        // The max is set twice for the case where the old min blocks it. With an old min of 100
        // and a wanted range of 60 to 80, the first call stops at 100, the min then moves to 60,
        // and the last call reaches 80.
        rect->setMaxRelFrame(max);
        rect->setMinRelFrame(min);
        rect->setMaxRelFrame(max);
    }
    static void setShift(kBoxOrSound* obj, int shift)
    {
        // A rectangle is created only when the object has none, so one set up earlier keeps its
        // range.
        if (!obj->hasDurationRectangle())
            obj->createDurationRectangle();
        obj->getDurationRectangle()->setValueUnClamped(shift);
    }

    // Initialised before the constructor body runs, which already opens an undo set on it.
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
};

TEST_F(LinkFixture, ALinkWithoutTargetShowsNothing)
{
    const auto empty = add(scene.get(), link(nullptr));
    EXPECT_EQ(empty->prp_getName(), "Link");
    EXPECT_TRUE(empty->isLink());
    for (const int frame : {-5, 0, 7})
        EXPECT_FALSE(empty->isFrameInDurationRect(frame)) << frame;
    EXPECT_FALSE(empty->isFrameFInDurationRect(0.5));
    EXPECT_EQ(empty->createRenderData(), nullptr);
    // With nothing to show, no frame differs from another, so the identical range is the widest
    // one there is.
    EXPECT_EQ(empty->prp_getIdenticalRelRange(3), iValueRange::EMINMAX);
    EXPECT_FALSE(empty->relPointInsidePath(QPointF(0, 0)));
    EXPECT_EQ(empty->getRelCenterPosition(), QPointF(0, 0));
    EXPECT_EQ(empty->hardwareSupport(), HardwareSupport::cpuPreffered);
}

TEST_F(LinkFixture, OuterLinksAreNamedAfterTheirTargetAndInnerLinksKeepTheirName)
{
    const auto star = add(scene.get(), SelfRef::sCreate<TestBox>("Star"));
    const auto first = add(scene.get(), star->createLink(false));
    // Adding the link to the scene comes before the check, because the trailing number depends on
    // the names already there.
    EXPECT_EQ(first->prp_getName(), "Star Link 0");
    // the name is made unique within the scene
    const auto second = add(scene.get(), star->createLink(false));
    EXPECT_EQ(second->prp_getName(), "Star Link 1");

    const auto outer = static_cast<InternalLinkBox*>(first.get());
    // Clearing the target renames the link too, as its current name came from the target and not
    // from the user.
    outer->getBoxTargetProperty()->setTargetAction(nullptr);
    EXPECT_EQ(outer->prp_getName(), "Empty Link 0");
    // a name the user gave stays through every change of target
    const auto named = static_cast<InternalLinkBox*>(second.get());
    named->rename("Mine");
    for (BoundingBox* const target :
         {static_cast<BoundingBox*>(nullptr), static_cast<BoundingBox*>(star.get())}) {
        named->getBoxTargetProperty()->setTargetAction(target);
        EXPECT_EQ(named->prp_getName(), "Mine");
    }

    // An inner link is left out of the renaming: the name it has after being added must survive
    // the loss of its target.
    const auto inner = add(scene.get(), link(star.get(), true));
    const QString innerName = inner->prp_getName();
    inner->getBoxTargetProperty()->setTarget(nullptr);
    EXPECT_EQ(inner->prp_getName(), innerName);
}

// One row of the range test. When withTarget is false the target box is still built with its
// range, but the link gets a null target, so that range must have no effect.
struct RangeCase
{
    const char* what;
    bool withTarget;
    iValueRange own;
    iValueRange target;
    iValueRange expected;
};

TEST_F(LinkFixture, InfluenceRangeIsTheOwnRangeWithinTheTargets)
{
    // The expected range takes the larger min and the smaller max. For 10 to 50 within 0 to 30
    // that is 10 to 30. For 10 to 50 against 60 to 80 it is 60 to 50: the min lies above the max,
    // and callers get this empty range without any correction.
    const RangeCase cases[] = {
        {"overlap", true, {10, 50}, {0, 30}, {10, 30}},
        {"apart, returned empty as it is", true, {10, 50}, {60, 80}, {60, 50}},
        {"target's range empty", true, {10, 50}, {60, 80}, {60, 50}},
        {"no target", false, {10, 50}, {0, 30}, {10, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto target = add(scene.get(), SelfRef::sCreate<TestBox>());
        setRange(target.get(), c.target.min, c.target.max);
        const auto box = add(scene.get(), link(c.withTarget ? target.get() : nullptr));
        setRange(box.get(), c.own.min, c.own.max);
        EXPECT_EQ(box->prp_relInfluenceRange(), c.expected);
    }
}

TEST_F(LinkFixture, FrameShiftAddsTheTargetsToTheOwn)
{
    const auto target = add(scene.get(), SelfRef::sCreate<TestBox>());
    setShift(target.get(), 5);
    const auto box = add(scene.get(), link(target.get()));
    setShift(box.get(), 3);
    // The two shifts add up, 5 + 3 = 8. Once the target is cleared, the link's own 3 is what
    // remains.
    EXPECT_EQ(box->prp_getRelFrameShift(), 8);
    box->getBoxTargetProperty()->setTargetAction(nullptr);
    EXPECT_EQ(box->prp_getRelFrameShift(), 3);
}

TEST_F(LinkFixture, IdenticalRangeMeetsTheTargetsWhileShown)
{
    const auto target = add(scene.get(), SelfRef::sCreate<TestBox>());
    setRange(target.get(), 0, 20);
    const auto box = add(scene.get(), link(target.get()));
    setRange(box.get(), 5, 40);
    // frame 10 lies in both ranges, which stay the same across them
    EXPECT_EQ(box->prp_getIdenticalRelRange(10), (iValueRange{5, 20}));
    // A hidden link draws nothing at any frame, so the limits of both ranges stop counting and the
    // widest range comes back.
    box->hide();
    EXPECT_EQ(box->prp_getIdenticalRelRange(10), iValueRange::EMINMAX);
}

TEST_F(LinkFixture, InnerLinksFollowTheTargetsVisibilityAndTransform)
{
    const auto target = add(scene.get(), SelfRef::sCreate<TestBox>());
    target->moveByRel(QPointF(7, 0));
    target->setOpacity(40);
    // Left out of the scene on purpose, so it has no parent; the outer link is added and serves as
    // the contrast.
    const auto inner = link(target.get(), true);
    const auto outer = add(scene.get(), link(target.get(), false));

    // no parent: nothing to place the target's transform in
    EXPECT_EQ(inner->getTotalTransformAtFrame(0), QMatrix());
    EXPECT_EQ(inner->getInheritedTransformAtFrame(0), QMatrix());
    // The relative transform needs no parent, so the target's move of 7 shows here although the
    // total and inherited ones stay at identity.
    EXPECT_EQ(inner->getRelativeTransformAtFrame(0).dx(), 7);
    EXPECT_EQ(inner->getOpacity(0), 40);
    // An outer link has its own opacity, still at 100, and does not take over the target's 40.
    EXPECT_EQ(outer->getOpacity(0), 100);

    target->hide();
    EXPECT_FALSE(inner->isVisible());
    EXPECT_TRUE(outer->isVisible());
    target->show();
    EXPECT_TRUE(inner->isVisible());
}

TEST_F(LinkFixture, RenderDataIsTheTargetsKindReportingToTheLink)
{
    const auto target = add(scene.get(), SelfRef::sCreate<FillBox>("fill"));
    for (const bool inner : {false, true}) {
        SCOPED_TRACE(inner ? "inner" : "outer");
        const auto box = add(scene.get(), link(target.get(), inner));
        const auto data = box->createRenderData();
        // The link has no render data kind of its own here: it hands out what the target creates.
        // The assertion must hold before the fields are read through data.
        ASSERT_TRUE(dynamic_cast<FillTestRenderData*>(data.get()));
        EXPECT_EQ(data->parentBox(), box.get());
        // parentBox is the link in both cases, but the identifier differs: an inner link passes as
        // its target, an outer link as itself.
        EXPECT_EQ(data->fBoxIdentifier,
                  inner ? static_cast<BoundingBox*>(target.get()) : box.get());
    }
}

TEST_F(LinkFixture, ChoosingTheSameTargetRecordsNothing)
{
    const auto target = add(scene.get(), SelfRef::sCreate<TestBox>("t"));
    const auto box = add(scene.get(), link(target.get()));
    // Closes the set holding the setup steps, so the count taken next is a clean baseline. The
    // same call after setTargetAction would close a set that the action had opened and so make it
    // countable.
    scene->newUndoRedoSet();
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    box->getBoxTargetProperty()->setTargetAction(target.get());
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets);
    EXPECT_EQ(box->getLinkTarget(), target.get());
}

TEST_F(LinkFixture, TargetsThatWouldDrawTheLinkInsideItselfAreRefused)
{
    // Builds two situations for the cases: inside lies in group, which lies in the scene, and
    // second shows first, which shows other. Pointing inside at a box that holds it, or first at
    // second, would close a loop.
    const auto group = add(scene.get(), SelfRef::sCreate<ContainerBox>("g", kBoxType::group));
    const auto inside = add(group.get(), link(nullptr));
    const auto other = add(scene.get(), SelfRef::sCreate<TestBox>("o"));
    const auto first = add(scene.get(), link(other.get()));
    const auto second = add(scene.get(), link(first.get()));

    struct Case
    {
        const char* what;
        InternalLinkBox* link;
        BoundingBox* target;
    };
    const Case cases[] = {
        {"itself", inside.get(), inside.get()},
        {"its group", inside.get(), group.get()},
        {"its scene", inside.get(), scene.get()},
        {"a link showing it", first.get(), second.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old target is null for inside but other for first, so the comparison shows that a
        // refusal keeps the existing target and does not clear it.
        BoundingBox* const before = c.link->getLinkTarget();
        c.link->getBoxTargetProperty()->setTargetAction(c.target);
        EXPECT_EQ(c.link->getLinkTarget(), before);
        EXPECT_FALSE(c.link->getBoxTargetProperty()->acceptsTarget(c.target));
    }
    // The counterpart to the refusals: a box outside the link's own chain is accepted, and
    // refusing the others has reported nothing.
    EXPECT_TRUE(inside->getBoxTargetProperty()->acceptsTarget(other.get()));
    EXPECT_TRUE(deferredReports().isEmpty());
}

TEST_F(LinkFixture, ALoopReadFromAFileIsCutAndReportedOnce)
{
    TaskScheduler scheduler(1);
    const auto group = add(scene.get(), SelfRef::sCreate<ContainerBox>("g", kBoxType::layer));
    add(group.get(), SelfRef::sCreate<FillBox>("fill"));
    const auto first = add(group.get(), link(nullptr));
    const auto second = add(scene.get(), link(first.get()));
    // as a reader resolves targets: no check
    first->getBoxTargetProperty()->setTarget(second.get());
    // A second shape of loop: the link's target is the group holding it, so walking the group's
    // contents arrives at the link again. The first shape runs from first to second and back to
    // first.
    const auto inGroup = add(group.get(), link(nullptr));
    inGroup->getBoxTargetProperty()->setTarget(group.get());

    for (const auto box : {first.get(), second.get(), inGroup.get()}) {
        SCOPED_TRACE(box->prp_getName().toStdString());
        // The results of these queries are dropped on purpose. Each one consults the target, so
        // with a loop in place the point is that they return at all.
        box->prp_getRelFrameShift();
        box->prp_relInfluenceRange();
        box->prp_getIdenticalRelRange(0);
        box->isFrameInDurationRect(0);
        box->getTotalTransformAtFrame(0);
        box->hardwareSupport();
        // the walk stops where it meets the link again
        const auto data = box->createRenderData();
        if (data)
            box->setupRenderData(0, QMatrix(), data.get(), scene.get());
    }
    // Sends a frame change down through the group, which reaches the links inside it and from
    // there their targets.
    group->anim_setAbsFrame(4);
    scheduler.waitTillFinished();
    // The loop is cut in the walk and not in the data: the link still points where the file said.
    EXPECT_EQ(first->getLinkTarget(), second.get());
    // one message naming the links that met themselves
    const QStringList texts = deferredReports();
    // Three links and many queries ran into the loops, yet they share one message.
    ASSERT_EQ(texts.count(), 1);
    EXPECT_TRUE(texts.first().startsWith("Links that show themselves through their targets"));
    EXPECT_TRUE(texts.first().contains(inGroup->prp_getName()));
    EXPECT_TRUE(deferredReports().count() == 1);
}

// A name the user gave comes back as stored; a name a target gave follows the target as it
// is now, renamed since or not.
TEST_F(LinkFixture, FileRecordIsThePlainBoxAndTheTargetComesBackByName)
{
    // A stored name counts as given by a target when it is "Link" or ends in a separate word
    // "Link" and a number. "Old Star Link 3" is therefore rebuilt from the present target as "Star
    // Link 0", while "MyLink 2" stays, since "MyLink" is a single word.
    const struct
    {
        const char* stored;
        const char* read;
    } cases[] = {
        {"renamed by hand", "renamed by hand"},
        {"MyLink", "MyLink"},
        {"MyLink 2", "MyLink 2"},
        {"Star Link 0", "Star Link 0"},
        {"Old Star Link 0", "Star Link 0"},
        {"Old Star Link 3", "Star Link 0"},
        {"Empty Link 0", "Star Link 0"},
        {"Link", "Star Link 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto root = SelfRef::sCreate<ContainerBox>("root", kBoxType::layer);
        // a kind the factory builds back
        const auto star = add(root.get(), SelfRef::sCreate<NullObject>());
        star->prp_setName("Star");
        const auto saved = add(root.get(), link(root->getContainedBoxes().first()));
        // Set after the box was added, so that it replaces the name the link took from its target.
        saved->prp_setName(c.stored);
        const auto read = binaryRoundTrip(*root);
        // The star was added first and the link second; the checks below rely on that order coming
        // back from the record.
        ASSERT_EQ(read->getContainedBoxesCount(), 2);
        const auto readLink = dynamic_cast<InternalLinkBox*>(read->getContainedBoxes().last());
        ASSERT_TRUE(readLink);
        EXPECT_FALSE(readLink->isInnerLink());
        EXPECT_EQ(readLink->getLinkTarget(), read->getContainedBoxes().first());
        EXPECT_EQ(readLink->prp_getName(), c.read);
    }
    EXPECT_EQ(createBoxOfNonCustomType(kBoxType::internalLink)->getBoxType(),
              kBoxType::internalLink);
}

} // namespace

namespace {

TEST_F(LinkFixture, CreateLinkEntryLinksEachSelectedBoxOnTopAsOneStep)
{
    const auto a = add(scene.get(), SelfRef::sCreate<TestBox>("a"));
    const auto b = add(scene.get(), SelfRef::sCreate<TestBox>("b"));
    a->moveByRel(QPointF(4, 0));
    scene->addBoxToSelection(a.get());
    scene->addBoxToSelection(b.get());
    // Closes the set with the move and the selection, so the undo at the end takes back the link
    // creation alone.
    scene->newUndoRedoSet();
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    // Called on one box, yet the entry it adds works on the whole selection and makes a link for b
    // as well.
    a->setupCanvasMenu(&menu);
    const auto actions = qMenu.actions();
    const auto entry = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
        return action->text() == "Create Link";
    });
    // Must stop the test when the entry is not found, as the iterator is dereferenced next.
    ASSERT_NE(entry, actions.end());
    (*entry)->trigger();

    ASSERT_EQ(scene->getContainedBoxesCount(), 4);
    QList<BoundingBox*> targets;
    for (int i = 0; i < 2; i++) {
        // Indexes 0 and 1 are the front of the list, where the new links go. Which box is linked
        // first is left open, so the targets are collected and compared as a set.
        const auto made = dynamic_cast<InternalLinkBox*>(scene->getContainedBoxes().at(i));
        ASSERT_TRUE(made);
        EXPECT_FALSE(made->isInnerLink());
        EXPECT_FALSE(made->isSelected());
        targets << made->getLinkTarget();
        // placed where its box is
        if (made->getLinkTarget() == a.get()) {
            EXPECT_EQ(made->getRelativeTransformAtFrame(0).dx(), 4);
        }
    }
    EXPECT_TRUE(targets.contains(a.get()) && targets.contains(b.get()));
    EXPECT_EQ(scene->getSelectedBoxes().count(), 2);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Create Link");
    // One undo takes the count from 4 back to 2, which shows that both links belong to the same
    // step.
    scene->undo();
    EXPECT_EQ(scene->getContainedBoxesCount(), 2);
}

} // namespace
