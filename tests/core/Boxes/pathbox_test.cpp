/*
 * Checks how a path box turns its shape into the paths a render draws, and how much of that work
 * it takes over from the frame shown last. The box tests set up a render data for a frame, let
 * queued effect tasks finish and hand the data back to the box; only then does the box hold cached
 * paths and bounds, and a counter in the test shape tells whether the shape was read again. The
 * drawing and brush tests skip the box and fill a render data by hand. The closing tests change a
 * group's path effects and look at which shapes and links are flagged or planned for an update.
 */
#include "core/PathEffects/recordingpatheffect.h"
#include "core/Private/Tasks/tasktestutils.h"
#include "pathshapes.h"
#include "testbox.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/containerbox.h"
#include "Boxes/internallinkbox.h"
#include "Boxes/internallinkgroupbox.h"
#include "Boxes/pathboxrenderdata.h"
#include "Graphics/kcanvas.h"
#include "Paint/simplebrushwrapper.h"
#include "Paint/tile.h"
#include "PathEffects/patheffectcollection.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "skia/skqtconversions.h"

#include <QFile>

#include <gtest/gtest.h>

#include <mypaint-brush.h>

#include <thread>

namespace {

// The cast is unchecked, so it may be used only on data made by a box whose createRenderData
// returns a PathBoxRenderData, as the counted square does.
std::shared_ptr<PathBoxRenderData> pathData(const std::shared_ptr<BoxRenderData>& data)
{
    return std::static_pointer_cast<PathBoxRenderData>(data);
}

// A scene holding one counted square of side 10.
struct SquareScene
{
    SquareScene() { scene->addContained(shape); }

    // Sets the data up but neither draws it nor gives its paths back to the box. With path effects
    // the set-up also leaves a task behind, and the paths are final only once that has run, so a
    // test with effects needs a scheduler and has to wait before calling show.
    std::shared_ptr<PathBoxRenderData> setUp(const qreal relFrame)
    {
        const auto data = pathData(shape->createRenderData(relFrame));
        shape->setupRenderData(relFrame, QMatrix(), data.get(), scene.get());
        return data;
    }
    // what the render pipeline does once the data's paths are final
    void show(const std::shared_ptr<PathBoxRenderData>& data) { data->dataSet(); }

    // the amount of the list's effect, added on first use
    QrealAnimator* effectIn(PathEffectCollection* list)
    {
        // Later calls find the effect added by the first one, so keying its amount at two frames
        // works on one and the same animator.
        if (!list->hasEffects())
            list->addChild(SelfRef::sCreate<RecordingPathEffect>());
        return list->ca_getChildAt<RecordingPathEffect>(0)->amount();
    }
    // Moves the scene to the frame and leaves it there. The key has to be saved before the value
    // is set, so that the value goes into the key at this frame and not into one made earlier.
    void key(QrealAnimator* anim, const int frame, const qreal value)
    {
        scene->anim_setAbsFrame(frame);
        anim->anim_saveCurrentValueAsKey();
        anim->setCurrentBaseValue(value);
    }
    // keys at 10 and 11, the scene left at 10
    void keyAt10And11(QrealAnimator* anim, const qreal at10, const qreal at11)
    {
        key(anim, 10, at10);
        key(anim, 11, at11);
        // The second key left the scene at 11, while the cases render and show frame 10 first.
        scene->anim_setAbsFrame(10);
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<CountingSquare> shape = SelfRef::sCreate<CountingSquare>();
};

// Each test gets a scene and a square of its own. There is no scheduler here, which is enough as
// long as a test adds no path effects; the one test that does makes its own.
class PathBoxReuse : public ::testing::Test, public SquareScene
{
};

// Each case shows frame 10, so that the box has something cached, changes something if the case
// asks for it, and renders again at the case's frame. What the second render reads anew tells
// which changes the cache survives.
TEST_F(PathBoxReuse, WhatARenderTakesFromTheShownFrame)
{
    struct Case
    {
        const char* name;
        std::function<void(SquareScene&)> before; // before the render at frame 10
        std::function<void(SquareScene&)> after;  // after it
        qreal frame;
        // How often the second render asks the square for its path; 0 means that the cached shape
        // path was taken.
        int shapeCalls;
        // True when the render takes over the box's own bounds, which it may do only if neither
        // the fill path nor the outline differs from the shown frame.
        bool boundsFromBox;
    };
    const auto none = [](SquareScene&) {};
    const Case cases[] = {
        {"cached frame", none, none, 10, 0, true},
        {"within 1e-4 of it", none, none, 10.00005, 0, true},
        {"half a frame on, nothing keyed", none, none, 10.5, 0, true},
        {"half a frame on, size keyed at 10 and 11",
         [](SquareScene& t) {
             // At 10.5 the size lies between 10 and 20, so the cached square of side 10 is wrong
             // and the shape has to be read once more.
             t.key(t.shape->size(), 10, 10);
             t.key(t.shape->size(), 11, 20);
             t.scene->anim_setAbsFrame(10);
         },
         none, 10.5, 1, false},
        {"half a frame on, size keyed far away",
         [](SquareScene& t) {
             // Frames 10 and 10.5 both lie before the first key, so the size is the same at both.
             // Having keys is not enough to give up the cache; the value has to differ between the
             // two frames.
             t.key(t.shape->size(), 30, 10);
             t.key(t.shape->size(), 40, 20);
             t.scene->anim_setAbsFrame(10);
         },
         none, 10.5, 0, true},
        {"outline width keyed at 10 and 11",
         [](SquareScene& t) {
             // The width changes the stroke but not the square: the cached shape is stroked again
             // without being read, and the bounds have to be worked out anew because the stroke
             // reaches further out.
             t.keyAt10And11(t.shape->getStrokeSettings()->getLineWidthAnimator(), 1, 3);
         },
         none, 10.5, 0, false},
        // the box's frame-dependent children tell which parts are asked at all
        {"half a frame on, moved by keys at 10 and 11",
         [](SquareScene& t) {
             // A position moves the box within its parent. Paths and bounds are relative to the
             // box, so both can be kept.
             const auto x = t.shape->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
             t.keyAt10And11(x, 0, 50);
         },
         none, 10.5, 0, true},
        {"half a frame on, fill keyed at 10 and 11",
         [](SquareScene& t) {
             // Colour has no influence on geometry, so even a fill that differs at 10.5 leaves
             // paths and bounds as they were.
             const auto color = t.shape->getFillSettings()->getColorAnimator();
             t.keyAt10And11(color->getVal1Animator(), 0, 1);
         },
         none, 10.5, 0, true},
        {"half a frame on, own base effect keyed at 10 and 11",
         [](SquareScene& t) {
             // The effect starts from the cached shape path, so the square is not read, but its
             // result differs at 10.5 and the old bounds no longer fit.
             t.keyAt10And11(t.effectIn(t.shape->getPathEffectsAnimators()), 0, 1);
         },
         none, 10.5, 0, false},
        {"half a frame on, the group's outline effect keyed at 10 and 11",
         [](SquareScene& t) {
             // The effect sits on the group and not on the square, yet it acts on the square's
             // outline. The box therefore has to look at its parents' effects as well before it
             // reuses its outline.
             const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
             t.scene->addContained(group);
             group->addContained(t.shape);
             t.keyAt10And11(t.effectIn(group->getOutlinePathEffectsAnimators()), 0, 1);
         },
         none, 10.5, 0, false},
        {"shape flagged", none,
         [](SquareScene& t) { t.shape->setPathsOutdated(UpdateReason::userChange); }, 10, 1, false},
        {"outline flagged", none,
         [](SquareScene& t) { t.shape->setOutlinePathOutdated(UpdateReason::userChange); }, 10, 0,
         false},
        {"fill flagged", none,
         [](SquareScene& t) { t.shape->setFillPathOutdated(UpdateReason::userChange); }, 10, 0,
         false},
        {"moved into a group", none,
         [](SquareScene& t) {
             // A new parent can bring other path effects with it, so the move gives up everything
             // cached, the shape path included, although the square itself is unchanged.
             const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
             t.scene->addContained(group);
             group->addContained(t.shape);
         },
         10, 1, false},
    };
    // for the cases with effects, whose paths a task finishes
    TaskScheduler scheduler(1);
    // Passes the data through so that it can be wrapped around setUp. Without effects no task is
    // queued and it returns at once. It uses EXPECT because a gtest ASSERT returns without a
    // value, which a lambda returning the data does not allow.
    const auto finished = [&](std::shared_ptr<PathBoxRenderData> data) {
        EXPECT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
        return data;
    };
    for (const auto& c : cases) {
        SquareScene t;
        t.scene->anim_setAbsFrame(10);
        c.before(t);
        // Frame 10 has to be finished before it is shown, or the box would cache paths whose
        // effects have not run yet.
        t.show(finished(t.setUp(10)));
        c.after(t);
        // Reset this late so that the reading done for frame 10 is not counted.
        t.shape->fCalls = 0;
        const auto data = finished(t.setUp(c.frame));
        EXPECT_EQ(t.shape->fCalls, c.shapeCalls) << c.name;
        EXPECT_EQ(data->fRelBoundingRectSet, c.boundsFromBox) << c.name;
        // No case has an effect on the fill alone, so the fill has to equal the path whether it
        // was cached or computed.
        EXPECT_EQ(data->fillPath, data->path) << c.name;
        EXPECT_FALSE(data->outlinePath.isEmpty()) << c.name;
    }
}

TEST_F(PathBoxReuse, AFreshBoxComputesEverythingOnceAndCachesWhatItShows)
{
    const auto first = setUp(0);
    EXPECT_EQ(shape->fCalls, 1);
    EXPECT_FALSE(first->fRelBoundingRectSet);
    EXPECT_TRUE(shape->pathsOutdated());
    // nothing is cached before the render hands its paths back
    setUp(0);
    EXPECT_EQ(shape->fCalls, 2);
    show(first);
    // Handing back the first data clears the three flags together; the second data, set up in
    // between, was never shown and plays no part.
    EXPECT_FALSE(shape->pathsOutdated() || shape->fillPathOutdated() ||
                 shape->outlinePathOutdated());
    EXPECT_EQ(shape->getRelativePath(), first->path);
    EXPECT_EQ(shape->getOutlinePath(), first->outlinePath);
    // the stroke of width 1 reaches half a unit beyond the square
    EXPECT_EQ(shape->getRelBoundingRect(), QRectF(-0.5, -0.5, 11, 11));
}

// A width of 4 reaches 2 beyond the square on each side, so the stroke runs from -2 to 12, which
// is 14 wide. Shape and fill stay valid, and the shape is not read for it.
TEST_F(PathBoxReuse, ANewOutlineWidthRestrokesTheCachedShape)
{
    show(setUp(0));
    shape->getStrokeSettings()->setCurrentStrokeWidth(4);
    EXPECT_TRUE(shape->outlinePathOutdated());
    EXPECT_FALSE(shape->pathsOutdated() || shape->fillPathOutdated());
    shape->fCalls = 0;
    const auto data = setUp(0);
    EXPECT_EQ(shape->fCalls, 0);
    EXPECT_EQ(toQRectF(data->outlinePath.computeTightBounds()), QRectF(-2, -2, 14, 14));
    EXPECT_EQ(data->fillPath, shape->getFillPath());
}

// hit tests need the point inside the bounds and inside the fill or the outline
TEST_F(PathBoxReuse, PointsInsideOnlyWhereTheShapePaints)
{
    // With a width of 2 the outline ends at 11, so x = 10.5 is outside the fill but on the
    // outline, and x = 12 is outside both.
    shape->getStrokeSettings()->setCurrentStrokeWidth(2);
    show(setUp(0));
    EXPECT_TRUE(shape->relPointInsidePath(QPointF(5, 5)));    // fill
    EXPECT_TRUE(shape->relPointInsidePath(QPointF(10.5, 5))); // outline
    EXPECT_FALSE(shape->relPointInsidePath(QPointF(12, 5)));
    const auto ring = SelfRef::sCreate<CountingSquare>();
    // Has to be set before the set-up below reads the shape. SquareScene's setUp and show serve
    // its own square, so the ring goes through the same steps by hand.
    ring->fRing = true;
    scene->addContained(ring);
    const auto data = pathData(ring->createRenderData(0));
    ring->setupRenderData(0, QMatrix(), data.get(), scene.get());
    data->dataSet();
    // The middle of the ring lies within the bounds but in the hole, so a hit test that stopped at
    // the bounds would wrongly report a hit.
    EXPECT_TRUE(ring->getRelBoundingRect().contains(QPointF(5, 5)));
    EXPECT_FALSE(ring->relPointInsidePath(QPointF(5, 5)));
    EXPECT_TRUE(ring->relPointInsidePath(QPointF(1, 5)));
}

TEST_F(PathBoxReuse, ABrushedOutlineKeepsTheBoxOffTheGpu)
{
    EXPECT_EQ(shape->hardwareSupport(), HardwareSupport::cpuPreffered);
    shape->getStrokeSettings()->setPaintType(PaintType::brush);
    EXPECT_EQ(shape->hardwareSupport(), HardwareSupport::cpuOnly);
}

// The scene stays at frame 10 after the second key, yet a set-up for frame 0 has to give red: the
// paint is read at the frame asked for and not at the one the scene shows.
TEST_F(PathBoxReuse, PaintIsSnapshotAtTheFrame)
{
    const auto fill = shape->getFillSettings();
    fill->setPaintType(PaintType::flat);
    scene->anim_setAbsFrame(0);
    fill->getColorAnimator()->anim_saveCurrentValueAsKey();
    fill->setCurrentColor(Qt::red);
    scene->anim_setAbsFrame(10);
    fill->getColorAnimator()->anim_saveCurrentValueAsKey();
    fill->setCurrentColor(Qt::blue);
    EXPECT_EQ(setUp(0)->paintSettings.fPaintColor, QColor(Qt::red));
    const auto data = setUp(10);
    EXPECT_EQ(data->paintSettings.fPaintColor, QColor(Qt::blue));
    // The outline was left alone, so these are the values a new box starts with: flat, black and
    // one unit wide.
    EXPECT_EQ(data->strokeSettings.fPaintType, PaintType::flat);
    EXPECT_EQ(data->strokeSettings.fPaintColor, QColor(Qt::black));
    EXPECT_EQ(data->strokeSettings.fOutlineWidth, 1);
}

// a scene frame step over keyed paint flags no path, and the next render shares the
// shown frame's paths instead of rebuilding or re-stroking them
TEST_F(PathBoxReuse, APaintOnlyFrameStepKeepsTheShapeAndItsOutline)
{
    shape->getFillSettings()->setPaintType(PaintType::flat);
    // Fill and outline each get red at 10 and blue at 11, so the step really changes both paints,
    // and paths that stay the same cannot be put down to nothing having changed.
    for (const auto& anim : {shape->getFillSettings()->getColorAnimator(),
                             shape->getStrokeSettings()->getColorAnimator()}) {
        scene->anim_setAbsFrame(10);
        anim->anim_saveCurrentValueAsKey();
        anim->setColor(Qt::red);
        scene->anim_setAbsFrame(11);
        anim->anim_saveCurrentValueAsKey();
        anim->setColor(Qt::blue);
    }
    scene->anim_setAbsFrame(10);
    show(setUp(10));
    scene->anim_setAbsFrame(11);
    EXPECT_FALSE(shape->pathsOutdated() || shape->fillPathOutdated() ||
                 shape->outlinePathOutdated());
    shape->fCalls = 0;
    const auto data = setUp(11);
    EXPECT_EQ(shape->fCalls, 0);
    // Compares the addresses of the point arrays. Two equal paths built separately would differ
    // here, so a match shows that the cached path was passed on and not computed again with the
    // same result. constData is used because it does not detach a shared array.
    const auto sharesData = [](const kPath& a, const kPath& b) {
        return a.points().constData() == b.points().constData();
    };
    EXPECT_TRUE(sharesData(data->fillPath, shape->getFillPath()));
    EXPECT_TRUE(sharesData(data->outlinePath, shape->getOutlinePath()));
    EXPECT_TRUE(data->fRelBoundingRectSet);
    EXPECT_EQ(data->paintSettings.fPaintColor, QColor(Qt::blue));
    EXPECT_EQ(data->strokeSettings.fPaintColor, QColor(Qt::blue));
}

// copying paint between boxes: full copies keep keys, null sources clear
TEST_F(PathBoxReuse, PaintCopies)
{
    const auto source = SelfRef::sCreate<CountingSquare>();
    scene->addContained(source);
    const auto fill = source->getFillSettings();
    fill->setPaintType(PaintType::flat);
    fill->getColorAnimator()->anim_saveCurrentValueAsKey();
    fill->setCurrentColor(Qt::green);
    source->getStrokeSettings()->setCurrentStrokeWidth(7);

    // The source's key comes along with its colour, and the stroke settings bring their width of
    // 7.
    shape->duplicatePaintSettingsFrom(fill, source->getStrokeSettings());
    EXPECT_EQ(shape->getFillSettings()->getPaintType(), PaintType::flat);
    EXPECT_EQ(shape->getFillSettings()->getColor(), QColor(Qt::green));
    EXPECT_TRUE(shape->getFillSettings()->getColorAnimator()->anim_hasKeys());
    EXPECT_EQ(shape->getStrokeSettings()->getCurrentStrokeWidth(), 7);

    const auto other = SelfRef::sCreate<CountingSquare>();
    // Takes the colour at the current frame but not the key, in contrast to the full copy above.
    other->duplicateFillSettingsNotAnimatedFrom(fill);
    EXPECT_EQ(other->getFillSettings()->getColor(), QColor(Qt::green));
    EXPECT_FALSE(other->getFillSettings()->getColorAnimator()->anim_hasKeys());

    // The square has a flat fill and an outline by now, so a null source that was merely skipped
    // would leave both paint types as they are and fail here.
    shape->duplicatePaintSettingsFrom(nullptr, nullptr);
    EXPECT_EQ(shape->getFillSettings()->getPaintType(), PaintType::none);
    EXPECT_EQ(shape->getStrokeSettings()->getPaintType(), PaintType::none);
}

TEST(PathBoxChildren, PaintComesBeforeTheEffectLists)
{
    CountingSquare shape;
    QStringList names;
    for (const auto& child : shape.ca_getChildren())
        names << child->prp_getName();
    const int fill = names.indexOf("fill");
    // indexOf gives -1 for a missing name, and the lookups below would then start from the first
    // child and compare the wrong entries.
    ASSERT_GE(fill, 0);
    EXPECT_EQ(names.at(fill + 1), "outline");
    EXPECT_EQ(names.at(fill + 2), "size");
    EXPECT_EQ(names.last(), "raster effects");
}

// drawing

// A render data of a square, set up as a box at the top of a scene would be.
std::shared_ptr<PathBoxRenderData> squareData(const QRectF& square)
{
    // There is no box behind this data, so nothing fills it in: whatever drawing needs, from
    // opacity to paths, has to be set here.
    const auto data = StdSelfRef::sCreate<PathBoxRenderData>(nullptr);
    data->fOpacity = 100;
    data->fMaxBoundsRect = QRect(-500, -500, 2000, 2000);
    data->editPath.addRect(toSkRect(square));
    // All stages get the same path, as for a shape without effects. Only the outline differs,
    // being the stroke made from it.
    data->path = data->editPath;
    data->fillPath = data->path;
    data->outlineBasePath = data->path;
    data->outlinePath = gStrokePath(data->path, data->stroker);
    data->paintSettings = UpdatePaintSettings(Qt::red, PaintType::flat);
    // The outline is not painted, but its path is still there and still counts for the bounds,
    // which therefore reach half a unit beyond the square.
    data->strokeSettings =
        UpdateStrokeSettings(1, Qt::black, PaintType::none, QPainter::CompositionMode_SourceOver);
    return data;
}

// what a worker does with the data: set-up and, unless that finished it, drawing
void processNow(PathBoxRenderData& data)
{
    // Data that can be drawn directly is already finished after this call, and process must then
    // not be called on it.
    data.aboutToProcess(Hardware::cpu);
    if (!data.finished())
        data.process();
}

// Starts from a transparent image, so the alpha of a pixel tells whether something was drawn
// there.
QImage drawnOnLayer(BoxRenderData& data, const QSize& size = QSize(40, 40))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    kCanvas canvas(&image);
    data.drawOnParentLayer(&canvas);
    return image;
}

TEST(PathBoxDrawing, DrawnDirectlyOnlyWhenNothingForcesABitmap)
{
    struct Case
    {
        const char* name;
        std::function<void(PathBoxRenderData&)> change;
        bool direct;
    };
    const Case cases[] = {
        {"plain", [](PathBoxRenderData&) {}, true},
        {"multiply", [](PathBoxRenderData& d) { d.fBlendMode = kBlendMode::kMultiply; }, false},
        {"brush outline",
         [](PathBoxRenderData& d) { d.strokeSettings.fPaintType = PaintType::brush; }, false},
        {"raster effect",
         [](PathBoxRenderData& d) { d.effectsRenderer().add(StdSelfRef::sCreate<KeepImage>()); },
         false},
        {"motion-blur sample", [](PathBoxRenderData& d) { d.fForceRasterize = true; }, false},
    };
    for (const auto& c : cases) {
        const auto data = squareData(QRectF(5, 5, 10, 10));
        c.change(*data);
        // Called directly and without a worker, so that what it decides can be seen before
        // anything is drawn: data for direct drawing is finished here, the rest still waits for
        // its bitmap.
        data->setupRenderData();
        EXPECT_EQ(data->directDraw, c.direct) << c.name;
        EXPECT_EQ(data->finished(), c.direct) << c.name;
        // The square from 5 to 15 and its stroke reach from 4.5 to 15.5. Rounded outwards to whole
        // pixels this is 4 to 16, so 12 a side.
        if (c.direct) {
            // finished without a margin and without a bitmap
            EXPECT_EQ(data->fGlobalRect, QRect(4, 4, 12, 12)) << c.name;
            EXPECT_TRUE(data->fRenderedImage.isNull()) << c.name;
        }
    }
}

TEST(PathBoxDrawing, DirectDrawingScalesThePaintByTheOpacity)
{
    struct Case
    {
        qreal opacity;
        int alpha;
    };
    // The paint's own alpha of 200 is multiplied by the opacity in percent: 50 gives 200 * 0.5 =
    // 100. One step of rounding is allowed.
    for (const auto& c : {Case{100, 200}, Case{50, 100}, Case{0, 0}}) {
        const auto data = squareData(QRectF(5, 5, 10, 10));
        data->paintSettings.fPaintColor = QColor(255, 0, 0, 200);
        data->fOpacity = c.opacity;
        data->setupRenderData();
        const QImage image = drawnOnLayer(*data);
        EXPECT_NEAR(image.pixelColor(10, 10).alpha(), c.alpha, 1) << c.opacity;
        EXPECT_EQ(image.pixelColor(30, 30).alpha(), 0) << c.opacity;
    }
}

TEST(PathBoxDrawing, BitmapAndDirectDrawingGiveTheSamePixels)
{
    // The edges lie on half pixels, so the border pixels are partly covered and the comparison
    // takes in the antialiasing too. The pixels at (5, 5) and (25, 15) are opposite corners, each
    // covered by about a quarter.
    const auto direct = squareData(QRectF(5.5, 5.5, 20, 10));
    direct->setupRenderData();
    const auto bitmap = squareData(QRectF(5.5, 5.5, 20, 10));
    bitmap->fForceRasterize = true;
    processNow(*bitmap);
    ASSERT_FALSE(bitmap->fRenderedImage.isNull());
    const QImage a = drawnOnLayer(*direct);
    const QImage b = drawnOnLayer(*bitmap);
    for (const QPoint& p : {QPoint(10, 10), QPoint(5, 5), QPoint(25, 15), QPoint(30, 30)})
        EXPECT_NEAR(qAlpha(a.pixel(p)), qAlpha(b.pixel(p)), 2) << p.x() << " " << p.y();
    EXPECT_EQ(a.pixelColor(15, 10), QColor(Qt::red));
}

// a copy of a directly drawn render keeps what drawing needs, without its paths run again
TEST(PathBoxDrawing, ACopyOfADirectRenderDrawsTheSame)
{
    const auto data = squareData(QRectF(5, 5, 10, 10));
    data->setupRenderData();
    // The copy is never set up itself, so copyFrom has to bring the paths, the paint and the
    // decision to draw directly.
    const auto copy = StdSelfRef::sCreate<PathBoxRenderData>(nullptr);
    copy->copyFrom(data.get());
    EXPECT_TRUE(copy->directDraw);
    EXPECT_EQ(drawnOnLayer(*copy), drawnOnLayer(*data));
}

TEST(PathBoxDrawing, NothingToDrawHasEmptyBounds)
{
    const auto data = StdSelfRef::sCreate<PathBoxRenderData>(nullptr);
    data->fOpacity = 100;
    data->updateRelBoundingRect();
    EXPECT_TRUE(data->fRelBoundingRect.isEmpty());
    // Set-up and drawing have to cope with empty paths and leave the image untouched.
    data->setupRenderData();
    EXPECT_EQ(qAlpha(drawnOnLayer(*data).pixel(0, 0)), 0);
}

// the bounds reach over whatever of the two paths is there, flat paths included
TEST(PathBoxDrawing, BoundsCoverTheFillAndTheOutline)
{
    // Takes left, top, right and bottom, whereas the expected QRectF values give position and
    // size: the corners (0, 0) and (12, 22) of the case lying apart become 0, 0, 12, 22.
    const auto rect = [](const float l, const float t, const float r, const float b) {
        kPath path;
        path.addRect(kRect(l, t, r, b));
        return path;
    };
    // A line without height has an empty bounding rectangle, which joining rectangles can easily
    // drop. The bounds would then be 10, 0, 2, 2 from the outline alone instead of 0, 0, 30, 5.
    kPath flat;
    flat.moveTo(0, 5);
    flat.lineTo(30, 5);
    const struct
    {
        const char* name;
        kPath fill;
        kPath outline;
        QRectF bounds;
    } cases[] = {
        {"fill only", rect(1, 2, 5, 6), kPath(), QRectF(1, 2, 4, 4)},
        {"outline only", kPath(), rect(-3, -3, 3, 3), QRectF(-3, -3, 6, 6)},
        {"apart", rect(0, 0, 2, 2), rect(10, 20, 12, 22), QRectF(0, 0, 12, 22)},
        {"flat fill beside", flat, rect(10, 0, 12, 2), QRectF(0, 0, 30, 5)},
    };
    for (const auto& c : cases) {
        const auto data = StdSelfRef::sCreate<PathBoxRenderData>(nullptr);
        data->fillPath = c.fill;
        data->outlinePath = c.outline;
        data->updateRelBoundingRect();
        EXPECT_EQ(data->fRelBoundingRect, c.bounds) << c.name;
    }
}

// brushed outlines

std::shared_ptr<SimpleBrushWrapper> penBrush()
{
    // Uses a brush file from the project's own brushes. A failed open is reported with EXPECT, as
    // ASSERT cannot be used in a function that returns a value.
    QFile file(KELO_BRUSHES_DIR "/classic/pen.myb");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto brush = mypaint_brush_new();
    mypaint_brush_from_string(brush, bytes.constData());
    return StdSelfRef::sCreate<SimpleBrushWrapper>("classic", "pen", brush, bytes);
}

std::shared_ptr<PathBoxRenderData> brushedSquare(const SimpleBrushWrapper& brush,
                                                 const QRectF& square, const QColor& color)
{
    const auto data = squareData(square);
    auto& s = data->strokeSettings;
    s.fPaintType = PaintType::brush;
    s.fPaintColor = color;
    // Each data gets a brush of its own, because painting writes the stroke's colour into it. With
    // a shared brush, renders would change one another's colour.
    s.fStrokeBrush = brush.createDuplicate();
    // Four equal control points make a curve constant, so time, pressure, width and spacing stay
    // the same along the whole outline and the result depends on the square and the colour alone.
    s.fTimeCurve = qCubicSegment1D(1, 1, 1, 1);
    s.fPressureCurve = qCubicSegment1D(1, 1, 1, 1);
    s.fWidthCurve = qCubicSegment1D(3, 3, 3, 3);
    s.fSpacingCurve = qCubicSegment1D(2, 2, 2, 2);
    data->fBaseMargin = QMargins();
    // Works out the bounds already here, so that a test can ask for the global rectangle before
    // the data is processed.
    data->updateRelBoundingRect();
    return data;
}

TEST(PathBoxBrush, ARealBrushPaintsAlongTheOutlineOnTopOfTheFill)
{
    const auto brush = penBrush();
    const auto data = brushedSquare(*brush, QRectF(20, 20, 100, 100), Qt::blue);
    // the clamp takes whole tiles, the final rectangle is cut to the maximum
    data->fMaxBoundsRect = QRect(0, 0, 100, 150);
    data->updateGlobalRect();
    // Remembered before processing, because painting with the brush enlarges the global rectangle
    // and moves its corner.
    const QPoint origin = data->fGlobalRect.topLeft();
    processNow(*data);
    ASSERT_FALSE(data->directDraw);
    // the brush reaches left of the square's first tile: tiles -1 to 1 from the old corner
    const QRect tiles(origin - QPoint(Tile::sSize, Tile::sSize), QSize(3, 3) * Tile::sSize);
    EXPECT_EQ(data->fGlobalRect, tiles & data->fMaxBoundsRect);
    const QImage& image = data->fRenderedImage;
    ASSERT_EQ(image.size(), data->fGlobalRect.size());
    // The tiles begin left of and above zero and are cut at zero, so the image starts at (0, 0)
    // and its pixels are scene pixels. The point (20, 70) lies on the square's left edge, (70, 70)
    // in the fill and (5, 70) 15 pixels outside.
    const QColor edge = image.pixelColor(20, 70);
    EXPECT_GT(edge.alpha(), 0);
    EXPECT_GT(edge.blue(), edge.red());
    EXPECT_EQ(image.pixelColor(70, 70), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 70).alpha(), 0);
}

TEST(PathBoxBrush, ABrushOutlineWithoutABrushDrawsOnlyTheFill)
{
    // The paint type asks for a brush but no stroke brush is set. The data still goes through the
    // bitmap path, which has to leave the outline out and not stop at the missing brush.
    const auto data = squareData(QRectF(20, 20, 20, 20));
    data->strokeSettings.fPaintType = PaintType::brush;
    processNow(*data);
    const QImage& image = data->fRenderedImage;
    // The image begins at the global rectangle's corner, so scene points have to be shifted by it.
    // The point (19, 30) lies just left of the square, where an outline would have shown.
    const QPoint origin = data->fGlobalRect.topLeft();
    EXPECT_EQ(image.pixelColor(QPoint(30, 30) - origin), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(QPoint(19, 30) - origin).alpha(), 0);
}

// Grey has no hue, and QColor reports -1 for it. The brush has to get 0 instead, together with
// saturation 0 and a value of 128 / 255, about 0.502.
TEST(PathBoxBrush, AGreyStrokePaintsWithHueZero)
{
    const auto brush = penBrush();
    const auto data = brushedSquare(*brush, QRectF(20, 20, 40, 40), QColor(128, 128, 128));
    processNow(*data);
    const auto painted = data->strokeSettings.fStrokeBrush->getBrush();
    EXPECT_EQ(mypaint_brush_get_base_value(painted, MYPAINT_BRUSH_SETTING_COLOR_H), 0.f);
    EXPECT_EQ(mypaint_brush_get_base_value(painted, MYPAINT_BRUSH_SETTING_COLOR_S), 0.f);
    EXPECT_NEAR(mypaint_brush_get_base_value(painted, MYPAINT_BRUSH_SETTING_COLOR_V), 128 / 255.,
                1e-3);
    // the settings' own brush is never painted with
    EXPECT_NE(painted, brush->getBrush());
}

TEST(PathBoxBrush, TwoRendersBrushedAtOnceMatchOneAfterTheOther)
{
    const auto brush = penBrush();
    // The wrapper is the one object both threads use, and each call duplicates the brush from it.
    // Making the duplicate is therefore part of what runs at the same time.
    const auto render = [&](const QRectF& square) {
        const auto data = brushedSquare(*brush, square, Qt::darkGreen);
        processNow(*data);
        return data->fRenderedImage;
    };
    const QRectF a(10, 10, 80, 80);
    const QRectF b(30, 20, 50, 60);
    const QImage aloneA = render(a);
    const QImage aloneB = render(b);
    QImage first, second;
    // Each thread writes an image of its own, and the images are compared only after both joins.
    // The renders made beforehand, one after the other, give the expected pixels.
    std::thread one([&] { first = render(a); });
    std::thread two([&] { second = render(b); });
    one.join();
    two.join();
    EXPECT_EQ(first, aloneA);
    EXPECT_EQ(second, aloneB);
}

} // namespace

namespace {

// path effects: a recording effect moves its path by "amount" = 5 to the right
class PathBoxEffects : public ::testing::Test, public SquareScene
{
protected:
    // The returned pointer stays valid because the shape's effect list keeps the effect. The
    // amount is set first, so the effect joins the list with its final value.
    RecordingPathEffect* addEffect(const PathEffectRole role)
    {
        const auto effect = SelfRef::sCreate<RecordingPathEffect>();
        effect->amount()->setCurrentBaseValue(5);
        shape->getEffects(role)->addChild(effect);
        return effect.get();
    }
    // A failed ASSERT leaves only this function, so the calling test goes on and its own checks
    // run on unfinished paths.
    void runTasks()
    {
        ASSERT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
    }
    static float left(const kPath& path) { return path.computeTightBounds().left; }

    TaskScheduler scheduler{1};
};

TEST_F(PathBoxEffects, EachChainRunsWhereItShould)
{
    using R = PathEffectRole;
    struct Case
    {
        const char* name;
        R role;
        bool shown;
        bool task;
        // Whether set-up can stroke the outline at once. It cannot if an effect still has to
        // change the path the stroke is made from, as base and outline base effects do; the task
        // then strokes it afterwards.
        bool outlineStrokedHere;
        float pathLeft, fillLeft, outlineLeft; // after the task
    };
    // The square starts at 0 and its stroke at -0.5, and an effect adds 5 to what it acts on. A
    // base effect moves everything, so the outline starts at 4.5; a fill effect moves the fill
    // alone and leaves the outline at -0.5.
    const Case cases[] = {
        {"base", R::base, true, true, false, 5, 5, 4.5f},
        {"base, effects hidden", R::base, false, false, true, 0, 0, -0.5f},
        {"fill", R::fill, true, true, true, 0, 5, -0.5f},
        {"outline base", R::outlineBase, true, true, false, 0, 0, 4.5f},
        {"outline", R::outline, true, true, true, 0, 0, 4.5f},
    };
    for (const auto& c : cases) {
        SquareScene t;
        t.scene->setPathEffectsVisible(c.shown);
        const auto effect = SelfRef::sCreate<RecordingPathEffect>();
        effect->amount()->setCurrentBaseValue(5);
        t.shape->getEffects(c.role)->addChild(effect);
        const auto data = t.setUp(0);
        EXPECT_EQ(data->unfinishedDependencies(), c.task ? 1 : 0) << c.name;
        // The data must not be handed back to the box while its effects are still to run, so
        // handing it back is delayed in the cases that have a task.
        EXPECT_EQ(data->fDelayDataSet, c.task) << c.name;
        EXPECT_EQ(!data->outlinePath.isEmpty(), c.outlineStrokedHere) << c.name;
        runTasks();
        EXPECT_EQ(data->unfinishedDependencies(), 0) << c.name;
        EXPECT_EQ(left(data->path), c.pathLeft) << c.name;
        EXPECT_EQ(left(data->fillPath), c.fillLeft) << c.name;
        EXPECT_EQ(left(data->outlinePath), c.outlineLeft) << c.name;
        // The edit path keeps the shape as it was before any effect, whichever chain the effect is
        // in.
        EXPECT_EQ(left(data->editPath), 0) << c.name;
    }
}

// a key of the base effect between the shown frame and the new one: the cached shape
// path is taken, the effects run again
TEST_F(PathBoxEffects, ChangedBaseEffectsKeepTheShapePath)
{
    const auto effect = addEffect(PathEffectRole::base);
    scene->anim_setAbsFrame(10);
    effect->amount()->anim_saveCurrentValueAsKey();
    scene->anim_setAbsFrame(11);
    effect->amount()->anim_saveCurrentValueAsKey();
    effect->amount()->setCurrentBaseValue(9);
    scene->anim_setAbsFrame(10);
    // Kept in a variable because the order matters: the effect's task has to finish before the
    // data is shown.
    const auto shown = setUp(10);
    runTasks();
    show(shown);
    shape->fCalls = 0;
    const auto data = setUp(10.5);
    EXPECT_EQ(shape->fCalls, 0);
    EXPECT_EQ(data->unfinishedDependencies(), 1);
    runTasks();
    // The amount is 5 at frame 10 and 9 at 11. Only the range is checked, so the test does not
    // depend on how values between two keys are interpolated.
    EXPECT_GT(left(data->path), 5);
    EXPECT_LT(left(data->path), 9);
}

// keyed base effects flag the paths at every frame step; the shape is read again only
// where it changed itself
TEST_F(PathBoxEffects, SteppingKeyedBaseEffectsReadsTheShapeOnlyWhereItChanged)
{
    struct Case
    {
        const char* name;
        std::function<void(SquareScene&)> before; // before frame 10 is shown
        std::function<void(SquareScene&)> after;  // after it
        int shapeCalls;
        float right; // of the path at frame 11
    };
    const auto none = [](SquareScene&) {};
    // The amount at frame 11 is 9, so the right edge is 10 + 9 = 19, or 20 + 9 = 29 where the size
    // is keyed to 20.
    const Case cases[] = {
        {"only the effect keyed", none, none, 0, 19},
        {"the shape keyed across the step",
         [](SquareScene& t) {
             t.key(t.shape->size(), 10, 10);
             t.key(t.shape->size(), 11, 20);
         },
         none, 1, 29},
        {"the shape flagged", none,
         [](SquareScene& t) { t.shape->setPathsOutdated(UpdateReason::userChange); }, 1, 19},
    };
    for (const auto& c : cases) {
        SquareScene t;
        const auto effect = SelfRef::sCreate<RecordingPathEffect>();
        t.shape->getEffects(PathEffectRole::base)->addChild(effect);
        t.key(effect->amount(), 10, 5);
        t.key(effect->amount(), 11, 9);
        c.before(t);
        t.scene->anim_setAbsFrame(10);
        const auto shown = t.setUp(10);
        runTasks();
        t.show(shown);
        c.after(t);
        t.scene->anim_setAbsFrame(11);
        // Holds for every case, so this flag alone cannot tell whether the shape or only its
        // effects changed; the number of readings below does.
        EXPECT_TRUE(t.shape->pathsOutdated()) << c.name;
        t.shape->fCalls = 0;
        const auto data = t.setUp(11);
        EXPECT_EQ(t.shape->fCalls, c.shapeCalls) << c.name;
        runTasks();
        const kRect bounds = data->path.computeTightBounds();
        // Shows that the effect ran on the plain shape. Run on the path cached for frame 10, which
        // was already moved by 5, it would give 14.
        EXPECT_EQ(bounds.left, 9) << c.name;
        EXPECT_EQ(bounds.right, c.right) << c.name;
    }
}

} // namespace

namespace {

// a group's own path effects: a change of one of its lists flags the paths that
// list acts on in every path box inside it, through nested groups
TEST(GroupPathEffects, AChangedListFlagsThePathsItActsOnInEveryShapeInside)
{
    using R = PathEffectRole;
    struct Case
    {
        const char* name;
        R role;
        bool path, fill, outline;
    };
    // Each role sets one flag and no other: a base effect flags the path but not fill and outline,
    // even though both are made from it, and the two outline roles share the outline flag.
    const Case cases[] = {
        {"base", R::base, true, false, false},
        {"fill", R::fill, false, true, false},
        {"outline base", R::outlineBase, false, false, true},
        {"outline", R::outline, false, false, true},
    };
    TaskScheduler scheduler{1};
    for (const auto& c : cases) {
        SquareScene t;
        const auto outer = SelfRef::sCreate<ContainerBox>("outer", kBoxType::group);
        const auto inner = SelfRef::sCreate<ContainerBox>("inner", kBoxType::group);
        const auto outside = SelfRef::sCreate<CountingSquare>();
        t.scene->addContained(outer);
        t.scene->addContained(outside);
        outer->addContained(inner);
        inner->addContained(t.shape);
        const auto effect = SelfRef::sCreate<RecordingPathEffect>();
        outer->getEffects(c.role)->addChild(effect);
        // New boxes start out flagged. Showing both squares once clears the flags, so that those
        // found later come from the change of the amount.
        for (const auto& shape : {t.shape, outside}) {
            const auto data = pathData(shape->createRenderData(0));
            shape->setupRenderData(0, QMatrix(), data.get(), t.scene.get());
            ASSERT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
            t.show(data);
        }
        ASSERT_FALSE(t.shape->pathsOutdated() || t.shape->fillPathOutdated() ||
                     t.shape->outlinePathOutdated())
            << c.name;

        // Counts what the inner group passes on: a change in the outer group has to go through it
        // exactly once.
        int forwarded = 0;
        QObject::connect(inner.get(), &ContainerBox::childPathsUpdated,
                         [&](UpdateReason, PathOutdatedSetter) { forwarded++; });
        effect->amount()->setCurrentBaseValue(3);
        EXPECT_EQ(t.shape->pathsOutdated(), c.path) << c.name;
        EXPECT_EQ(t.shape->fillPathOutdated(), c.fill) << c.name;
        EXPECT_EQ(t.shape->outlinePathOutdated(), c.outline) << c.name;
        EXPECT_EQ(forwarded, 1) << c.name;
        EXPECT_FALSE(outside->pathsOutdated() || outside->fillPathOutdated() ||
                     outside->outlinePathOutdated())
            << c.name;
    }
}

} // namespace

namespace {

// a change of a group's path effects also redraws what only shows its shapes: the
// mirrors of its group links, and links in it whose chain of targets ends at a shape
TEST(GroupPathEffects, LinksShowingAShapeInsideAreRedrawn)
{
    TaskScheduler scheduler{1};
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    const auto shape = SelfRef::sCreate<CountingSquare>();
    const auto plain = SelfRef::sCreate<TestBox>();
    scene->addContained(group);
    scene->addContained(plain);
    group->addContained(shape);
    // outside the group: the middle of a chain, and a link showing the whole group
    const auto middle = SelfRef::sCreate<InternalLinkBox>(shape.get(), false);
    scene->addContained(middle);
    const auto groupLink = group->createLink(false);
    scene->addContained(groupLink);
    // inside it: the chain's head, a link to a box without paths, one without target
    const auto head = SelfRef::sCreate<InternalLinkBox>(middle.get(), false);
    const auto toPlain = SelfRef::sCreate<InternalLinkBox>(plain.get(), false);
    const auto targetless = SelfRef::sCreate<InternalLinkBox>(nullptr, false);
    for (const auto& box : {head, toPlain, targetless})
        group->addContained(box);
    const auto effect = SelfRef::sCreate<RecordingPathEffect>();
    group->getEffects(PathEffectRole::base)->addChild(effect);
    // The group link holds a box for each box of the group, linked to it. This finds the one for a
    // given box, or null if there is none.
    const auto mirrorOf = [&](const BoundingBox* const box) -> BoundingBox* {
        for (const auto mirror : groupLink->toContainerBox()->getContainedBoxes())
            if (mirror->getLinkTarget() == box)
                return mirror;
        return nullptr;
    };
    ASSERT_TRUE(mirrorOf(shape.get()) && mirrorOf(head.get()) && mirrorOf(toPlain.get()));

    // Adding boxes and effects plans updates too. They are worked off first, so that an update
    // planned afterwards can come only from the new amount.
    scene->queTasks();
    ASSERT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
    const auto planned = [](const BoundingBox* box) { return box->isUpdatePlanned(); };
    ASSERT_FALSE(planned(head.get()) || planned(mirrorOf(shape.get())) || planned(middle.get()));

    effect->amount()->setCurrentBaseValue(3);
    EXPECT_TRUE(shape->pathsOutdated());
    EXPECT_TRUE(planned(head.get()));
    // The middle link shows the shape as well, but it lies outside the group whose effects
    // changed, so it is not planned.
    EXPECT_FALSE(planned(middle.get()));
    EXPECT_FALSE(planned(toPlain.get()));
    EXPECT_FALSE(planned(targetless.get()));
    EXPECT_TRUE(planned(mirrorOf(shape.get())));
    EXPECT_TRUE(planned(mirrorOf(head.get())));
    EXPECT_FALSE(planned(mirrorOf(toPlain.get())));
    EXPECT_TRUE(planned(groupLink.get()));
}

// group links that a file made show themselves or each other: a change of their
// path effects is passed round the loop once, not for ever
TEST(GroupPathEffects, LinkLoopsFromAFileEnd)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto self = SelfRef::sCreate<InternalLinkGroupBox>(nullptr, false);
    const auto first = SelfRef::sCreate<InternalLinkGroupBox>(nullptr, false);
    const auto second = SelfRef::sCreate<InternalLinkGroupBox>(nullptr, false);
    for (const auto& link : {self, first, second})
        scene->addContained(link);
    // A target is set only after the links exist, since a loop needs both ends. One link shows
    // itself, the other two show each other.
    self->getBoxTargetProperty()->setTarget(self.get());
    first->getBoxTargetProperty()->setTarget(second.get());
    second->getBoxTargetProperty()->setTarget(first.get());
    for (const auto& link : {self, first}) {
        int passed = 0;
        // Connected before the effect is added, so signals sent by adding it count as well. This
        // is why a range is checked below and not an exact number; without an end to the loop the
        // calls would never return.
        const auto counter = QObject::connect(link.get(), &ContainerBox::childPathsUpdated,
                                              [&](UpdateReason, PathOutdatedSetter) { passed++; });
        const auto effect = SelfRef::sCreate<RecordingPathEffect>();
        link->getEffects(PathEffectRole::base)->addChild(effect);
        effect->amount()->setCurrentBaseValue(3);
        EXPECT_GE(passed, 1);
        EXPECT_LE(passed, 4);
        // The links outlive this round but the counter does not, and the slot refers to it, so it
        // has to be disconnected before the round ends.
        QObject::disconnect(counter);
    }
}

} // namespace
