/*
 * Builds small scenes, runs the canvas's boolean path operations, combine and break-apart on the
 * selected boxes, and checks the shapes, fills, stacking and selection that come out. A test
 * selects boxes, calls one Canvas operation and reads the results back through the selection,
 * sampling them with probe points or with the centres of their sub-paths. The undo history is
 * emptied after each setup, so that a single undo afterwards has to take back the whole operation
 * and nothing of the setup. The combine tests reuse the scene with the two circles, which
 * therefore count in their box totals.
 */
#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Boxes/circle.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A path box whose path cannot be combined with anything.
class BrokenPath : public PathBox
{
public:
    using PathBox::getRelativePath;
    BrokenPath() : PathBox("broken", kBoxType::vectorPath) {}
    // One NaN coordinate makes the path non-finite, and boolean operations on such a path fail
    // instead of giving a shape.
    kPath getRelativePath(qreal) const override
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        kPath path;
        path.moveTo({0, 0});
        path.lineTo({nan, 10});
        path.lineTo({10, 10});
        path.close();
        return path;
    }
    bool differenceInEditPathBetweenFrames(int, int) const override { return false; }
};

// Two circles of radius 20 at (0, 0) (on top) and (30, 0), in a scene.
class PathOperations : public ::testing::Test
{
protected:
    // The circles cover x from -20 to 20 and from 10 to 50, so they share the strip between 10 and
    // 20. The settle comes last because adding the circles is itself recorded for undo.
    PathOperations()
    {
        top = addCircle({0, 0}, Qt::red);
        bottom = addCircle({30, 0}, Qt::blue);
        settle();
    }

    // what came before cannot be undone
    void settle()
    {
        // Closing the open set first lets the clear drop it too; changes still pending would
        // otherwise end up in the next undo step.
        scene->newUndoRedoSet();
        scene->getUndoRedoStack()->clear();
    }

    qsptr<Circle> addCircle(const QPointF& center, const QColor& fill)
    {
        const auto circle = SelfRef::sCreate<Circle>();
        circle->setCenter(center);
        circle->setRadius(20);
        circle->getFillSettings()->setCurrentColor(fill);
        // Index 0 is the topmost box, so inserting at the current count puts each new circle below
        // the earlier ones.
        scene->insertContained(scene->getContainedBoxesCount(), circle);
        return circle;
    }

    void selectBoth()
    {
        scene->addBoxToSelection(top.get());
        scene->addBoxToSelection(bottom.get());
    }

    // An entry is null when a selected box is no vector path, so callers check before they use it.
    QList<SmartVectorPath*> selectedPaths() const
    {
        QList<SmartVectorPath*> paths;
        for (const auto box : scene->getSelectedBoxes())
            paths << box->toSmartVectorPath();
        return paths;
    }

    // which of the probes lie inside: inside only the top circle, inside both,
    // inside only the bottom one, outside both
    static QString probe(const SmartVectorPath* path)
    {
        // The absolute path includes the box's transform, so the probes are in scene coordinates
        // wherever the result put its origin. For example, (15, 0) is 15 away from both centres
        // and lies in both circles, while (15, 30) is about 33.5 away from both and lies in
        // neither. The whole top circle reads "1100" and the whole bottom one "0110".
        const kPath shape = path->getAbsolutePath(0);
        QString result;
        for (const QPointF& p : {QPointF(-10, 0), QPointF(15, 0), QPointF(40, 0), QPointF(15, 30)})
            result += shape.contains(float(p.x()), float(p.y())) ? '1' : '0';
        return result;
    }

    // A result flattened into line segments could still pass the probes, so the verbs are checked
    // as well.
    static bool hasCurves(const SmartVectorPath* path)
    {
        return path->getRelativePath(0).verbs().contains(kPath::Verb::cubic);
    }

    int boxCount() const { return scene->getContainedBoxesCount(); }

    // The count alone would not show that the original circles are the ones left, hence the parent
    // checks. The operation's changes are still in the open set, which has to be closed before it
    // can be undone.
    void expectOneUndoRestores(int count)
    {
        scene->newUndoRedoSet();
        scene->undo();
        EXPECT_EQ(boxCount(), count);
        EXPECT_EQ(top->getParentGroup(), scene.get());
        EXPECT_EQ(bottom->getParentGroup(), scene.get());
    }

    // Members are built in this order and destroyed in reverse, so the document exists before the
    // scene and outlives it.
    Document document;
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<Circle> top;
    qsptr<Circle> bottom;
};

TEST_F(PathOperations, BooleansMakeCurvedPathsOverTheSources)
{
    struct Case
    {
        const char* name;
        void (Canvas::*op)();
        // One probe string for each expected result, already in sorted order.
        QStringList probes;
    };
    // Division yields the shared part and the rest of the top circle, but not the rest of the
    // bottom one. Exclusion yields the two outer parts as separate paths, not as one path with two
    // contours.
    const Case cases[] = {
        {"union", &Canvas::selectedPathsUnion, {"1110"}},
        {"difference", &Canvas::selectedPathsDifference, {"1000"}},
        {"intersection", &Canvas::selectedPathsIntersection, {"0100"}},
        {"division", &Canvas::selectedPathsDivision, {"0100", "1000"}},
        {"exclusion", &Canvas::selectedPathsExclusion, {"0010", "1000"}},
    };
    // The cases share one scene, so each has to leave it with just the two unselected circles.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectBoth();
        (scene.get()->*c.op)();
        // the selection runs topmost first, whatever order the results came in
        const auto results = selectedPaths();
        QStringList probes;
        for (const auto result : results) {
            ASSERT_TRUE(result);
            probes << probe(result);
            EXPECT_TRUE(hasCurves(result));
            // Each result takes its fill from the topmost source, even the exclusion part that
            // comes from the blue circle.
            EXPECT_EQ(result->getFillSettings()->getColor(), QColor(Qt::red));
        }
        probes.sort();
        // Comparing the joined strings also catches a missing or an extra result.
        EXPECT_EQ(probes.join(' '), c.probes.join(' '));
        // the sources stay, under the results
        EXPECT_EQ(boxCount(), 2 + c.probes.count());
        // With n results at indices 0 to n-1, the first source sits at n: division leaves four
        // boxes with the top circle at index 2.
        EXPECT_EQ(scene->getContainedBoxes().at(c.probes.count()), top.get());
        expectOneUndoRestores(2);
        scene->clearBoxesSelection();
    }
}

TEST_F(PathOperations, DisjointIntersectionFallsBackToCombine)
{
    // The centres are now 100 apart and the radii add up to 40, which leaves a gap of 60. The move
    // has to be settled too, or the final undo would include it.
    bottom->setCenter({100, 0});
    settle();
    selectBoth();
    scene->selectedPathsIntersection();
    // circles are no vector paths: the combine makes an empty one of its own
    ASSERT_EQ(boxCount(), 3);
    const auto result = scene->getContainedBoxes().first()->toSmartVectorPath();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getPathAnimator()->ca_getNumberOfChildren(), 0);
    EXPECT_EQ(selectedPaths(), (QList<SmartVectorPath*>{result}));
    expectOneUndoRestores(2);
}

TEST_F(PathOperations, BoxesThatAreNoPathsTakeNoPart)
{
    // The group is selected but is no path itself, and the rectangle inside it must not be drawn
    // in either. The union then has the bottom circle as its only source, so both the shape and
    // the fill are those of that circle.
    const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
    scene->addContained(group);
    group->addContained(SelfRef::sCreate<RectangleBox>());
    scene->addBoxToSelection(group.get());
    scene->addBoxToSelection(bottom.get());
    scene->selectedPathsUnion();
    const auto results = selectedPaths();
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(probe(results.first()), "0110");
    EXPECT_EQ(results.first()->getFillSettings()->getColor(), QColor(Qt::blue));
}

TEST_F(PathOperations, AFailedOperationMakesNothingAndReportsOnce)
{
    int reports = 0;
    // The hook refers to a local counter, so the previous one is put back before this test
    // returns.
    const auto old = gSetMessageBoxHook(
        [&reports](bool, const QString&, const QString&, const QString&) { reports++; });
    const auto broken = SelfRef::sCreate<BrokenPath>();
    scene->addContained(broken);
    scene->addBoxToSelection(broken.get());
    scene->addBoxToSelection(top.get());
    scene->addBoxToSelection(bottom.get());
    // Division has two results to make, yet the failure must be reported once and not once for
    // each.
    scene->selectedPathsDivision();
    gSetMessageBoxHook(old);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(boxCount(), 3);
    // The sources stay selected, as there are no results to select in their place.
    EXPECT_EQ(scene->getSelectedBoxes().count(), 3);
}

// Vector paths of one square sub-path each, placed by their transforms.
class Combine : public PathOperations
{
protected:
    // The corners are in the path's own coordinates and each square has a side of 10. Position,
    // rotation and scale go into the box's transform and leave the points alone, so paths with
    // different transforms can be combined.
    qsptr<SmartVectorPath> addSquares(const QList<QPointF>& corners, const QPointF& pos, qreal rot,
                                      qreal scale)
    {
        kPath shape;
        for (const auto& c : corners)
            shape.addRect(kRect(float(c.x()), float(c.y()), float(c.x() + 10), float(c.y() + 10)));
        const auto path = SelfRef::sCreate<SmartVectorPath>();
        path->loadSkPath(shape);
        const auto t = path->getBoxTransformAnimator();
        t->setPosition(pos.x(), pos.y());
        t->setRotation(rot);
        t->setScale(scale, scale);
        scene->insertContained(scene->getContainedBoxesCount(), path);
        return path;
    }

    // Gives scene positions in child order. Turning a square keeps the centre of its bounds, so
    // the centre is comparable under any rotation, and rounding hides the float error of the
    // mapping.
    static QList<QPointF> centres(const SmartVectorPath* path)
    {
        QList<QPointF> list;
        const auto paths = path->getPathAnimator();
        for (int i = 0; i < paths->ca_getNumberOfChildren(); i++) {
            const kPath sub = paths->ca_getChildAt<SmartPathAnimator>(i)->getPathAtRelFrame(0);
            const QRectF rect =
                path->getTotalTransform().mapRect(sub.computeTightBounds().toQRectF());
            list << QPointF(std::round(rect.center().x()), std::round(rect.center().y()));
        }
        return list;
    }
};

TEST_F(Combine, SubPathsMoveIntoTheTopPathAndKeepTheirPlaces)
{
    const auto p1 = addSquares({{0, 0}}, {5, 5}, 0, 1);
    const auto p2 = addSquares({{0, 0}, {20, 0}}, {100, 0}, 90, 2);
    const auto p3 = addSquares({{0, 0}}, {0, 100}, 45, 0.5);
    settle();
    // These have to be read before the combine empties p2 and p3. The order follows the stack and
    // not the order of selection, with p2's two sub-paths arriving reversed. The first entry is
    // p1's own square, at (10, 10).
    const auto expected = centres(p1.get()) +
                          QList<QPointF>{centres(p2.get()).at(1), centres(p2.get()).at(0)} +
                          centres(p3.get());
    scene->addBoxToSelection(p3.get());
    scene->addBoxToSelection(p1.get());
    scene->addBoxToSelection(p2.get());
    scene->selectedPathsCombine();

    EXPECT_EQ(centres(p1.get()), expected);
    // The local pointers keep the emptied paths alive, so their missing parent can still be asked
    // for.
    EXPECT_EQ(p2->getParentGroup(), nullptr);
    EXPECT_EQ(p3->getParentGroup(), nullptr);
    EXPECT_EQ(scene->getSelectedBoxes(), (QList<BoundingBox*>{p1.get()}));
    // Two circles and three paths make five boxes.
    expectOneUndoRestores(5);
    EXPECT_EQ(p1->getPathAnimator()->ca_getNumberOfChildren(), 1);
}

TEST_F(Combine, BreakingApartGivesOnePathPerSubPath)
{
    const auto three = addSquares({{0, 0}, {20, 0}, {40, 0}}, {0, 0}, 0, 1);
    const auto one = addSquares({{0, 0}}, {0, 50}, 0, 1);
    settle();
    scene->addBoxToSelection(three.get());
    scene->addBoxToSelection(one.get());
    scene->selectedPathsBreakApart();

    EXPECT_EQ(three->getParentGroup(), nullptr);
    // A path with a single sub-path has nothing to split, so the same box stays and remains
    // selected.
    EXPECT_EQ(one->getParentGroup(), scene.get());
    const auto selected = scene->getSelectedBoxes();
    ASSERT_EQ(selected.count(), 4);
    EXPECT_TRUE(selected.contains(one.get()));
    // The order of the parts is left open, so the centres are sorted before comparing: squares
    // starting at 0, 20 and 40 have theirs at 5, 25 and 45.
    QList<qreal> xs;
    for (const auto box : selected) {
        if (box == one.get())
            continue;
        const auto part = box->toSmartVectorPath();
        ASSERT_EQ(part->getPathAnimator()->ca_getNumberOfChildren(), 1);
        xs << centres(part).first().x();
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (QList<qreal>{5, 25, 45}));
    expectOneUndoRestores(4);
    EXPECT_EQ(three->getParentGroup(), scene.get());
}

} // namespace
