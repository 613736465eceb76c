/*
 * Keeps a link's contents in step with the group it points to, and draws, compares and measures
 * the link through that group. A change of the target property signals setLinkTarget, which
 * empties the link, connects it to the target's signals and fills it through insertInnerLinkFor.
 * The indices of both lists have to match, since the target's remove and move signals carry
 * nothing but indices. Questions about drawing and frames reach the target through a TargetWalk,
 * which may give null, so each of those methods has an answer for that case.
 */
#include "internallinkgroupbox.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "BlendEffects/blendeffectboxshadow.h"
#include "Sound/ksound.h"
#include "internallinkbox.h"

qsptr<BoundingBox> ContainerBox::createLink(const bool innerLink)
{
    return gCreatePlacedLink<InternalLinkGroupBox>(this, innerLink);
}

InternalLinkGroupBox::InternalLinkGroupBox(ContainerBox* const target, const bool innerLink)
    : InternalLinkBoxBase<ContainerBox>(innerLink, "Link 0", kBoxType::internalLinkGroup),
      mBoxTarget(SelfRef::sCreate<BoxTargetProperty>("link target"))
{
    // The target must have contents to mirror and must not lead back to this link, or filling the
    // mirror would never end.
    mBoxTarget->setValidator(
        [this](BoundingBox* box) { return box->toContainerBox() && !gLinkLeadsTo(box, this); });
    mBoxTarget->setReadAfterOtherTargets();
    ca_prependChild(getBoxTransformAnimator(), mBoxTarget);
    connect(mBoxTarget.get(), &BoxTargetProperty::targetSet, this,
            [this](BoundingBox* box) { setLinkTarget(box ? box->toContainerBox() : nullptr); });
    // Set last, once the connection above exists: targetSet is what calls setLinkTarget and so
    // fills the new link.
    mBoxTarget->setTarget(target);
}

void InternalLinkGroupBox::setLinkTarget(ContainerBox* const target)
{
    // a target the property holds is shown, even one a file closed a loop with
    if (target && target != mBoxTarget->getTarget() && !mBoxTarget->acceptsTarget(target))
        return;
    // The old mirror goes first, so the fill below starts at index 0 of an empty list.
    removeAllContained();
    mBoxTarget->setTargetAction(target);
    ConnContext& conns = assignLinkTarget(target);
    if (target) {
        BoxTransformAnimator* const ownTransform = getBoxTransformAnimator();
        // A changed range is carried over by relative frames, so it lands at the link's own
        // timing. With the target shifted by 10 and the link by 30, a change at 15 to 20 is 5 to
        // 10 in relative frames and 35 to 40 for the link.
        conns << connect(target->getBoxTransformAnimator(), &Property::prp_absFrameRangeChanged,
                         this, [ownTransform, target](const iValueRange& range) {
                             ownTransform->prp_afterChangedRelRange(
                                 target->prp_absRangeToRelRange(range), true);
                         });
        if (target->isLayer())
            promoteToLayer();
        else
            demoteToGroup();
        conns << connect(target, &ContainerBox::switchedGroupLayer, this, [this](kBoxType type) {
            if (type == kBoxType::group)
                demoteToGroup();
            else if (type == kBoxType::layer)
                promoteToLayer();
        });
        conns << connect(target, &ContainerBox::insertedObject, this,
                         &InternalLinkGroupBox::insertInnerLinkFor);
        // The mirror can be shorter than the target's list, as insertInnerLinkFor adds nothing for
        // null or for an object of no kind it knows; an index past its end is ignored.
        conns << connect(target, &ContainerBox::removedObject, this, [this](int index) {
            if (index < getContained().count())
                removeContainedFromList(index);
        });
        conns << connect(target, &ContainerBox::movedObject, this, [this](int from, int to) {
            if (from < getContained().count())
                moveContainedInList(from, to);
        });
        // the mirrored boxes follow when the target's path effects change their paths
        conns << connect(target, &ContainerBox::childPathsUpdated, this,
                         &ContainerBox::updateAllChildPaths);
        const auto& contained = target->getContained();
        for (int i = 0; i < contained.count(); i++)
            insertInnerLinkFor(i, contained.at(i).get());
    }
    // Also reached with a null target, so that an emptied link is drawn anew.
    planUpdate(UpdateReason::userChange);
}

void InternalLinkGroupBox::insertInnerLinkFor(const int index, kBoxOrSound* const object)
{
    if (!object)
        return;
    if (const auto box = object->toBoundingBox()) {
        // an object that draws this link would mirror itself for ever: its
        // place stays, empty, so the indices keep matching the target's
        if (gLinkLeadsTo(box, this)) {
            reportLoop();
            insertContained(index, SelfRef::sCreate<InternalLinkBox>(nullptr, true));
            return;
        }
        // For a group this makes another InternalLinkGroupBox, whose constructor sets its target
        // and mirrors the next level, so a whole tree is built from here.
        insertContained(index, box->createLink(true));
    } else if (const auto sound = object->tokSound()) {
        insertContained(index, sound->createLink());
    } else if (const auto shadow = object->toBlendEffectBoxShadow()) {
        insertContained(index, shadow->createLink());
    }
}

void InternalLinkGroupBox::SWT_setupAbstraction(SWT_Abstraction* const abstraction,
                                                const UpdateFuncs& updateFuncs, const int widgetId)
{
    // the inner links are no rows of their own
    BoxWithPathEffects::SWT_setupAbstraction(abstraction, updateFuncs, widgetId);
}

bool InternalLinkGroupBox::SWT_dropSupport(const QMimeData* const data)
{
    return BoxWithPathEffects::SWT_dropSupport(data);
}

bool InternalLinkGroupBox::SWT_drop(const QMimeData* const data)
{
    return BoxWithPathEffects::SWT_drop(data);
}

bool InternalLinkGroupBox::SWT_dropIntoSupport(const int index, const QMimeData* const data)
{
    // The contents follow the target alone; an object dropped among them would push the indices
    // out of step.
    Q_UNUSED(index)
    Q_UNUSED(data)
    return false;
}

bool InternalLinkGroupBox::SWT_dropInto(const int index, const QMimeData* const data)
{
    Q_UNUSED(index)
    Q_UNUSED(data)
    return false;
}

void InternalLinkGroupBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                                           BoxRenderData* const data, Canvas* const scene)
{
    {
        // Naming BoundingBox skips the target's own override, since the contents come from the
        // inner links. The link's pass runs second on the same data, so what it writes replaces
        // the target's values.
        const TargetWalk walk(this, wRender);
        if (const auto target = walk.target())
            target->BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    }
    ContainerBox::setupRenderData(relFrame, parentTransform, data, scene);
}

quint8 InternalLinkGroupBox::localRolesDifferingBetweenFrames(const int relFrame1,
                                                              const int relFrame2,
                                                              const quint8 roles) const
{
    const quint8 own = ContainerBox::localRolesDifferingBetweenFrames(relFrame1, relFrame2, roles);
    // The target is asked just for the roles not yet known to differ: with roles 0111 and own
    // 0001, rest is 0110. The cast is needed because ~ widens to int.
    const quint8 rest = roles & quint8(~own);
    if (!rest)
        return own;
    const TargetWalk walk(this, wPathDifference);
    const auto target = walk.target();
    if (!target)
        return own;
    return own | target->localRolesDifferingBetweenFrames(relFrame1, relFrame2, rest);
}

bool InternalLinkGroupBox::isFlipBook() const
{
    const TargetWalk walk(this, wFlipBook);
    const auto target = walk.target();
    return target && target->isFlipBook();
}

std::pair<int, int> InternalLinkGroupBox::getContainedMinMax() const
{
    const TargetWalk walk(this, wContained);
    const auto target = walk.target();
    if (!target)
        return ContainerBox::getContainedMinMax();
    // the same boxes as the target's, as long as the mirror is complete
    const auto shown = target->getContainedMinMax();
    // Limits the target's range to boxes that exist here. With 5 boxes, 1 to 3 stays as it is,
    // while 6 to 9 becomes 5 to 4, an empty range as its start is past its end.
    const int last = getContainedBoxesCount() - 1;
    return {qMin(shown.first, last + 1), qMin(shown.second, last)};
}
