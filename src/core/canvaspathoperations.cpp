/*
 * Builds new shapes from the selected paths, either by folding them with a path operation or by
 * moving their sub-paths into one box. A fold leaves its source boxes in place and falls back to
 * the combine when its result is empty; the combine removes the boxes it has emptied. Commands
 * that need several results run their operations one after another on the same selection and
 * select the results at the end.
 */
#include "canvas.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "Boxes/pathbox.h"
#include "Boxes/smartvectorpath.h"
#include "exceptions.h"
#include "simplemath.h"
#include "skia/skqtconversions.h"

namespace {

// The shown path when it stands for the current frame, else the shape's own path
// computed now: boxes that have not rendered yet still take part.
kPath currentPath(const PathBox* box)
{
    const bool shown =
        !box->pathsOutdated() && isZero4Dec(box->getPathsFrame() - box->anim_getCurrentRelFrame());
    return shown ? box->getRelativePath() : box->getRelativePath(box->anim_getCurrentRelFrame());
}

} // namespace

// Folds in the order of the selection list: with boxes A, B and C a difference is (A - B) - C.
// Returns null when an operation fails; the new shape is then released with its pointer, as it
// joins the container only at the end.
SmartVectorPath* Canvas::getPathResultingFromOperation(const kPathOp op)
{
    const auto result = SelfRef::sCreate<SmartVectorPath>();
    result->planCenterPivotPosition();
    kPath folded;
    bool first = true;
    for (const auto box : getSelectedBoxes()) {
        const auto pathBox = box->toPathBox();
        if (!pathBox)
            continue;
        // in the parents' coordinates, where the result lies with no transform of its own
        const kPath path =
            currentPath(pathBox).transformed(toSkMatrix(box->getRelativeTransformAtCurrentFrame()));
        // the first path enters as a union with nothing, as a builder would take it
        try {
            // The inner catch turns whatever was thrown into one exception that the outer catch
            // prints, so a failure ends here and does not reach the caller.
            try {
                folded = gPathOpOrThrow(folded, path, first ? kPathOp::unite : op);
            } catch (...) {
                RuntimeThrow("Operation Failed");
            }
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
            return nullptr;
        }
        // Boxes that are not paths were skipped above, so the first path box is the one that
        // passes its data on, wherever it stands in the list.
        if (first)
            pathBox->copyDataToOperationResult(result.get());
        first = false;
    }
    if (folded.isEmpty())
        return getPathResultingFromCombine();
    result->loadSkPath(folded);
    mCurrentContainer->addContained(result);
    return result.get();
}

SmartVectorPath* Canvas::getPathResultingFromCombine()
{
    // A copy of the list, since removing boxes from their parents below may change the selection.
    const auto boxes = getSelectedBoxes();
    SmartVectorPath* target = nullptr;
    for (const auto box : boxes) {
        if ((target = box->toSmartVectorPath()))
            break;
    }
    if (!target) {
        const auto created = SelfRef::sCreate<SmartVectorPath>();
        created->planCenterPivotPosition();
        mCurrentContainer->addContained(created);
        target = created.get();
    }
    // Qt applies the left matrix of a product first, so points go from the source to the scene and
    // then into the target. With the source moved by 100 and the target by 30, they shift by 70.
    const QMatrix toTarget = target->getTotalTransform().inverted();
    SmartPathCollection* const targetPaths = target->getPathAnimator();
    for (const auto box : boxes) {
        const auto source = box->toSmartVectorPath();
        if (!source || source == target)
            continue;
        SmartPathCollection* const paths = source->getPathAnimator();
        // the sub-paths keep their place on screen in the target's coordinates
        paths->applyTransform(source->getTotalTransform() * toTarget);
        // Runs backwards so a removal does not shift the indices still to come. The reference held
        // in path keeps the sub-path alive between leaving one collection and joining the other.
        for (int i = paths->ca_getNumberOfChildren() - 1; i >= 0; i--) {
            const auto path = paths->ca_getChildAt<SmartPathAnimator>(i)->ref<SmartPathAnimator>();
            paths->removeChild(path);
            targetPaths->addChild(path);
        }
        source->removeFromParent_k();
    }
    return target;
}

void Canvas::selectPathOperationResults(const std::initializer_list<kPathOp> ops)
{
    if (mSelectedBoxes.isEmpty())
        return;
    QList<SmartVectorPath*> results;
    for (const auto op : ops) {
        // later results leave the earlier ones out: those are not selected yet
        const auto result = getPathResultingFromOperation(op);
        // If an operation fails, the selection stays as it was.
        if (!result)
            return;
        results << result;
    }
    clearBoxesSelection();
    for (const auto result : results)
        addBoxToSelection(result);
}

void Canvas::selectedPathsUnion()
{
    selectPathOperationResults({kPathOp::unite});
}

void Canvas::selectedPathsDifference()
{
    selectPathOperationResults({kPathOp::difference});
}

void Canvas::selectedPathsIntersection()
{
    selectPathOperationResults({kPathOp::intersect});
}

void Canvas::selectedPathsDivision()
{
    // For A and B this gives A - B and the overlap of both: A cut in two along B.
    selectPathOperationResults({kPathOp::difference, kPathOp::intersect});
}

void Canvas::selectedPathsExclusion()
{
    // Gives A - B and B - A as two separate shapes, which leaves out the overlap.
    selectPathOperationResults({kPathOp::difference, kPathOp::reverseDifference});
}

void Canvas::selectedPathsCombine()
{
    if (mSelectedBoxes.isEmpty())
        return;
    const auto target = getPathResultingFromCombine();
    clearBoxesSelection();
    addBoxToSelection(target);
}

void Canvas::selectedPathsBreakApart()
{
    if (mSelectedBoxes.isEmpty())
        return;
    // The parts are collected first, because selecting them inside the loop would change the
    // selection while it is being walked.
    QList<qsptr<SmartVectorPath>> parts;
    for (const auto box : getSelectedBoxes()) {
        if (const auto path = box->toSmartVectorPath())
            parts << path->breakPathsApart_k();
    }
    for (const auto& part : parts) {
        mCurrentContainer->addContained(part);
        addBoxToSelection(part.get());
    }
}
