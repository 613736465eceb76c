/*
 * Plays a sequence of source frames as a box on the timeline. The source, the stretch and the
 * frame remapping together decide two things: how long the duration rectangle's animation range
 * is, kept by updateAnimationRange, and which source frame a scene frame shows, answered by
 * getAnimationFrameForRelFrame for renders, SVG export and paint copies alike. A render takes a
 * frame at once if the source has it, or waits for its load. A subclass sets the source and then
 * calls animationDataChanged, which sizes the range and marks the box's frames as changed.
 */
#include "animationbox.h"

#include "Animators/frameremapping.h"
#include "Animators/key.h"
#include "FileCacheHandlers/animationframehandler.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/ktask.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Timeline/fixedlenanimationrect.h"
#include "animationboxrenderdata.h"
#include "containerbox.h"
#include "dialogsinterface.h"
#include "simplemath.h"
#include "svgexporter.h"
#include "typemenu.h"

#include <QDomElement>

AnimationBox::AnimationBox(const QString& name, const kBoxType type)
    : BoundingBox(name, type), mDurationRect(SelfRef::sCreate<FixedLenAnimationRect>(*this, false)),
      mFrameRemapping(SelfRef::sCreate<IntFrameRemapping>())
{
    connect(this, &kBoxOrSound::parentChanged, this, &AnimationBox::updateAnimationRange);
    setDurationRectangle(mDurationRect, true);
    ca_prependChild(getRasterEffectCollection(), mFrameRemapping);
    // Switched off before enabledChanged is connected below, so updateAnimationRange does not run
    // from here.
    mFrameRemapping->disableAction();
    connect(mFrameRemapping.get(), &FrameRemappingBase::enabledChanged, this,
            &AnimationBox::updateAnimationRange);
}

AnimationBox::~AnimationBox() = default;

void AnimationBox::setAnimationFramesHandler(const QSharedPointer<AnimationFrameHandler>& source)
{
    mSource = source;
}

int AnimationBox::sourceFrameCount() const
{
    return mSource ? mSource->getFrameCount() : 0;
}

void AnimationBox::animationDataChanged()
{
    updateAnimationRange();
    // With remapping on, the range above keeps its length, so the new frame count goes to the
    // remapping instead, as at least 1 even for an empty or missing source.
    if (mFrameRemapping->enabled())
        mFrameRemapping->setFrameCount(qMax(1, sourceFrameCount()));
    prp_afterWholeInfluenceRangeChanged();
}

void AnimationBox::updateAnimationRange()
{
    if (mFrameRemapping->enabled()) {
        // the remapping plays the source: the visibility range keeps its length
        const int visible = mDurationRect->getFrameDuration();
        // The visible length is read before this call and put back after it, since clearing the
        // animation's length could change it.
        mDurationRect->setAnimationFrameDuration(0);
        mDurationRect->setFramesDuration(visible);
        return;
    }
    const int count = sourceFrameCount();
    // a source missing or not there yet leaves the ranges a project or an earlier source gave
    if (count == 0 && mDurationRect->animationEndSet())
        return;
    // A source with frames plays at least one: a stretch that rounds its length to none shows
    // a frame, as a stretch near 0 shows the last, instead of hiding the box.
    const qreal length = qMin(std::abs(mStretch) * count, qreal(iValueRange::EMAX));
    // Thirty frames at stretch -2 give 60 frames, and at 0.01 give 0.3 and so the least of 1; the
    // sign only turns the direction. The length is capped as a real number first, as a huge
    // product would not fit an int.
    const int least = count > 0 ? 1 : 0;
    mDurationRect->setAnimationFrameDuration(qMax(least, Key::sRoundHalfUp(length)));
}

void AnimationBox::setStretch(const qreal stretch)
{
    mStretch = stretch;
    prp_afterWholeInfluenceRangeChanged();
    // without a source the range waits for one: a box being read keeps the range it stored
    if (mSource)
        updateAnimationRange();
}

void AnimationBox::setStretchAction(const qreal stretch)
{
    stretchAction(mStretch, stretch, [this](const qreal value) { setStretch(value); });
}

int AnimationBox::klVersionNeeded() const
{
    // A file must be new enough for both the base record and the stretch, so the higher demand
    // wins.
    return qMax(BoundingBox::klVersionNeeded(), sStretchVersionNeeded(mStretch));
}

void AnimationBox::writeBoundingBox(kWriteStream& dst) const
{
    // The stretch follows the base record, and readBoundingBox has to take them in the same order.
    BoundingBox::writeBoundingBox(dst);
    sWriteStretch(dst, mStretch);
}

void AnimationBox::readBoundingBox(kReadStream& src)
{
    BoundingBox::readBoundingBox(src);
    // before the source comes, which sizes the range for it
    setStretch(sReadStretch(src));
}

QDomElement AnimationBox::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    QDomElement ele = BoundingBox::prp_writePropertyXKL_impl(exp);
    sWriteStretchXKL(ele, mStretch);
    return ele;
}

void AnimationBox::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    BoundingBox::prp_readPropertyXKL_impl(ele, imp);
    setStretch(sReadStretchXKL(ele));
}

void AnimationBox::readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                                     const QString& path,
                                     const RuntimeIdToWriteId& objectListIdConv)
{
    BoundingBox::readBoxOrSoundXKL(boxReadHandler, fileLoader, path, objectListIdConv);
    // The source sizes the ranges read, as in a binary record, which holds them before the
    // source: a visible end at the source's end follows it.
    if (mSource)
        updateAnimationRange();
}

// Take stretch 2, 30 source frames and a range starting at 10: frame 30 has played (30 - 10) / 2 =
// 10 and shows 10, or with stretch -2 shows 29 - 10 = 19. Before the range frame 0 shows, or 29
// when playing backwards; the last line clamps both ends.
int AnimationBox::getAnimationFrameForRelFrame(const qreal relFrame) const
{
    const int last = sourceFrameCount() - 1;
    int frame;
    if (mFrameRemapping->enabled()) {
        frame = mFrameRemapping->frame(relFrame);
    } else if (isZero6Dec(mStretch)) {
        // Answered before the division below, which a stretch of 0 would break.
        return qMax(0, last);
    } else {
        const qreal played = (relFrame - mDurationRect->getMinAnimRelFrame()) / std::abs(mStretch);
        // past the source's ends only the end counts: a stretch as small as a file may hold
        // puts far frames past int
        const int rounded = Key::sRoundHalfUp(qBound(qreal(-1), played, qreal(last + 1)));
        frame = mStretch < 0 ? last - rounded : rounded;
    }
    return frame < 0 ? 0 : qMin(frame, last);
}

// Each frame inside the animation range answers only itself. Outside it the source stands still on
// an end frame, so the answer reaches from there to the end of the visible range, cut to what the
// base class allows: with the animation on 0 to 59 and the box visible to 100, frame 70 gives at
// most 60 to 100. Frames where the box is not shown and remapped boxes are left to the base class.
iValueRange AnimationBox::prp_getIdenticalRelRange(const int relFrame) const
{
    if (!isVisibleAndInDurationRect(relFrame) || mFrameRemapping->enabled())
        return BoundingBox::prp_getIdenticalRelRange(relFrame);
    const int minA = mDurationRect->getMinAnimRelFrame();
    const int maxA = mDurationRect->getMaxAnimRelFrame();
    const int first = mDurationRect->getMinRelFrame();
    const int last = mDurationRect->getMaxRelFrame();
    if (relFrame >= minA && relFrame <= maxA)
        return {relFrame, relFrame};
    const iValueRange base = BoundingBox::prp_getIdenticalRelRange(relFrame);
    if (relFrame > maxA) {
        if (maxA + 1 > last || base.max < base.min)
            return iValueRange::INVALID;
        return {qMax(maxA + 1, base.min), qMin(last, base.max)};
    }
    if (base.max < base.min || minA - 1 < first)
        return iValueRange::INVALID;
    return {qMax(base.min, first), qMin(base.max, minA - 1)};
}

void AnimationBox::anim_setAbsFrame(const int absFrame)
{
    BoundingBox::anim_setAbsFrame(absFrame);
    if (mSource)
        planUpdate(UpdateReason::frameChange);
}

std::shared_ptr<BoxRenderData> AnimationBox::createRenderData()
{
    return BoxRenderData::sCreate<AnimationBoxRenderData>(renderDataSpare(), mSource.get(), this);
}

void AnimationBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                                   BoxRenderData* const data, Canvas* const scene)
{
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    if (!mSource)
        return;
    // Needs data made by createRenderData above; a subclass that overrides it must still return an
    // AnimationBoxRenderData.
    const auto animationData = static_cast<AnimationBoxRenderData*>(data);
    const int frame = getAnimationFrameForRelFrame(relFrame);
    animationData->fAnimationFrame = frame;
    // A returned task means the frame is still to be loaded: the data then waits for it and takes
    // its picture in loadImageFromHandler. Otherwise the frame is at hand and is set here.
    if (const auto loader = mSource->scheduleFrameLoad(frame))
        loader->addDependent(data);
    else
        animationData->setContainer(mSource->getFrameAtFrame(frame));
}

void AnimationBox::reload()
{
    if (mSource)
        mSource->reload();
}

void AnimationBox::enableFrameRemappingAction()
{
    // A missing source counts as one frame, which leaves 0 as both first and last.
    const int count = mSource ? mSource->getFrameCount() : 1;
    mFrameRemapping->enableAction(0, count - 1, mDurationRect->getMinAnimRelFrame());
}

void AnimationBox::disableFrameRemappingAction()
{
    mFrameRemapping->disableAction();
}

void AnimationBox::setupCanvasMenu(TypeMenu<Property>* const menu)
{
    // Boxes sharing a menu add these actions once; the list actions then run over all the boxes
    // they are given.
    if (menu->hasActionsForType<AnimationBox>())
        return;
    menu->addedActionsForType<AnimationBox>();
    menu->connectAction<AnimationBox>(this, menu->addAction("Reload"),
                                      [](AnimationBox* box) { box->reload(); });
    menu->addActionForOpenedOn<AnimationBox>(this, "Set Source File...",
                                             [](AnimationBox* box) { box->changeSourceFile(); });
    menu->addCheckableAction<AnimationBox>("Frame Remapping", mFrameRemapping->enabled(),
                                           [](AnimationBox* box, bool enable) {
                                               if (enable)
                                                   box->enableFrameRemappingAction();
                                               else
                                                   box->disableFrameRemappingAction();
                                           });
    QWidget* const parent = menu->getParentWidget();
    menu->connectListAction<AnimationBox>(
        this, menu->addAction("Stretch..."), [this, parent](const QList<AnimationBox*>& boxes) {
            // askStretch offers this box's stretch; its answer goes to each box, and declining
            // leaves them as they were.
            qreal stretch;
            if (!askStretch(parent, mStretch, boxes.count(), stretch))
                return;
            for (AnimationBox* const box : boxes)
                box->setStretchAction(stretch);
        });
    menu->addSeparator();
    // one question for all, offered from the range of the box the menu was built for
    menu->connectListAction<AnimationBox>(
        this, menu->addAction("Create Paint Object..."), [this](const QList<AnimationBox*>& boxes) {
            int first = 0;
            int last = 0;
            int increment = 1;
            const auto dialogs = DialogsInterface::instance();
            if (dialogs && dialogs->execAnimationToPaint(this, first, last, increment))
                sCreatePaintObjects(boxes, first, last, increment);
        });
    BoundingBox::setupCanvasMenu(menu);
}

void AnimationBox::saveSVG(SvgExporter& exp, DomEleTask* const eleTask) const
{
    if (!mSource)
        return;
    QDomElement& element = eleTask->initialize("use");
    const iValueRange exportRange = prp_absRangeToRelRange(exp.absRange());
    const iValueRange visibleRange = prp_absRangeToRelRange(eleTask->range());
    // The export may call shown after this method has returned, so it holds a guarded pointer and
    // answers frame 0 once the box or its source is gone.
    const QPointer<const AnimationBox> self = this;
    const auto shown = [self](const int relFrame) {
        if (!self || !self->mSource)
            return 0;
        return self->getAnimationFrameForRelFrame(relFrame);
    };
    // A returned task still has work to do for the element, so the element's task must wait for
    // it.
    if (const auto wait = mSource->saveAnimationSVG(exp, element, exportRange, visibleRange, shown))
        wait->addDependent(eleTask);
}
