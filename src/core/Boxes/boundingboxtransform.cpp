/*
 * Gives the box its place in the scene, mostly by passing calls to mTransformAnimator, which holds
 * the matrices, the pivot and the opacity. An interactive edit has three stages: a start call,
 * changes measured from the values saved then, and a finish or cancel. Turning or scaling about a
 * given point also needs saveTransformPivotAbsPos first. The parent transform is kept in
 * mParentTransform and in the animator, and setParentTransform keeps the two in step. Pivot
 * changes are reported onwards while the box is selected.
 */
#include "boundingbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/customproperties.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsapplier.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/pointshandler.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/failurereports.h"
#include "RasterEffects/rastereffectcollection.h"
#include "RasterEffects/rastereffectmenucreator.h"
#include "ReadWrite/kprefetch.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/matrixdecomposition.h"
#include "Timeline/durationrectangle.h"
#include "TransformEffects/transformeffectcollection.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"
#include "boxrenderdata.h"
#include "canvas.h"
#include "containerbox.h"
#include "dialogsinterface.h"
#include "propertyclipboard.h"
#include "propertynamedialog.h"
#include "simplemath.h"
#include "sizesetter.h"
#include "skia/skiahelpers.h"
#include "skia/skqtconversions.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"
#include "typemenu.h"

#include <QDomElement>

#include <cmath>

// The box's transform: its matrices at a frame, moves, scales and rotations, the pivot,
// the parent transform and the opacity.

const QMatrix& BoundingBox::getTotalTransform() const
{
    return mTransformAnimator->getTotalTransform();
}

QMatrix BoundingBox::getRelativeTransformAtCurrentFrame() const
{
    return getRelativeTransformAtFrame(anim_getCurrentRelFrame());
}

// the matrices of the current frame are kept by the transform, and hold at
// every frame where nothing in them is animated; other frames are computed.
// The current frame is tested first: whether a transform depends on frames
// walks its children and parents.
QMatrix BoundingBox::getRelativeTransformAtFrame(const qreal relFrame) const
{
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()) ||
        !mTransformAnimator->relativeDependsOnFrame())
        return mTransformAnimator->getRelativeTransform();
    return mTransformAnimator->getRelativeTransformAtFrame(relFrame);
}

QMatrix BoundingBox::getInheritedTransformAtFrame(const qreal relFrame) const
{
    // Asks about the inherited part alone: an animated box under still parents can use the kept
    // matrix at any frame, though its own relative matrix has to be computed.
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()) ||
        !mTransformAnimator->inheritedDependsOnFrame())
        return mTransformAnimator->getInheritedTransform();
    return mTransformAnimator->getInheritedTransformAtFrame(relFrame);
}

QMatrix BoundingBox::getTotalTransformAtFrame(const qreal relFrame) const
{
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()) ||
        !mTransformAnimator->totalDependsOnFrame())
        return mTransformAnimator->getTotalTransform();
    return mTransformAnimator->getTotalTransformAtFrame(relFrame);
}

QPointF BoundingBox::mapAbsPosToRel(const QPointF& absPos)
{
    return mTransformAnimator->mapAbsPosToRel(absPos);
}

QPointF BoundingBox::mapRelPosToAbs(const QPointF& relPos) const
{
    return mTransformAnimator->mapRelPosToAbs(relPos);
}

QPointF BoundingBox::getAbsolutePos() const
{
    // This is where the box's own origin lands, the translation part of the matrix. It is neither
    // the centre of the box nor its pivot.
    const QMatrix& total = getTotalTransform();
    return {total.dx(), total.dy()};
}

void BoundingBox::setRelativePos(const QPointF& relPos)
{
    mTransformAnimator->setPosition(relPos.x(), relPos.y());
}

void BoundingBox::setAbsolutePos(const QPointF& pos)
{
    // The position is stored in the parent's coordinates, so without a parent transform there is
    // nothing to convert with and the call throws.
    if (!mParentTransform)
        RuntimeThrow("'" + prp_getName() + "' has no parent transform");
    // Under a parent shifted by (100, 0), the absolute point (130, 20) is stored as (30, 20).
    setRelativePos(mParentTransform->mapAbsPosToRel(pos));
}

void BoundingBox::moveByAbs(const QPointF& by)
{
    mTransformAnimator->moveByAbs(by);
}

void BoundingBox::moveByRel(const QPointF& by)
{
    // The offset counts from the value saved at the start, not from the last call. From a saved x
    // of 50, calls with 10 and then 15 end at 65, not 75, so a drag must pass its whole distance
    // each time.
    mTransformAnimator->moveRelativeToSavedValue(by.x(), by.y());
}

void BoundingBox::scale(const qreal scaleXBy, const qreal scaleYBy)
{
    mTransformAnimator->scale(scaleXBy, scaleYBy);
}

void BoundingBox::rotateBy(const qreal rot)
{
    mTransformAnimator->rotateRelativeToSavedValue(rot);
}

void BoundingBox::saveTransformPivotAbsPos(const QPointF& absPivot)
{
    // With no parent transform, absolute coordinates already are the parent's.
    const QPointF parentRel =
        mParentTransform ? mParentTransform->mapAbsPosToRel(absPivot) : absPivot;
    // Kept as an offset from the box's own pivot: a point at (50, 40) in the parent with a pivot
    // of (10, 10) is saved as (40, 30). The rotate and scale calls below reuse it as it is, so it
    // must be saved again when the pivot or the parent changes.
    mSavedTransformPivot = parentRel - mTransformAnimator->getPivot();
}

void BoundingBox::rotateRelativeToSavedPivot(const qreal rot)
{
    // Angle and pivot both refer to saved values, so it needs startRotTransform or startTransform
    // as well as saveTransformPivotAbsPos beforehand.
    mTransformAnimator->rotateRelativeToSavedValue(rot, mSavedTransformPivot);
}

void BoundingBox::scaleRelativeToSavedPivot(const qreal scaleXBy, const qreal scaleYBy)
{
    mTransformAnimator->scaleRelativeToSavedValue(scaleXBy, scaleYBy, mSavedTransformPivot);
}

void BoundingBox::startPosTransform()
{
    mTransformAnimator->startPosTransform();
}

void BoundingBox::startRotTransform()
{
    mTransformAnimator->startRotTransform();
}

void BoundingBox::startScaleTransform()
{
    mTransformAnimator->startScaleTransform();
}

void BoundingBox::startTransform()
{
    mTransformAnimator->prp_startTransform();
}

void BoundingBox::finishTransform()
{
    mTransformAnimator->prp_finishTransform();
}

void BoundingBox::cancelTransform()
{
    mTransformAnimator->prp_cancelTransform();
}

void BoundingBox::resetScale()
{
    mTransformAnimator->resetScale();
}

void BoundingBox::resetTranslation()
{
    mTransformAnimator->resetTranslation();
}

void BoundingBox::resetRotation()
{
    mTransformAnimator->resetRotation();
}

void BoundingBox::setOpacity(const qreal opacity)
{
    mTransformAnimator->setOpacity(opacity);
}

QPointF BoundingBox::getPivotRelPos(const qreal relFrame) const
{
    return mTransformAnimator->getPivot(relFrame);
}

QPointF BoundingBox::getPivotAbsPos() const
{
    return mTransformAnimator->getPivotAbs();
}

QPointF BoundingBox::getPivotAbsPos(const qreal relFrame) const
{
    return mTransformAnimator->getPivotAbs(relFrame);
}

void BoundingBox::startPivotTransform()
{
    mTransformAnimator->startPivotTransform();
}

void BoundingBox::finishPivotTransform()
{
    mTransformAnimator->finishPivotTransform();
}

void BoundingBox::setPivotRelPos(const QPointF& relPos)
{
    mTransformAnimator->setPivotFixedTransform(relPos);
    // The selection's common pivot may depend on this box, so its owner is told after the new
    // value is in place.
    requestGlobalPivotUpdateIfSelected();
}

void BoundingBox::setPivotAbsPos(const QPointF& absPos)
{
    // Mapped through the box's own transform, because the pivot lies in the box's coordinates.
    // setAbsolutePos differs: it maps through the parent, where the position lies.
    setPivotRelPos(mapAbsPosToRel(absPos));
}

QPointF BoundingBox::getRelCenterPosition()
{
    return mRelRect.center();
}

void BoundingBox::centerPivotPosition()
{
    // Opens no transform of its own, as it also runs from setRelBoundingRect when a render brings
    // new bounds. For an action by the user, centerPivotPositionAction adds the start and finish.
    mTransformAnimator->setPivotFixedTransform(getRelCenterPosition());
    requestGlobalPivotUpdateIfSelected();
}

void BoundingBox::centerPivotPositionAction()
{
    // Moving the pivot while the box stays in place also changes its position, so both animators
    // are started before the change and finished after it. With the pivot alone, the shift of the
    // position would fall outside the edit.
    const auto pos = mTransformAnimator->getPosAnimator();
    const auto pivot = mTransformAnimator->getPivotAnimator();
    pos->prp_startTransform();
    pivot->prp_startTransform();
    centerPivotPosition();
    pos->prp_finishTransform();
    pivot->prp_finishTransform();
}

bool BoundingBox::isTransformationStatic() const
{
    // Looks at the transform alone, whereas isAnimated asks about the box's descendant properties
    // as well; a box with a still transform can therefore be animated.
    return !mTransformAnimator->anim_isRecording();
}

bool BoundingBox::isAnimated() const
{
    return anim_isDescendantRecording();
}

void BoundingBox::setParentTransform(BasicTransformAnimator* const parent)
{
    // Setting the same parent again does nothing, which spares the animator a needless change of
    // parent.
    if (parent == mParentTransform)
        return;
    mParentTransform = parent;
    mTransformAnimator->setParentTransformAnimator(parent);
}

BasicTransformAnimator* BoundingBox::getParentTransform() const
{
    return mParentTransform.data();
}

void BoundingBox::clearParent()
{
    const auto parent = getParent();
    // Falls back to the transform of the containing box, so the box goes on following its group.
    // Null is left for a box without a parent, or with one that is not a bounding box.
    setParentTransform(parent && parent->toBoundingBox() ? parent->getTransformAnimator()
                                                         : nullptr);
}

void BoundingBox::applyParentTransform()
{
    if (!mParentTransform)
        return;
    // Folds one level of the parent chain into the box: the parent's relative matrix is used, not
    // its total one. With pivots at the origin, a box at x = 30 under a parent scaled by 2 ends at
    // x = 60 with twice its scale. The parent transform stays set.
    const QMatrix total =
        mTransformAnimator->getRelativeTransform() * mParentTransform->getRelativeTransform();
    // Decomposed about the box's present pivot, so the values fit that pivot and it need not move.
    const auto values =
        MatrixDecomposition::decomposePivoted(total, mTransformAnimator->getPivot());
    // Opacity is left out because a matrix says nothing about it.
    mTransformAnimator->startTransformSkipOpacity();
    mTransformAnimator->setValues(values);
    mTransformAnimator->prp_finishTransform();
}

void BoundingBox::requestGlobalPivotUpdateIfSelected()
{
    // An unselected box has no part in the selection's pivot, so neither the signal nor the notice
    // is sent.
    if (!isSelected())
        return;
    emit globalPivotInfluenced();
    notifySelectionOwner(SelectionNotice::pivotInfluenced);
}

void BoundingBox::requestGlobalFillStrokeUpdateIfSelected()
{
    if (!isSelected())
        return;
    emit fillStrokeSettingsChanged();
    // Sent after the signal, in the same order as for the pivot, so listeners of the box hear of
    // it before the selection's owner.
    notifySelectionOwner(SelectionNotice::paintSettingsChanged);
}

void BoundingBox::copyTransformationTo(BoundingBox* const box) const
{
    // The source is the whole animator, not a matrix of the current frame. This box is left as it
    // was; the other one is changed.
    PropertyClipboard(mTransformAnimator.get()).paste(box->mTransformAnimator.get());
}
