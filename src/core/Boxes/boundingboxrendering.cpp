/*
 * Decides when a box needs a new render, queues it and takes in the result. Changes go to
 * planUpdate, which marks the box and its ancestors; queTasks later turns the mark into a render
 * of the current frame, unless one is queued or the shown one still holds. Queued data waits in
 * mRenderDataHandler until renderDataFinished takes it out and, if it suits better than the shown
 * render, gives it to mRenderContainer for drawing. mStateId rises with user changes and tells
 * renders of an earlier state from current ones.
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

// Planning a box's updates and rendering it: its render data, the bounds and effects it
// renders with, and what is drawn of the finished render.

void BoundingBox::planUpdate(const UpdateReason reason)
{
    // a user change covers everything
    if (mUpdatePlanned && mPlannedReason == UpdateReason::userChange)
        return;
    // A box that cannot be seen at this frame plans nothing, and does not plan its ancestors
    // either.
    if (!isVisibleAndInVisibleDurationRect())
        return;
    if (const auto parent = getParent() ? getParent()->toBoundingBox() : nullptr) {
        // the scene's walk reaches the box only through planned ancestors
        parent->planUpdate(reason);
    } else if (!toCanvas()) {
        // Without a parent box, only a canvas can be the root of the walk; another box here
        // belongs to no scene tree that would reach it.
        return;
    }
    if (reason == UpdateReason::userChange) {
        // The new id lets renderDataFinished recognise renders begun before the change. Clearing
        // the handler matters as well: a render of the old state left there would make
        // hasCurrentRenderData answer true and stop the new one. A frame change does neither,
        // since what was rendered for other frames still holds.
        mStateId++;
        mRenderDataHandler.clear();
    }
    // The shown data stays in the container; it merely stops counting as current in
    // hasCurrentRenderData and getCurrentRenderData.
    mRenderContainer.setExpired(true);
    if (mUpdatePlanned) {
        // The reason that ranks higher in the enum is kept, so a weaker one arriving later cannot
        // lower what is planned.
        mPlannedReason = qMax(mPlannedReason, reason);
    } else {
        mUpdatePlanned = true;
        mPlannedReason = reason;
    }
}

void BoundingBox::updateAllBoxes(const UpdateReason reason)
{
    planUpdate(reason);
}

void BoundingBox::afterTotalTransformChanged(const UpdateReason reason)
{
    // Done before planning so that the image already shown follows the new transform while its
    // replacement is still to be rendered.
    updateDrawRenderContainerTransform();
    planUpdate(reason);
    requestGlobalPivotUpdateIfSelected();
}

void BoundingBox::anim_setAbsFrame(const int frame)
{
    // Has to be read before the base class steps the frame, after which the old value is gone.
    const int oldRelFrame = anim_getCurrentRelFrame();
    kBoxOrSound::anim_setAbsFrame(frame);
    const int newRelFrame = anim_getCurrentRelFrame();
    // asked at the new frame, whose key neighbours the step has just looked up
    if (prp_differencesBetweenRelFrames(newRelFrame, oldRelFrame))
        planUpdate(UpdateReason::frameChange);
}

void BoundingBox::prp_afterChangedAbsRange(const iValueRange& range, const bool clip)
{
    kBoxOrSound::prp_afterChangedAbsRange(range, clip);
    // With clip the changed range is cut down to the box's own influence range. A change over 0 to
    // 50 on a box that influences 20 to 40 becomes 20 to 40, so at frame 10 nothing is planned;
    // without clip it would be.
    const iValueRange changed = clip ? range * prp_absInfluenceRange() : range;
    const int frame = anim_getCurrentAbsFrame();
    if (changed.min <= frame && frame <= changed.max)
        planUpdate(UpdateReason::userChange);
}

void BoundingBox::queTasks()
{
    if (!mUpdatePlanned)
        return;
    // Cleared before the render is set up, not after. A dependency that fails during the set-up
    // plans the box again through renderDataCanceled, and clearing the mark later would wipe out
    // that new plan.
    mUpdatePlanned = false;
    if (!shouldScheduleUpdate())
        return;
    const qreal relFrame = anim_getCurrentRelFrame();
    if (hasCurrentRenderData(relFrame))
        return;
    queRender(relFrame, getInheritedTransformAtFrame(relFrame));
}

std::shared_ptr<BoxRenderData> BoundingBox::createRenderData(const qreal relFrame)
{
    const auto data = createRenderData();
    if (data)
        data->fRelFrame = relFrame;
    return data;
}

BoxRenderData* BoundingBox::updateCurrentRenderData(const qreal relFrame)
{
    const auto data = createRenderData(relFrame);
    if (!data)
        return nullptr;
    // The handler is given no frame of its own, so fRelFrame must already be set, which
    // createRenderData(relFrame) has done.
    mRenderDataHandler.addItemAtRelFrame(data);
    return data.get();
}

std::shared_ptr<BoxRenderData> BoundingBox::queRender(const qreal relFrame,
                                                      const QMatrix& parentTransform)
{
    BoxRenderData* const created = updateCurrentRenderData(relFrame);
    if (!created)
        return nullptr;
    // held here: a dependency that fails during the set-up cancels the data,
    // which takes it out of the map, its only other owner
    const auto data = created->ref<BoxRenderData>();
    // The data is in the handler before the set-up starts. That order lets renderDataCanceled find
    // it there and plan a new update if the set-up cancels it.
    setupRenderData(relFrame, parentTransform, data.get(), getParentScene());
    // queued again at the next pass, as the cancel planned
    if (data->isCanceled())
        return nullptr;
    data->queTask();
    return data;
}

// Renders a frame for a caller that keeps the result itself. The data does not enter
// mRenderDataHandler, so it does not count as the box's current render, and cancelling it plans no
// update.
std::shared_ptr<BoxRenderData> BoundingBox::queExternalRender(const qreal relFrame,
                                                              const bool forceRasterize)
{
    const auto data = createRenderData(relFrame);
    if (!data)
        return nullptr;
    data->fForceRasterize = forceRasterize;
    data->fReportToBox = false;
    setupRenderData(relFrame, getInheritedTransformAtFrame(relFrame), data.get(), getParentScene());
    data->queTask();
    return data;
}

// The effects come second because setupRasterEffects reads fOpacity, which the first step fills
// in.
void BoundingBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                                  BoxRenderData* const data, Canvas* const scene)
{
    setupWithoutRasterEffects(relFrame, parentTransform, data, scene);
    setupRasterEffects(relFrame, data, scene);
}

void BoundingBox::setupWithoutRasterEffects(const qreal relFrame, const QMatrix& parentTransform,
                                            BoxRenderData* const data, Canvas* const scene)
{
    if (!scene)
        return;
    // Stamps the data with the state it is built from, for the comparison in renderDataFinished.
    data->fBoxStateId = mStateId;
    data->fRelFrame = relFrame;
    data->fRelTransform = getRelativeTransformAtFrame(relFrame);
    data->fParentTransform = parentTransform;
    // In Qt the left matrix applies first, so a point passes through the box's transform and then
    // the parent's. With a relative scale of 2 and a parent shift of 10, x = 3 becomes 6 and then
    // 16; the other order would give 26.
    data->fTotalTransform = data->fRelTransform * parentTransform;
    data->fResolution = scene->getResolution();
    data->fResolutionScale = QMatrix().scale(data->fResolution, data->fResolution);
    data->fOpacity = getOpacity(relFrame);
    data->fBaseMargin = QMargins(2, 2, 2, 2);
    data->fBlendMode = getBlendMode();
    // Scaled to the render's resolution, then rounded outwards to whole pixels so that no part of
    // an edge pixel is lost.
    data->fMaxBoundsRect = data->fResolutionScale.mapRect(maxBoundsInScene(scene)).toAlignedRect();
}

// a render may reach half a scene beyond each edge of the scene, and as far
// again as the effects of the containers around it need
QRectF BoundingBox::maxBoundsInScene(Canvas* const scene) const
{
    if (const auto parent = getParentGroup()) {
        const QRect bounds = parent->currentGlobalBounds();
        // QRect's right() is left + width - 1, so the 1 is added back: bounds from 0 with a width
        // of 100 have a right of 99, and 99 - 0 + 1 is 100.
        return QRectF(bounds.left(), bounds.top(), bounds.right() - bounds.left() + 1,
                      bounds.bottom() - bounds.top() + 1);
    }
    const int width = scene->getCanvasWidth();
    const int height = scene->getCanvasHeight();
    // For a scene of 1920 by 1080 this spans x from -960 to 2880 and y from -540 to 1620.
    return QRectF(-(width / 2), -(height / 2), 2 * width, 2 * height);
}

void BoundingBox::setupRasterEffects(const qreal relFrame, BoxRenderData* const data,
                                     Canvas* const scene)
{
    // a nearly transparent box is not worth its effects
    if (!scene || data->fOpacity <= 0.001 || !scene->getRasterEffectsVisible())
        return;
    mRasterEffectCollection->addEffects(relFrame, data, 1);
}

void BoundingBox::renderDataFinished(BoxRenderData* const data)
{
    const bool current = data->fBoxStateId == mStateId;
    // An outdated render must leave the handler alone: the user change has already emptied it, and
    // the entry at this frame may now be the render that replaces this one.
    if (current)
        mRenderDataHandler.removeItemAtRelFrame(data->fRelFrame);
    const qreal relFrame = anim_getCurrentRelFrame();
    if (const auto shown = mRenderContainer.getSrcRenderData()) {
        // At frame 20 with frame 14 shown, a finished frame 18 wins, 2 frames away against 6. A
        // finished frame 26 ties at 6 and is dropped, unless it comes from a newer state.
        const qreal newDist = qAbs(relFrame - data->fRelFrame);
        const qreal oldDist = qAbs(relFrame - shown->fRelFrame);
        // a newer state or a strictly nearer frame wins; on a tie the shown one stays
        if (!(oldDist > newDist || shown->fBoxStateId < data->fBoxStateId))
            return;
    }
    auto replaced = mRenderContainer.setSrcRenderData(data);
    // the next render is built in its memory when nothing else holds it
    mRenderDataSpare.keep(replaced);
    // A render of another frame or an older state may be shown for now, but stays expired so that
    // it is not taken for the current one.
    const bool expired = !isZero4Dec(data->fRelFrame - relFrame) || !current;
    mRenderContainer.setExpired(expired);
    // an out-of-date image follows the box's current place
    if (expired)
        updateDrawRenderContainerTransform();
}

void BoundingBox::renderDataCanceled(BoxRenderData* const data)
{
    // Data that is not stored, such as an external render or one dropped by a user change, needs
    // no replacement.
    if (!mRenderDataHandler.removeItemIfStored(data))
        return;
    // Planned as a frame change because the box itself is unaltered, so its state id and the other
    // queued renders are kept. Other frames are left until they are shown.
    if (isZero4Dec(data->fRelFrame - anim_getCurrentRelFrame()))
        planUpdate(UpdateReason::frameChange);
}

void BoundingBox::updateCurrentPreviewDataFromRenderData(BoxRenderData* const data)
{
    setRelBoundingRect(data->fRelBoundingRect);
}

void BoundingBox::setRelBoundingRect(const QRectF& rect)
{
    // The rectangle and the path must change together: hit tests and alignment read the one,
    // outlines the other.
    mRelRect = rect;
    mBoundingPath.reset();
    mBoundingPath.addRect(toSkRect(rect));
    if (mCenterPivotPlanned) {
        // Centring a pivot needs the real bounds, so a request made earlier waits for this point
        // and is carried out once.
        mCenterPivotPlanned = false;
        centerPivotPosition();
    }
}

bool BoundingBox::hasCurrentRenderData(const qreal relFrame) const
{
    // A queued render counts even while the shown one is expired, which keeps the same frame from
    // being queued twice.
    if (mRenderDataHandler.getItemAtRelFrame(relFrame))
        return true;
    if (mRenderContainer.isExpired())
        return false;
    // A render of another frame still serves if nothing differs between the two frames, as in a
    // still stretch of an animation.
    if (const auto shown = mRenderContainer.getSrcRenderData())
        return !diffsIncludingInherited(shown->fRelFrame, relFrame);
    return false;
}

std::shared_ptr<BoxRenderData> BoundingBox::getCurrentRenderData(const qreal relFrame) const
{
    if (const auto queued = mRenderDataHandler.getItemAtRelFrame(relFrame))
        return queued->ref<BoxRenderData>();
    if (mRenderContainer.isExpired())
        return nullptr;
    const auto shown = mRenderContainer.getSrcRenderData();
    if (!shown)
        return nullptr;
    // The shown render of this very frame and state serves as it is: finished
    // renders are never written again, so a copy would only cost an allocation.
    if (isZero4Dec(shown->fRelFrame - relFrame) && shown->fBoxStateId == mStateId)
        return shown->ref<BoxRenderData>();
    if (diffsIncludingInherited(shown->fRelFrame, relFrame))
        return nullptr;
    // Copied because the frame number has to change, while the shown data must keep the frame it
    // was rendered for.
    const auto copy = shown->makeCopy();
    if (copy)
        copy->fRelFrame = relFrame;
    return copy;
}

bool BoundingBox::diffsIncludingInherited(const int relFrame1, const int relFrame2) const
{
    const bool diffs = prp_differencesBetweenRelFrames(relFrame1, relFrame2);
    const auto parent = getParentGroup();
    if (diffs || !parent)
        return diffs;
    // The frames go through absolute time because box and parent may be offset differently. If the
    // box's frame 0 lies at absolute frame 10 and the parent's at 4, frame 5 of the box is 15,
    // which is 11 for the parent.
    const int parentFrame1 = parent->prp_absFrameToRelFrame(prp_relFrameToAbsFrame(relFrame1));
    const int parentFrame2 = parent->prp_absFrameToRelFrame(prp_relFrameToAbsFrame(relFrame2));
    // not the parent's own differences: those include the other children's
    return parent->diffsAffectingContainedBoxes(parentFrame1, parentFrame2);
}

bool BoundingBox::diffsIncludingInherited(const qreal relFrame1, const qreal relFrame2) const
{
    // Rounds outwards, so frames 3.4 and 5.2 are compared as 3 and 6. This may report a difference
    // just outside the two, which costs a render but does not leave a stale one in use.
    const int first = int(std::floor(qMin(relFrame1, relFrame2)));
    const int last = int(std::ceil(qMax(relFrame1, relFrame2)));
    return diffsIncludingInherited(first, last);
}

void BoundingBox::updateDrawRenderContainerTransform()
{
    // A count and not a flag, so several reasons can overlap; the image follows again when the
    // last is gone.
    if (mReasonsNotToApplyUglyTransform > 0)
        return;
    mRenderContainer.updatePaintTransformGivenNewTotalTransform(
        getTotalTransformAtFrame(anim_getCurrentRelFrame()));
}

void BoundingBox::drawPixmapSk(kCanvas* const canvas, const kFilterQuality quality) const
{
    if (isZero4Dec(getOpacity(anim_getCurrentRelFrame())) || !mDrawnInScene)
        return;
    mRenderContainer.drawSk(canvas, quality);
}

void BoundingBox::drawPixmapSk(kCanvas* const canvas, const kFilterQuality quality, int& drawId,
                               QList<DelayedDrawFunc>& delayed) const
{
    Q_UNUSED(drawId)
    Q_UNUSED(delayed)
    canvas->save();
    // Set up between save and restore so that its canvas state does not carry over to the boxes
    // drawn next.
    if (blendEffectsEnabled())
        mBlendEffectCollection->drawBlendSetup(canvas);
    drawPixmapSk(canvas, quality);
    canvas->restore();
}

void BoundingBox::detachedBlendUISetup(int& drawId, QList<DelayedPlacementFunc>& delayed) const
{
    if (blendEffectsEnabled())
        mBlendEffectCollection->detachedBlendUISetup(drawId, delayed);
}

void BoundingBox::getMotionBlurProperties(QList<Property*>& list) const
{
    // These are the transform's geometric parts. Opacity is not in the list, so a change of
    // opacity alone does not narrow the range in getMotionBlurIdenticalRange.
    const auto transform = mTransformAnimator.get();
    list << transform->getScaleAnimator();
    list << transform->getPosAnimator();
    list << transform->getPivotAnimator();
    list << transform->getRotAnimator();
    list << transform->getShearAnimator();
}

iValueRange BoundingBox::getMotionBlurIdenticalRange(const qreal relFrame, const bool inheritedToo)
{
    // Starts from all frames and is narrowed by each intersection below. A hidden box looks the
    // same at each frame, so it keeps the full range.
    iValueRange range = iValueRange::EMINMAX;
    if (!isVisible())
        return range;
    const auto rect = getDurationRectangle();
    if (isFrameFInDurationRect(relFrame)) {
        QList<Property*> props;
        getMotionBlurProperties(props);
        for (const auto prop : props) {
            if (!range.isValid() || range.isUnary())
                break;
            range = range * prop->prp_getIdenticalRelRange(int(relFrame));
        }
        if (rect)
            range = range * rect->getRelFrameRange();
    } else if (relFrame > rect->getMaxRelFrame()) {
        // Outside its duration the box is absent, so the frames on that side are alike. For a
        // duration of 10 to 50, frame 60 gives 51 onwards and frame 4 gives everything up to 9.
        return {rect->getMaxRelFrame() + 1, iValueRange::EMAX};
    } else {
        return {iValueRange::EMIN, rect->getMinRelFrame() - 1};
    }
    const auto parent = getParent() ? getParent()->toBoundingBox() : nullptr;
    // A range that is empty or one frame long cannot usefully shrink, which saves the walk up the
    // ancestors.
    if (!inheritedToo || !parent || !range.isValid() || range.isUnary())
        return range;
    const qreal parentFrame = parent->prp_absFrameToRelFrameF(prp_relFrameToAbsFrameF(relFrame));
    // the parent answers in its own relative frames
    const auto parentRange = parent->getMotionBlurIdenticalRange(parentFrame, true);
    // Converted before intersecting. If the parent's frame 0 is at absolute 4 and the box's at 10,
    // a parent range of 6 to 20 is 10 to 24 in absolute frames and 0 to 14 here.
    const auto inOwnFrames = prp_absRangeToRelRange(parent->prp_relRangeToAbsRange(parentRange));
    return range * inOwnFrames;
}
