/*
 * Follows the Circle box from its geometry to its output: the path made from a centre and two
 * radii, keyed values at other frames, tree order, SVG export and rendered pixels. The radii are
 * stored as offsets from the centre, so the early tests change one value and check that the others
 * hold. KeyedCircle places the circle in a scene because keys are set through the scene's frame.
 * RedDisc queues a render and waits for it, which needs the TaskScheduler that the pixel test
 * creates first.
 */
#include "core/Private/Tasks/tasktestutils.h"
#include "pathshapes.h"

#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/circle.h"
#include "Boxes/pathboxrenderdata.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/circleradiuspoint.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

namespace {

// How far a cubic's control points lie from the axis for a quarter circle of radius 1. At radius
// 10 the first control point is at x = 5.519, y = -10.
constexpr float sK = 0.551915024494f;

QList<kPoint> pointsOf(const kPath& path)
{
    return path.points().toList();
}

TEST(Circle, ANewEllipseIsACircleOfRadiusTenAroundTheOrigin)
{
    Circle circle;
    const kPath path = circle.getRelativePath(0);
    using V = kPath::Verb;
    EXPECT_EQ(path.verbs(),
              QVector<V>({V::move, V::cubic, V::cubic, V::cubic, V::cubic, V::close}));
    // One point for the move and three for each cubic make 1 + 4 * 3 = 13. They start at the top,
    // run clockwise with y pointing down, and end on the starting point.
    const QList<kPoint> expected = {
        {0, -10},        {10 * sK, -10},  {10, -10 * sK}, {10, 0},        {10, 10 * sK},
        {10 * sK, 10},   {0, 10},         {-10 * sK, 10}, {-10, 10 * sK}, {-10, 0},
        {-10, -10 * sK}, {-10 * sK, -10}, {0, -10}};
    const auto points = pointsOf(path);
    // The loop indexes expected by the path's own count, so unequal lengths have to stop the test
    // first.
    ASSERT_EQ(points.count(), expected.count());
    for (int i = 0; i < points.count(); i++) {
        // The coordinates are floats and the scaled control points may round differently, hence
        // the small tolerance.
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-5) << i;
    }
    EXPECT_EQ(circle.getCurrentXRadius(), 10);
    EXPECT_EQ(circle.getCurrentYRadius(), 10);
}

TEST(Circle, ANegativeRadiusReversesItsAxis)
{
    Circle circle;
    circle.setVerticalRadius(-5);
    const auto points = pointsOf(circle.getRelativePath(0));
    // The path starts at y = -radius, which is 5 for a radius of -5, so it now begins at the
    // bottom. Point 6, halfway round, lands opposite at -5.
    EXPECT_EQ(points.first(), kPoint(0, 5));
    EXPECT_EQ(points[6], kPoint(0, -5));
}

TEST(Circle, RadiiFollowTheirOwnAxisWhateverTheCentre)
{
    Circle circle;
    circle.setCenter(QPointF(3, 4));
    circle.setHorizontalRadius(5);
    circle.setVerticalRadius(6);
    // Each radius uses one component and keeps the other at 0. The centre at (3, 4) does not
    // appear, as the value is an offset from it.
    EXPECT_EQ(circle.getHorizontalRadiusAnimator()->getBaseValue(), QPointF(5, 0));
    EXPECT_EQ(circle.getVerticalRadiusAnimator()->getBaseValue(), QPointF(0, 6));
    circle.setRadius(7);
    EXPECT_EQ(circle.getCurrentXRadius(), 7);
    EXPECT_EQ(circle.getCurrentYRadius(), 7);

    // moving the centre carries the handles, the radii stay
    circle.setCenter(QPointF(20, 30));
    // A handle sits at the centre plus its offset: 20 + 7 = 27 across for this one and 30 + 7 = 37
    // down for the other.
    EXPECT_EQ(circle.getHorizontalRadiusPoint()->getRelativePos(), QPointF(27, 30));
    EXPECT_EQ(circle.getVerticalRadiusPoint()->getRelativePos(), QPointF(20, 37));
    EXPECT_EQ(circle.getCurrentXRadius(), 7);
}

TEST(Circle, RadiusHandleDrags)
{
    struct Case
    {
        QPointF by;
        qreal radius;
    };
    // the horizontal handle: up and down leave it alone, past the centre it goes negative
    for (const auto& c : {Case{{0, 30}, 10}, Case{{15, -40}, 25}, Case{{-25, 0}, -15}}) {
        Circle circle;
        const auto handle = circle.getHorizontalRadiusPoint();
        handle->startTransform();
        handle->moveByAbs(c.by);
        handle->finishTransform();
        // Only the x of the drag counts here: 10 + 15 = 25 with the -40 ignored, and 10 - 25 = -15
        // once the handle has passed the centre.
        EXPECT_EQ(circle.getCurrentXRadius(), c.radius) << c.by.x() << " " << c.by.y();
        EXPECT_EQ(circle.getHorizontalRadiusAnimator()->getBaseValue().y(), 0);
        EXPECT_EQ(circle.getCurrentYRadius(), 10);
    }
    // the circle tool drags both at once
    Circle circle;
    // Both handles are started before the shared move. Its x goes to the horizontal radius, 10 + 5
    // = 15, and its y to the vertical one, 10 - 3 = 7.
    circle.getHorizontalRadiusPoint()->startTransform();
    circle.getVerticalRadiusPoint()->startTransform();
    circle.moveRadiusesByAbs(QPointF(5, -3));
    EXPECT_EQ(circle.getCurrentXRadius(), 15);
    EXPECT_EQ(circle.getCurrentYRadius(), 7);
}

// The circle lives in a scene so that setting the scene's frame also moves the circle's animators,
// which key() relies on.
class KeyedCircle : public ::testing::Test
{
protected:
    KeyedCircle() { scene->addContained(circle); }

    // Moves the scene to the frame, saves a key there and only then writes the value, which lands
    // in the new key. Writing first would change whatever applied at that frame before the key
    // existed.
    template <class Anim, class Value> void key(Anim* anim, const int frame, const Value& value)
    {
        scene->anim_setAbsFrame(frame);
        anim->anim_saveCurrentValueAsKey();
        setValue(anim, value);
    }
    // The overloads let key() serve both animator types, whose setters have different names.
    static void setValue(QPointFAnimator* anim, const QPointF& value) { anim->setBaseValue(value); }
    static void setValue(QrealAnimator* anim, const qreal value)
    {
        anim->setCurrentBaseValue(value);
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<Circle> circle = SelfRef::sCreate<Circle>();
};

TEST_F(KeyedCircle, APathAtAnotherFrameUsesThatFramesCentre)
{
    key(circle->getCenterAnimator(), 0, QPointF(0, 0));
    key(circle->getCenterAnimator(), 10, QPointF(50, 0));
    // Back at frame 0, the path for frame 10 can only be right if it is worked out from the keys
    // and not from the current values.
    scene->anim_setAbsFrame(0);
    EXPECT_EQ(circle->getRelativePath(10).points().first(), kPoint(50, -10));
    EXPECT_EQ(circle->getRelativePath(0).points().first(), kPoint(0, -10));
    EXPECT_TRUE(circle->differenceInEditPathBetweenFrames(0, 10));
}

TEST_F(KeyedCircle, OnlyFramesAcrossKeysDiffer)
{
    // keyed through the tree's "vertical radius", its y component
    const auto radius = circle->getVerticalRadiusAnimator()->getYAnimator();
    key(radius, 0, 10.);
    key(radius, 10, 20.);
    EXPECT_TRUE(circle->differenceInEditPathBetweenFrames(0, 10));
    // The radius runs from 10 to 20 between the keys, so even neighbouring frames differ. After
    // the last key it holds its value, so 20 and 30 are alike.
    EXPECT_TRUE(circle->differenceInEditPathBetweenFrames(5, 6));
    EXPECT_FALSE(circle->differenceInEditPathBetweenFrames(20, 30));
}

TEST_F(KeyedCircle, ChangingAValueFlagsThePath)
{
    const auto data = std::static_pointer_cast<PathBoxRenderData>(circle->createRenderData(0));
    // Setting up the data and then calling dataSet brings the path up to date. The flag has to be
    // clear first, or the check after the change would prove nothing.
    circle->setupRenderData(0, QMatrix(), data.get(), scene.get());
    data->dataSet();
    EXPECT_FALSE(circle->pathsOutdated());
    circle->setHorizontalRadius(4);
    EXPECT_TRUE(circle->pathsOutdated());
}

TEST(CircleProperties, TreeOrderHandlesAndMotionBlur)
{
    Circle circle;
    QStringList names;
    for (const auto& child : circle.ca_getChildren())
        names << child->prp_getName();
    const int center = names.indexOf("center");
    // indexOf gives -1 for a missing name, which cannot be greater than the other index, so this
    // also makes sure that "center" was found.
    ASSERT_GT(center, names.indexOf("outline"));
    EXPECT_EQ(names.mid(center, 3),
              QStringList({"center", "horizontal radius", "vertical radius"}));

    int selected = 0;
    // Counts the points offered for selection. There must be none, although the rectangle covers
    // the whole circle and its handles.
    const auto count = [&](MovablePoint*) { selected++; };
    circle.selectAllCanvasPts(count, CanvasMode::pointTransform);
    circle.selectAndAddContainedPointsToList(QRectF(-100, -100, 200, 200), count,
                                             CanvasMode::pointTransform);
    EXPECT_EQ(selected, 0);

    QList<Property*> blurred;
    circle.getMotionBlurProperties(blurred);
    EXPECT_TRUE(blurred.contains(circle.getHorizontalRadiusAnimator()));
    EXPECT_TRUE(blurred.contains(circle.getVerticalRadiusAnimator()));
    EXPECT_FALSE(blurred.contains(circle.getCenterAnimator()));
}

TEST(CircleSvg, WritesAnEllipseElementWithItsPaint)
{
    Circle circle;
    circle.setCenter(QPointF(3, 4));
    circle.setHorizontalRadius(5);
    circle.setVerticalRadius(6);
    circle.getStrokeSettings()->setPaintType(PaintType::none);
    SvgExporter exporter({0, 10});
    const auto task = StdSelfRef::sCreate<DomEleTask>(exporter, iValueRange{0, 10});
    circle.saveSVG(exporter, task.get());
    const QDomElement& ele = task->element();
    EXPECT_EQ(ele.tagName(), "ellipse");
    EXPECT_EQ(ele.attribute("cx"), "3");
    EXPECT_EQ(ele.attribute("cy"), "4");
    EXPECT_EQ(ele.attribute("rx"), "5");
    EXPECT_EQ(ele.attribute("ry"), "6");
    // The fill was not set in this test, so "none" is what a new circle carries.
    EXPECT_EQ(ele.attribute("fill"), "none");
    EXPECT_EQ(ele.attribute("stroke"), "none");
    // The width is written even though the stroke has no paint.
    EXPECT_EQ(ele.attribute("stroke-width"), "1");
}

// A red disc of radius 30 around (50, 50) in a scene at resolution 1, rendered
// through the scheduler.
struct RedDisc
{
    RedDisc()
    {
        scene->setResolution(1);
        scene->addContained(circle);
        circle->setCenter(QPointF(50, 50));
        circle->setRadius(30);
        circle->getFillSettings()->setPaintType(PaintType::flat);
        circle->getFillSettings()->setCurrentColor(Qt::red);
        // Without a stroke the edge of the disc lies at radius 30, which the pixel checks depend
        // on.
        circle->getStrokeSettings()->setPaintType(PaintType::none);
    }

    std::shared_ptr<PathBoxRenderData> render()
    {
        // Only queues the work, so the wait below must come before anything in data is read.
        const auto data = circle->queRender(0, QMatrix());
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(taskstest::waitUntil([&]() { return TaskScheduler::sAllTasksFinished(); }));
        EXPECT_TRUE(data->finished());
        return std::static_pointer_cast<PathBoxRenderData>(data);
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<Circle> circle = SelfRef::sCreate<Circle>();
};

QImage onWhiteLayer(BoxRenderData& data)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    // On a white ground a pixel that is still white was not painted.
    image.fill(Qt::white);
    kCanvas canvas(&image);
    data.drawOnParentLayer(&canvas);
    return image;
}

TEST(CirclePixels, DrawnDirectlyOrThroughABitmapWhenForced)
{
    struct Case
    {
        const char* name;
        std::function<void(Circle&)> change;
        bool direct;
    };
    // A raster effect or a multiply blend is expected to force an intermediate image, while the
    // plain disc is painted without one.
    const Case cases[] = {
        {"plain", [](Circle&) {}, true},
        {"raster effect", [](Circle& c) { c.addRasterEffect(SelfRef::sCreate<KeepImageEffect>()); },
         false},
        // red multiplied onto white stays red
        {"multiply", [](Circle& c) { c.setBlendModeSk(kBlendMode::kMultiply); }, false},
    };
    // Created before the discs, so it is there when they queue work and outlives each of them.
    TaskScheduler scheduler(1);
    for (const auto& c : cases) {
        RedDisc disc;
        c.change(*disc.circle);
        const auto data = disc.render();
        EXPECT_EQ(data->directDraw, c.direct) << c.name;
        EXPECT_EQ(data->fRenderedImage.isNull(), c.direct) << c.name;
        const QImage image = onWhiteLayer(*data);
        EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red)) << c.name;
        // At x = 50 the disc spans y from 20 to 80, so 22 is inside and 18 outside. The point (75,
        // 75) is about 35.4 from the centre: outside the disc but inside its bounding square, so a
        // filled square would fail.
        EXPECT_EQ(image.pixelColor(50, 22), QColor(Qt::red)) << c.name;
        EXPECT_EQ(image.pixelColor(50, 18), QColor(Qt::white)) << c.name;
        EXPECT_EQ(image.pixelColor(75, 75), QColor(Qt::white)) << c.name;
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << c.name;
    }
}

} // namespace
