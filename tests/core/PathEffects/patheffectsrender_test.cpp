/*
 * Checks that path effects run by tasks give the same picture as the same effects applied by hand,
 * and that the storage those tasks write to is reused without touching paths still held. The
 * fixture puts effects on a circle and on its group, renders the circle through the scheduler,
 * then renders it again with the effects hidden and the paths worked out here. The remaining tests
 * render a lone circle and compare storage addresses between frames. The scheduler is made before
 * the scene in each test, and results are read after all queued tasks have finished.
 */
#include "core/Private/Tasks/tasktestutils.h"

#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/pathboxrenderdata.h"
#include "Graphics/kcanvas.h"
#include "PathEffects/dashpatheffect.h"
#include "PathEffects/displacepatheffect.h"
#include "PathEffects/patheffectcollection.h"
#include "Private/Tasks/taskscheduler.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Role = PathEffectRole;
// applyDirectly() picks effects by position in this array: 0 is base, 1 fill, 2 outline base, 3
// outline. Reordering it would make appliedDirectly() use the wrong lists.
constexpr Role kRoles[] = {Role::base, Role::fill, Role::outlineBase, Role::outline};

// One displace and one dash in a list, keyed so that the frame they are asked at shows.
struct EffectPair
{
    EffectPair(BoxWithPathEffects* owner, const Role role, const qreal dash)
    {
        owner->getEffects(role)->addChild(displace);
        owner->getEffects(role)->addChild(this->dash);
        // The parameter dash hides the member of the same name, so the member needs this->.
        this->dash->ca_getChildAt<QrealAnimator>(0)->setCurrentBaseValue(dash);
        displace->ca_getChildAt<QrealAnimator>(1)->setCurrentBaseValue(3);
        const auto seed = displace->ca_getChildAt<QrealAnimator>(0);
        for (const auto& [frame, value] : {std::pair{0, 100.}, {10, 5000.}}) {
            // The animator is moved to the frame before the key is saved there. The keys are 100
            // at frame 0 and 5000 at frame 10, so box frame 2 and group frame 5 lie between them
            // with different seeds.
            seed->anim_setAbsFrame(seed->prp_relFrameToAbsFrame(frame));
            seed->anim_saveCurrentValueAsKey();
            seed->setCurrentBaseValue(value);
        }
    }
    void applyAt(const qreal relFrame, kPath& path) const
    {
        // Each caller changes the path in place, so the order matters: displace comes first
        // because it was added to the list first.
        displace->getEffectCaller(relFrame, 1)->apply(path);
        dash->getEffectCaller(relFrame, 1)->apply(path);
    }

    // Both effects are made by their initializers, before the constructor body adds them to the
    // owner's list.
    const qsptr<DisplacePathEffect> displace = SelfRef::sCreate<DisplacePathEffect>();
    const qsptr<DashPathEffect> dash = SelfRef::sCreate<DashPathEffect>();
};

// A filled, outlined circle shifted by 3 frames inside a group: both carry a
// displace and a dash in each of their four lists.
class EffectsThroughTasks : public ::testing::Test
{
protected:
    EffectsThroughTasks()
    {
        scene->setCanvasSize(80, 80);
        scene->addContained(group);
        group->addContained(circle);
        circle->createDurationRectangle();
        // The circle's frames now start 3 later than the group's, so circle frame 2 is group frame
        // 5.
        circle->getDurationRectangle()->setValues({kShift, -1000, 1000});
        circle->setCenter(QPointF(40, 40));
        circle->setRadius(25);
        circle->getFillSettings()->setPaintType(PaintType::flat);
        // Both colours are translucent, so a pixel where fill and outline overlap depends on both
        // paths.
        circle->getFillSettings()->setCurrentColor(QColor(255, 0, 0, 160));
        circle->getStrokeSettings()->setPaintType(PaintType::flat);
        circle->getStrokeSettings()->setCurrentColor(QColor(0, 0, 255, 160));
        circle->getStrokeSettings()->setCurrentStrokeWidth(3);
        for (const Role role : kRoles) {
            // The box's dash value differs from the group's, 40 against 60, so mixing up the two
            // owners changes the picture.
            own << std::make_unique<EffectPair>(circle.get(), role, 40);
            groups << std::make_unique<EffectPair>(group.get(), role, 60);
        }
    }

    // the box's own pair at its frame, then the group's at the group's frame
    void applyDirectly(const int role, const qreal boxFrame, const qreal groupFrame,
                       kPath& path) const
    {
        own.at(role)->applyAt(boxFrame, path);
        groups.at(role)->applyAt(groupFrame, path);
    }

    QImage drawn(BoxRenderData& data) const
    {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without this fill two drawings could differ where
        // nothing was painted.
        image.fill(Qt::transparent);
        kCanvas canvas(&image);
        data.drawOnParentLayer(&canvas);
        return image;
    }

    void runTasks()
    {
        // ASSERT_TRUE needs a function that returns void. When the wait fails it leaves only this
        // helper, and the caller goes on.
        ASSERT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
    }

    // a render whose paths are those the effects give when applied here, in order
    QImage appliedDirectly(const qreal boxFrame, const qreal groupFrame)
    {
        // Hiding the effects during set-up gives render data with the plain paths. They are shown
        // again straight after, and the zero dependency count confirms that no effects task was
        // attached.
        scene->setPathEffectsVisible(false);
        const auto data =
            std::static_pointer_cast<PathBoxRenderData>(circle->createRenderData(boxFrame));
        circle->setupRenderData(boxFrame, circle->getInheritedTransformAtFrame(boxFrame),
                                data.get(), scene.get());
        scene->setPathEffectsVisible(true);
        EXPECT_EQ(data->unfinishedDependencies(), 0);
        kPath path = data->editPath;
        applyDirectly(0, boxFrame, groupFrame, path);
        // Fill and outline base both start from the path the base effects have already changed,
        // not from the edited path.
        kPath fill = path;
        applyDirectly(1, boxFrame, groupFrame, fill);
        kPath outlineBase = path;
        applyDirectly(2, boxFrame, groupFrame, outlineBase);
        // The outline is stroked from the finished outline base, and only then do the outline
        // effects run on it.
        kPath outline = gStrokePath(outlineBase, data->stroker);
        applyDirectly(3, boxFrame, groupFrame, outline);
        data->path = path;
        data->fillPath = fill;
        data->outlineBasePath = outlineBase;
        data->outlinePath = outline;
        data->fReportToBox = false;
        // Queued only now, once the four paths worked out here have replaced those from the
        // set-up.
        data->queTask();
        runTasks();
        return drawn(*data);
    }

    static constexpr int kShift = 3;
    // Declared first, so it is built before the scene and the boxes and destroyed after them.
    TaskScheduler scheduler{2};
    const qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    const qsptr<ContainerBox> group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    const qsptr<Circle> circle = SelfRef::sCreate<Circle>();
    // QList needs elements it can copy, so the pairs are held by shared_ptr although make_unique
    // creates them.
    QList<std::shared_ptr<EffectPair>> own;
    QList<std::shared_ptr<EffectPair>> groups;
};

TEST_F(EffectsThroughTasks, RenderTheSamePixelsAsTheEffectsAppliedDirectly)
{
    const int boxFrame = 2;
    // Scene frame 5 is the circle's frame 2.
    scene->anim_setAbsFrame(boxFrame + kShift);
    const auto data = circle->queExternalRender(boxFrame, false);
    ASSERT_TRUE(data);
    runTasks();
    ASSERT_TRUE(data->finished());
    const QImage rendered = drawn(*data);

    const QImage expected = appliedDirectly(boxFrame, boxFrame + kShift);
    int painted = 0;
    for (int y = 0; y < rendered.height(); y++) {
        for (int x = 0; x < rendered.width(); x++) {
            const QRgb a = rendered.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            painted += qAlpha(a) != 0;
            // Each channel may be off by one for rounding. Green is left out because neither
            // colour has any.
            ASSERT_LE(std::abs(qAlpha(a) - qAlpha(b)), 1) << x << " " << y;
            ASSERT_LE(std::abs(qRed(a) - qRed(b)), 1) << x << " " << y;
            ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), 1) << x << " " << y;
        }
    }
    // Two blank images would match as well, so enough pixels must have been painted.
    EXPECT_GT(painted, 100);
    // the comparison sees the frames: the group's effects at the box's frame differ
    EXPECT_NE(rendered, appliedDirectly(boxFrame, boxFrame));
}

// Frame after frame a shape's outline is remade in the storage its released render
// data left, never in storage a render data still in use holds.
TEST(PathEffectsReuse, NextFrameWritesOverAReleasedOutlineOnly)
{
    TaskScheduler scheduler(1);
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto circle = SelfRef::sCreate<Circle>();
    scene->addContained(circle);
    circle->setRadius(30);
    circle->getStrokeSettings()->setCurrentStrokeWidth(2);
    circle->getPathEffectsAnimators()->addChild(SelfRef::sCreate<DashPathEffect>());
    const auto render = [&](const int frame) {
        const auto data =
            std::static_pointer_cast<PathBoxRenderData>(circle->createRenderData(frame));
        // The render data itself is not queued here; the wait is for the work the set-up starts,
        // which leaves the outline in data.
        circle->setupRenderData(frame, QMatrix(), data.get(), scene.get());
        EXPECT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
        EXPECT_FALSE(data->outlinePath.isEmpty());
        return data;
    };
    const auto storageOf = [](const PathBoxRenderData& data) {
        // constData() gives the address without detaching; a call that detached could copy shared
        // points and report a new address.
        return data.outlinePath.points().constData();
    };
    // a copy in storage of its own
    const auto pointsOf = [](const kPath& path) {
        return std::vector<kPoint>(path.points().begin(), path.points().end());
    };

    auto inUse = render(1);
    const auto before = pointsOf(inUse->outlinePath);
    // The first frame's data is still alive, so frame 2 has to use other storage and leave the
    // first outline's points as they were.
    auto next = render(2);
    EXPECT_NE(storageOf(*next), storageOf(*inUse));
    EXPECT_EQ(pointsOf(inUse->outlinePath), before);

    // This copy shares its points with the outline in next. Releasing next therefore does not free
    // the storage for reuse, and frame 3 must stay out of it.
    const kPath shown = next->outlinePath;
    const auto shownBefore = pointsOf(shown);
    next.reset();
    const auto afterShown = render(3);
    EXPECT_NE(storageOf(*afterShown), shown.points().constData());
    EXPECT_EQ(pointsOf(shown), shownBefore);

    // Kept only as an address to compare; it is not read through after the release.
    const kPoint* const released = storageOf(*inUse);
    inUse.reset();
    const auto reused = render(4);
    EXPECT_EQ(storageOf(*reused), released);
    // The same address alone would not show that the old points were replaced, so the content is
    // checked against a fresh stroke.
    EXPECT_EQ(reused->outlinePath, gStrokePath(reused->outlineBasePath, reused->stroker));
}

// The lists a frame's callers went to a task in come back to the box emptied, and the
// next frame collects into the same storage.
TEST(PathEffectsReuse, ATaskHandsItsEmptiedListsBackForTheNextFrame)
{
    TaskScheduler scheduler(1);
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto circle = SelfRef::sCreate<Circle>();
    scene->addContained(circle);
    circle->setRadius(30);
    circle->getPathEffectsAnimators()->addChild(SelfRef::sCreate<DashPathEffect>());
    const auto render = [&](const int frame) {
        const auto data = circle->createRenderData(frame);
        circle->setupRenderData(frame, QMatrix(), data.get(), scene.get());
        EXPECT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
        return data;
    };

    const auto first = render(0);
    PathEffectCallerList spare = circle->takeSpareCallers(Role::base);
    EXPECT_TRUE(spare.isEmpty());
    ASSERT_GT(spare.capacity(), 0);
    // Moving the list back keeps its buffer, so this address can be compared after the next frame.
    const auto storage = spare.constData();
    // No effect was added to the outline list, so there is no storage to hand back for it.
    EXPECT_EQ(circle->takeSpareCallers(Role::outline).capacity(), 0);

    circle->keepSpareCallers(Role::base, std::move(spare));
    const auto second = render(1);
    EXPECT_FALSE(static_cast<PathBoxRenderData&>(*second).path.isEmpty());
    const PathEffectCallerList back = circle->takeSpareCallers(Role::base);
    EXPECT_TRUE(back.isEmpty());
    EXPECT_EQ(back.constData(), storage);
}

} // namespace

// A released render data leaves the path its base effects made to the box's next task,
// to be freed on the worker that allocated it; a path they did not make stays out.
TEST(PathEffectsReuse, AReleasedRenderLeavesOnlyThePathItsTaskMade)
{
    TaskScheduler scheduler(1);
    const auto scene = SelfRef::sCreate<Canvas>();
    // An effect in either list remakes the outline, but only one in the base list remakes the
    // path. The first pass therefore expects both to be left, the second only the outline.
    for (const bool inBase : {true, false}) {
        SCOPED_TRACE(inBase ? "base effects" : "outline base effects");
        const auto circle = SelfRef::sCreate<Circle>();
        scene->addContained(circle);
        circle->setRadius(30);
        const auto list = inBase ? circle->getPathEffectsAnimators()
                                 : circle->getOutlineBasePathEffectsAnimators();
        list->addChild(SelfRef::sCreate<DashPathEffect>());
        auto data = std::static_pointer_cast<PathBoxRenderData>(circle->createRenderData(0));
        circle->setupRenderData(0, QMatrix(), data.get(), scene.get());
        EXPECT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
        // The address has to be read before the reset, which drops this test's hold on the render
        // data and lets its storage go to the box.
        const kPoint* const path = data->path.points().constData();
        data.reset();
        const SparePaths::Storage left = circle->sparePaths()->take();
        EXPECT_EQ(left.fPath.isEmpty(), !inBase);
        if (inBase) {
            EXPECT_EQ(left.fPath.points().constData(), path);
        }
        EXPECT_FALSE(left.fOutline.isEmpty());
    }
}
