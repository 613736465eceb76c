/*
 * Tests the rectangle box and the vector path box: their shapes, SVG export, binary record, undo
 * steps and conversion into other path boxes. Free helpers build the shapes, measure them and
 * export them, so most checks come down to comparing the edges of a bounding rectangle. Where undo
 * matters, newUndoRedoSet() is called before the action, which closes the set-up as its own step,
 * so that undo() then takes back the action alone. The Conversions fixture shares a scheduler, a
 * scene and a rectangle among its tests, and its show() renders a box and hands it the paths
 * before a conversion uses them.
 */
#include "core/PathEffects/recordingpatheffect.h"
#include "core/Private/Tasks/tasktestutils.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/circle.h"
#include "Boxes/pathboxrenderdata.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "Graphics/kparsepath.h"
#include "Paint/brushcollectiondata.h"
#include "Paint/simplebrushwrapper.h"
#include "PathEffects/patheffectcollection.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "ReadWrite/filefooter.h"
#include "canvas.h"
#include "skia/skqtconversions.h"
#include "support/brushes.h"
#include "support/kelotest.h"
#include "support/streams.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Gives the names of the direct children in child order. Grandchildren are not visited, so an
// index in the list is a position under the parent.
QStringList childNames(const ComplexAnimator& parent)
{
    QStringList names;
    for (const auto& child : parent.ca_getChildren())
        names << child->prp_getName();
    return names;
}

QDomElement exported(const BoundingBox& box, const iValueRange& range = {0, 10})
{
    // Built on the first call and reused by later ones, so its own range stays 0 to 10. The range
    // argument reaches the task alone.
    static SvgExporter exporter({0, 10});
    const auto task = StdSelfRef::sCreate<DomEleTask>(exporter, range);
    box.saveSVG(exporter, task.get());
    return task->element();
}

kRect boundsOf(const kPath& path)
{
    return path.computeTightBounds();
}

// rectangle

TEST(RectangleBox, ANewRectangleIsTenBySquareCorners)
{
    RectangleBox box;
    const kRect bounds = boundsOf(box.getRelativePath(0));
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 10);
    EXPECT_EQ(bounds.bottom, 10);
    // the raster effects sit between the corners and the radius, as files store them
    const QStringList names = childNames(box);
    // indexOf() gives -1 for a missing name, and -1 is greater than no index, so the assertion
    // stops the test before mid() is handed a bad start.
    const int topLeft = names.indexOf("top left");
    ASSERT_GT(topLeft, names.indexOf("outline effects"));
    EXPECT_EQ(names.mid(topLeft),
              QStringList({"top left", "bottom right", "raster effects", "round radius"}));
}

TEST(RectangleBox, CrossedCornersDrawAndExportTheSameRectangle)
{
    RectangleBox box;
    // The "top left" lies right of and below the "bottom right". The drawn rectangle takes the
    // smaller and larger value on each axis: x from 10 to 30 and y from 5 to 40, hence width 20
    // and height 35.
    box.setTopLeftPos(QPointF(30, 40));
    box.setBottomRightPos(QPointF(10, 5));
    const kRect bounds = boundsOf(box.getRelativePath(0));
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 5);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 40);
    const QDomElement rect = exported(box);
    EXPECT_EQ(rect.tagName(), "rect");
    EXPECT_EQ(rect.attribute("x"), "10");
    EXPECT_EQ(rect.attribute("y"), "5");
    EXPECT_EQ(rect.attribute("width"), "20");
    EXPECT_EQ(rect.attribute("height"), "35");
}

TEST(RectangleBox, RadiiAreClampedRoundTheCornersAndAreExported)
{
    RectangleBox box;
    box.setBottomRightPos(QPointF(100, 100));
    // One radius goes below the range and the other above it, so a single read checks both ends:
    // -5 becomes 0 and 20000 becomes 9999.
    box.setXRadius(-5);
    box.setYRadius(20000);
    EXPECT_EQ(box.getRadiusAnimator()->getEffectiveValue(), QPointF(0, 9999));
    // With radii 20 and 10 the corner is an ellipse centred on (20, 10). For the point (0.5, 0.5)
    // the sum is (19.5/20)² + (9.5/10)², about 1.85, and above 1 means outside the curve.
    box.setXRadius(20);
    box.setYRadius(10);
    // a rounded corner leaves the rectangle's own corner outside the path
    EXPECT_FALSE(box.getRelativePath(0).contains(0.5f, 0.5f));
    EXPECT_TRUE(box.getRelativePath(0).contains(50, 50));
    const QDomElement rect = exported(box);
    EXPECT_EQ(rect.attribute("rx"), "20");
    EXPECT_EQ(rect.attribute("ry"), "10");
}

TEST(RectangleBox, AnExportLeavesNoUndoStepAndNoBoxBehind)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<RectangleBox>();
    scene->addContained(box);
    // Closes the step that adding the box opened, so the two values read next describe the scene
    // as it stands before the export.
    scene->newUndoRedoSet();
    const int children = scene->getContainedBoxesCount();
    const bool couldUndo = scene->getUndoRedoStack()->canUndo();
    exported(*box);
    // Had the export left a change pending, this would close it into a step before the stack is
    // asked again.
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getContainedBoxesCount(), children);
    EXPECT_EQ(scene->getUndoRedoStack()->canUndo(), couldUndo);
}

// A rectangle makes its paint's colour, gradient and brush parts on first use; its record is the
// same either way, and one read back makes them only when asked.
TEST(RectangleBox, PaintPartsMadeOnFirstUseLeaveTheRecordAsItWas)
{
    // each record numbered as the first box written
    const auto recordOf = [](const RectangleBox& box) {
        // The list of written boxes is static and gives each box its number. Without this the
        // second box would get another number and its bytes would differ for that reason alone.
        BoundingBox::sClearWriteBoxes();
        const auto record =
            kelotest::written([&](kWriteStream& dst) { box.writeBoundingBox(dst); });
        // The list outlives the lambda, so it is emptied again for whatever is written next.
        BoundingBox::sClearWriteBoxes();
        return record;
    };
    RectangleBox untouched;
    RectangleBox asked;
    // Fill and outline settings are different types. The casts to their shared base let both stand
    // in one initializer list.
    for (PaintSettingsAnimator* const paint :
         {static_cast<PaintSettingsAnimator*>(asked.getFillSettings()),
          static_cast<PaintSettingsAnimator*>(asked.getStrokeSettings())}) {
        // The results are dropped on purpose: calling the getters is what makes the parts exist in
        // this box and not in the other.
        paint->getColorAnimator();
        paint->getGradientPoints();
        paint->getGradientTransformAnimator();
    }
    asked.getStrokeSettings()->getBrushSettings();
    const QByteArray record = recordOf(untouched);
    EXPECT_EQ(recordOf(asked), record);

    const auto read = SelfRef::sCreate<RectangleBox>();
    // Besides filling the box, this checks that the reader takes exactly as many bytes as the
    // writer put out. Stopping short would leave the stream before its end.
    kelotest::readFrom(record, FileFooter::sCurrentVersion, [&](kReadStream& src) {
        read->readBoundingBox(src);
        EXPECT_TRUE(src.device()->atEnd());
    });
    // Writing the box that was read must give back the bytes it was read from, which compares the
    // stored fields without naming them one by one.
    EXPECT_EQ(recordOf(*read), record);

    // the box still hears of a brush its outline takes after the read
    const kelotest::InstalledBrushes brushes{{{"Classic", {"pen"}}}, kelotest::gDefaultBrushFile};
    const auto pen = BrushCollectionData::sFindBrush("Classic", "pen");
    QList<SimpleBrushWrapper*> heard;
    // Connected before the brush is set, so the list holds one entry for each signal. Comparing it
    // with a list of one pen also fails on a second signal.
    QObject::connect(read.get(), &PathBox::brushChanged,
                     [&](SimpleBrushWrapper* const brush) { heard << brush; });
    read->setStrokeBrush(pen);
    EXPECT_EQ(heard, QList<SimpleBrushWrapper*>{pen});
}

// vector path

qsptr<SmartVectorPath> threeSquares()
{
    // The squares span 0 to 10, 20 to 30 and 40 to 50 in x. The right edge of the whole shape is
    // therefore 50, the number that later tests start from.
    const auto box = SelfRef::sCreate<SmartVectorPath>();
    kPath path;
    for (int i = 0; i < 3; i++)
        path.addRect(kRect(20.f * i, 0, 20.f * i + 10, 10));
    box->loadSkPath(path);
    return box;
}

TEST(SmartVectorPath, BreakingApartGivesOneBoxPerPathLastFirst)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = threeSquares();
    scene->addContained(box);
    // The paint is set before the box is broken apart, so that each part can be checked for having
    // taken it over.
    box->getFillSettings()->setPaintType(PaintType::flat);
    box->getFillSettings()->setCurrentColor(Qt::green);
    const auto parts = box->breakPathsApart_k();
    ASSERT_EQ(parts.count(), 3);
    for (int i = 0; i < 3; i++) {
        const float left = boundsOf(parts[i]->getRelativePath(0)).left;
        // The order is reversed: part 0 starts at 40, part 1 at 20 and part 2 at 0.
        EXPECT_EQ(left, 20.f * (2 - i)) << i;
        EXPECT_EQ(parts[i]->getFillSettings()->getColor(), QColor(Qt::green)) << i;
    }
    // The source box has left the scene. The local pointer still owns it, which is why it can be
    // asked for its parent.
    EXPECT_EQ(box->getParentGroup(), nullptr);

    // A box with a single path has nothing to break apart: the list is empty and the box stays
    // where it was.
    const auto single = SelfRef::sCreate<SmartVectorPath>();
    kPath one;
    one.addRect(kRect(0, 0, 5, 5));
    single->loadSkPath(one);
    scene->addContained(single);
    EXPECT_TRUE(single->breakPathsApart_k().isEmpty());
    EXPECT_EQ(single->getParentGroup(), scene.get());
}

TEST(SmartVectorPath, ApplyingTheTransformMovesItIntoTheNodesAsOneStep)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = threeSquares();
    scene->addContained(box);
    const auto transform = box->getBoxTransformAnimator();
    transform->setRotation(30);
    transform->setScale(2, 2);
    scene->newUndoRedoSet();
    const QMatrix before = box->getRelativeTransformAtCurrentFrame();
    // Both shapes are taken through the box's matrix, since the nodes and the matrix each change
    // while their product must not. The edges are compared with a tolerance because rotating float
    // nodes rounds them.
    const kPath shapeBefore = box->getRelativePath(0).transformed(toSkMatrix(before));
    box->applyCurrentTransform();
    scene->newUndoRedoSet();
    EXPECT_EQ(transform->rot(), 0);
    EXPECT_EQ(transform->getScaleAnimator()->getEffectiveValue(), QPointF(1, 1));
    const kPath shapeAfter =
        box->getRelativePath(0).transformed(toSkMatrix(box->getRelativeTransformAtCurrentFrame()));
    const kRect a = boundsOf(shapeBefore);
    const kRect b = boundsOf(shapeAfter);
    EXPECT_NEAR(a.left, b.left, 1e-3);
    EXPECT_NEAR(a.bottom, b.bottom, 1e-3);
    // One undo has to restore the rotation, the scale and the nodes together. The right edge of 50
    // is that of the untouched squares.
    scene->undo();
    EXPECT_EQ(transform->rot(), 30);
    EXPECT_EQ(transform->getScaleAnimator()->getEffectiveValue(), QPointF(2, 2));
    EXPECT_EQ(boundsOf(box->getRelativePath(0)).right, 50);
}

// the combined shape is kept between reads: every change, and a key at another
// frame, must make it be read again
TEST(SmartVectorPath, TheShapeIsReadAgainWhenItCanHaveChanged)
{
    // Makes a square 10 wide that ends at the given x. Edges of 80 and 110 lie beyond the 50 of
    // the three squares, so the right edge of the combined shape tells which version was read.
    const auto square = [](const float right) {
        kPath path;
        path.addRect(kRect(right - 10, 0, right, 10));
        return path;
    };
    using Edit = std::function<void(Canvas&, SmartVectorPath&)>;
    const struct
    {
        const char* name;
        Edit edit;
        float right; // of the shape at frame 0
    } cases[] = {
        {"nothing", [](Canvas&, SmartVectorPath&) {}, 50},
        {"a path added",
         [&](Canvas&, SmartVectorPath& box) { box.getPathAnimator()->createNewPath(square(110)); },
         110},
        {"nodes pasted",
         [&](Canvas&, SmartVectorPath& box) {
             // Replaces the nodes of the first path at frame 0 and leaves the other two, so the
             // new square at 70 to 80 sets the right edge.
             box.getPathAnimator()->ca_getChildAt<SmartPathAnimator>(0)->pastePath(
                 0, SmartPath(square(80)));
         },
         80},
        {"nodes pasted, undone",
         [&](Canvas& scene, SmartVectorPath& box) {
             box.getPathAnimator()->ca_getChildAt<SmartPathAnimator>(0)->pastePath(
                 0, SmartPath(square(80)));
             scene.newUndoRedoSet();
             // This read makes the kept shape the pasted one, ending at 80. Without it the shape
             // kept from before the edit, ending at 50, would satisfy the check even if undo did
             // not cause a new read.
             box.getRelativePath(0);
             scene.undo();
         },
         50},
        {"transform applied", [](Canvas&, SmartVectorPath& box) { box.applyCurrentTransform(); },
         100},
    };
    for (const auto& c : cases) {
        const auto scene = SelfRef::sCreate<Canvas>();
        const auto box = threeSquares();
        scene->addContained(box);
        // The relative path does not include the transform, so the first read still gives 50. Only
        // the case that applies the transform moves the scale into the nodes, and there 50 × 2
        // gives 100.
        box->getBoxTransformAnimator()->setScale(2, 1);
        scene->newUndoRedoSet();
        // Fills the kept shape before the edit, so that there is an old one which the edit must
        // drop.
        EXPECT_EQ(boundsOf(box->getRelativePath(0)).right, 50) << c.name;
        c.edit(*scene, *box);
        EXPECT_EQ(boundsOf(box->getRelativePath(0)).right, c.right) << c.name;
    }

    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = threeSquares();
    scene->addContained(box);
    const auto first = box->getPathAnimator()->ca_getChildAt<SmartPathAnimator>(0);
    // Recording must be on before the paste, so that the paste makes a key at frame 10 and leaves
    // the shape at frame 0 as it was.
    first->anim_setRecording(true);
    EXPECT_EQ(boundsOf(box->getRelativePath(0)).right, 50);
    scene->anim_setAbsFrame(10);
    first->pastePath(10, SmartPath(square(80)));
    // Going to 10, back to 0 and to 10 again catches a shape kept for one frame and handed out at
    // another.
    for (const int frame : {10, 0, 10})
        EXPECT_EQ(boundsOf(box->getRelativePath(frame)).right, frame ? 80 : 50) << frame;
}

TEST(SmartVectorPath, SvgWithAndWithoutEffects)
{
    const auto box = threeSquares();
    box->getPathAnimator()->setFillType(kPath::FillType::evenOdd);
    const QDomElement plain = exported(*box);
    EXPECT_EQ(plain.tagName(), "path");
    EXPECT_TRUE(plain.attribute("d").startsWith("M0 0"));
    EXPECT_TRUE(plain.hasAttribute("fill"));
    EXPECT_TRUE(plain.hasAttribute("stroke"));
    EXPECT_TRUE(plain.hasAttribute("stroke-width"));
    EXPECT_EQ(plain.attribute("fill-rule"), "evenodd");

    // An outline effect changes the outline's shape but not the fill's, so one path element can no
    // longer carry both and a group of two takes its place.
    box->addOutlinePathEffect(SelfRef::sCreate<RecordingPathEffect>());
    const QDomElement group = exported(*box);
    EXPECT_EQ(group.tagName(), "g");
    // The fill comes first because SVG paints later siblings over earlier ones, which puts the
    // outline on top.
    const QDomElement fill = group.firstChildElement("path");
    const QDomElement outline = fill.nextSiblingElement("path");
    EXPECT_EQ(fill.attribute("stroke"), "none");
    EXPECT_EQ(fill.attribute("fill-rule"), "evenodd");
    // the outline is already stroked: painted as a fill
    EXPECT_EQ(outline.attribute("stroke"), "none");
    EXPECT_EQ(outline.attribute("fill"), "#000000");
    EXPECT_FALSE(outline.hasAttribute("stroke-width"));
}

TEST(SmartVectorPath, OneKeyedPathMorphsWithItsKeysTimingAndReadsBack)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<SmartVectorPath>();
    kPath outline;
    outline.addRect(kRect(0, 0, 50, 50));
    box->loadSkPath(outline);
    scene->addContained(box);
    const auto path = box->getPathAnimator()->ca_getChildAt<SmartPathAnimator>(0);
    // Turned on at frame 0 and followed by a paste at frame 10, this gives the path two keys. Both
    // lie in the default export range, hence two shapes in the values list.
    path->anim_setRecording(true);
    scene->anim_setAbsFrame(10);
    kPath bigger;
    bigger.addRect(kRect(0, 0, 80, 80));
    path->pastePath(10, SmartPath(bigger));

    const QDomElement ele = exported(*box);
    const QDomElement morph = ele.firstChildElement("animate");
    ASSERT_FALSE(morph.isNull());
    EXPECT_EQ(morph.attribute("attributeName"), "d");
    EXPECT_EQ(morph.attribute("calcMode"), "spline");
    const QStringList shapes = morph.attribute("values").split(';');
    ASSERT_EQ(shapes.count(), 2);
    // each shape reads back as the outline at its key
    for (int i = 0; i < 2; i++) {
        kPath read;
        ASSERT_TRUE(kParsePath::FromSVGString(shapes.at(i).toUtf8(), &read))
            << shapes.at(i).toStdString();
        EXPECT_EQ(boundsOf(read).right, i ? 80 : 50) << shapes.at(i).toStdString();
    }

    // A box without paths still gets a path element, whose data is a lone move to the origin
    // instead of an empty string.
    const auto empty = SelfRef::sCreate<SmartVectorPath>();
    EXPECT_EQ(exported(*empty).attribute("d"), "M0 0");
}

// conversions

class Conversions : public ::testing::Test
{
protected:
    Conversions() { scene->addContained(rect); }

    // renders the box's current frame and hands the paths back, as a shown render does
    void show(PathBox& box)
    {
        // The cast is unchecked. It holds because the argument is a PathBox, whose render data is
        // of this type.
        const auto data = std::static_pointer_cast<PathBoxRenderData>(
            box.createRenderData(box.anim_getCurrentRelFrame()));
        box.setupRenderData(box.anim_getCurrentRelFrame(), QMatrix(), data.get(), scene.get());
        // Tasks finish on another thread, so the result is waited for before it is handed back. A
        // failed assertion returns from show() alone, and the test that called it goes on.
        ASSERT_TRUE(taskstest::waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
        data->dataSet();
    }

    // Members are made in this order and destroyed in reverse, so the scheduler exists before the
    // scene and the rectangle and outlives them both.
    TaskScheduler scheduler{1};
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<RectangleBox> rect = SelfRef::sCreate<RectangleBox>();
};

// the shape before its base effects becomes the path
TEST_F(Conversions, ObjectToPathTakesTheShapeWithoutItsEffects)
{
    // Added before the render, so the box's shown paths have been through the effect while the
    // conversion must still give the plain edge of 10.
    rect->addPathEffect(SelfRef::sCreate<RecordingPathEffect>());
    show(*rect);
    const auto path = rect->objectToVectorPathBox();
    ASSERT_TRUE(path);
    EXPECT_EQ(scene->getContainedBoxes().first(), path);
    EXPECT_EQ(boundsOf(path->getRelativePath(0)).right, 10);
    // The result is already a vector path box, so converting it again returns null.
    EXPECT_EQ(path->objectToVectorPathBox(), nullptr);
}

// a hidden box never refreshes its shown paths: the conversions use the current frame
TEST_F(Conversions, StaleShownPathsAreMadeAgainAtTheCurrentFrame)
{
    // Renders the box at its first size, 10 by 10, before it grows to 50 by 20 and is hidden. A
    // conversion from the old shown paths would end at 10.
    show(*rect);
    rect->setBottomRightPos(QPointF(50, 20));
    rect->hide();
    const auto object = rect->objectToVectorPathBox();
    ASSERT_TRUE(object);
    EXPECT_EQ(boundsOf(object->getRelativePath(0)).right, 50);
    const auto stroke = rect->strokeToVectorPathBox();
    ASSERT_TRUE(stroke);
    // Half the outline's width lies outside the shape's edge. An outline 1 wide adds 0.5 to the
    // edge at 50.
    EXPECT_EQ(boundsOf(stroke->getRelativePath(0)).right, 50.5);
}

TEST_F(Conversions, StrokeToPathOfNoOutlineDoesNothing)
{
    rect->getStrokeSettings()->setCurrentStrokeWidth(0);
    show(*rect);
    // The count is taken to show that a null result also leaves no half-made box behind in the
    // scene.
    const int count = scene->getContainedBoxesCount();
    EXPECT_EQ(rect->strokeToVectorPathBox(), nullptr);
    EXPECT_EQ(scene->getContainedBoxesCount(), count);
}

TEST_F(Conversions, AnOperationResultTakesThePaint)
{
    rect->getFillSettings()->setPaintType(PaintType::flat);
    rect->getFillSettings()->setCurrentColor(Qt::blue);
    rect->getStrokeSettings()->setCurrentStrokeWidth(3);
    SmartVectorPath result;
    rect->copyDataToOperationResult(&result);
    EXPECT_EQ(result.getFillSettings()->getColor(), QColor(Qt::blue));
    EXPECT_EQ(result.getStrokeSettings()->getCurrentStrokeWidth(), 3);
}

// the render set-up must not fail on it: the frame draws nothing, and one message says why
TEST(SmartVectorPathFailure, APathThatFailsToCombineDrawsNothingAndReportsOnce)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = threeSquares();
    scene->addContained(box);
    kPath broken;
    // The infinite edge makes the path's bounds not finite, and that is the cause the message has
    // to name.
    broken.addRect(kRect(0, 0, std::numeric_limits<float>::infinity(), 5));
    box->getPathAnimator()->createNewPath(broken)->setMode(SmartPathAnimator::intersect);
    // Shown messages are shared between tests, so they are cleared for the count to start at zero.
    kelotest::clearShownMessages();
    // Sets up two frames, 0 and 1, on the same broken box. Both come out empty, yet the count
    // after the loop allows one message, so the second failure must stay silent.
    for (int i = 0; i < 2; i++) {
        const auto data =
            std::static_pointer_cast<PathBoxRenderData>(box->createRenderData(qreal(i)));
        box->setupRenderData(i, QMatrix(), data.get(), scene.get());
        EXPECT_TRUE(data->fillPath.isEmpty());
        EXPECT_TRUE(data->outlinePath.isEmpty());
    }
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    // the report keeps its cause
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains("Operation Failed"));
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains("not finite"));
}

} // namespace
