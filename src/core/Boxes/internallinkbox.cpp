/*
 * Follows links between boxes and implements the link that shows a single box. The free functions
 * walk target chains with a set of visited boxes, so a loop ends the walk, and they match a link's
 * properties to its target's by name. InternalLinkBox takes its target through the mBoxTarget
 * property, whose targetSet signal leads to setLinkTarget, which renews the connections and the
 * sound link. At render time the target fills the data before the link does.
 */
#include "internallinkbox.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Private/Tasks/simpletask.h"
#include "Sound/ksoundlink.h"
#include "Sound/kvideosound.h"
#include "exceptions.h"
#include "internallinkgroupbox.h"
#include "namefixer.h"
#include "videobox.h"

#include <QSet>

#include <typeinfo>

// Searches depth first, the link target before the contents. If A links to group B and B holds A,
// the search from B for A finds it among the contents. The branches share walked, so a box reached
// twice is searched once.
static bool linkLeadsTo(BoundingBox* const from, const BoundingBox* const box,
                        QSet<const BoundingBox*>& walked)
{
    if (!from)
        return false;
    if (from == box)
        return true;
    if (walked.contains(from))
        return false;
    walked << from;
    if (linkLeadsTo(from->getLinkTarget(), box, walked))
        return true;
    if (const auto container = from->toContainerBox()) {
        for (const auto contained : container->getContainedBoxes()) {
            if (linkLeadsTo(contained, box, walked))
                return true;
        }
    }
    return false;
}

bool gLinkLeadsTo(BoundingBox* const from, const BoundingBox* const box)
{
    QSet<const BoundingBox*> walked;
    return linkLeadsTo(from, box, walked);
}

BoundingBox* gFinalLinkTarget(BoundingBox* box)
{
    QSet<const BoundingBox*> walked;
    while (box && box->isLink()) {
        // With A linking to B and B to A, the third step meets A again and the result is null.
        if (walked.contains(box))
            return nullptr;
        walked << box;
        box = box->getLinkTarget();
    }
    return box;
}

void gReportLinkLoop(const QString& linkName)
{
    static QStringList sPending;
    if (sPending.contains(linkName))
        return;
    sPending << linkName;
    // Only the first name schedules the message; names added before it runs join the same one.
    if (sPending.count() > 1)
        return;
    SimpleTask::sSchedule([]() {
        const QString names = sPending.join("\", \"");
        // Cleared before printing, so a loop reported from then on schedules a message of its own.
        sPending.clear();
        gPrintException("Links that show themselves through their targets are drawn without "
                        "them: \"" +
                        names + "\".");
    });
}

// the links that show a box of the project, whose properties copy that box's
static BoundingBox* sProjectLink(BoundingBox* const box)
{
    if (dynamic_cast<InternalLinkBox*>(box) || dynamic_cast<InternalLinkGroupBox*>(box))
        return box;
    return nullptr;
}

Property* gLinkCounterpart(const Property* const property)
{
    BoundingBox* const link = sProjectLink(property->firstBoxAbove());
    if (!link)
        return nullptr;
    Property* found = gFinalLinkTarget(link);
    if (!found)
        return nullptr;
    // names, not places: a link holds its target property among the box's own
    QStringList path;
    // Prepending puts the outermost name first, ready for the descent below. The link's own name
    // is left out, since its target has another.
    for (const Property* step = property; step != link; step = step->getParent())
        path.prepend(step->prp_getName());
    for (const QString& name : qAsConst(path)) {
        const auto complex = found->toComplexAnimator();
        if (!complex)
            return nullptr;
        Property* child = nullptr;
        for (const auto& candidate : complex->ca_getChildren()) {
            if (candidate->prp_getName() == name) {
                child = candidate.get();
                break;
            }
        }
        if (!child)
            return nullptr;
        found = child;
    }
    // A property of the same name but another class is no copy, so the exact types must match.
    return typeid(*found) == typeid(*property) ? found : nullptr;
}

bool gInLinkShowingNothing(const Property* const property)
{
    BoundingBox* const link = sProjectLink(property->firstBoxAbove());
    return link && !gFinalLinkTarget(link);
}

void gBuildWaitingExpressions(BoundingBox* const link)
{
    link->ca_execOnDescendants([](Property* const property) {
        if (const auto number = qobject_cast<QrealAnimator*>(property))
            number->buildWaitingExpression();
    });
}

bool gNamedAfterTarget(const QString& name)
{
    static const QString sWord = "Link";
    if (name == sWord)
        return true;
    QString base;
    qint64 number;
    if (!NameFixer::splitNumbered(name, &base, &number))
        return false;
    // "Star Link 0" splits into "Star Link" and 0 and matches; "Blink 3" does not, since a space
    // must precede the word.
    return base == sWord || base.endsWith(' ' + sWord);
}

qsptr<BoundingBox> BoundingBox::createLink(const bool innerLink)
{
    return gCreatePlacedLink<InternalLinkBox>(this, innerLink);
}

InternalLinkBox::InternalLinkBox(BoundingBox* const target, const bool innerLink)
    : InternalLinkBoxBase<BoundingBox>(innerLink, "Link", kBoxType::internalLink),
      mBoxTarget(SelfRef::sCreate<BoxTargetProperty>("link target"))
{
    // any box, as long as showing it here would not draw the link inside itself
    mBoxTarget->setValidator([this](BoundingBox* box) { return !gLinkLeadsTo(box, this); });
    mBoxTarget->setReadAfterOtherTargets();
    ca_prependChild(getBoxTransformAnimator(), mBoxTarget);
    connect(mBoxTarget.get(), &BoxTargetProperty::targetSet, this, &InternalLinkBox::setLinkTarget);
    // Comes last, so that the validator and the connection to setLinkTarget are in place for the
    // first target too.
    mBoxTarget->setTarget(target);
}

void InternalLinkBox::setLinkTarget(BoundingBox* const target)
{
    // a target the property holds is shown, even one a file closed a loop with
    if (target && target != mBoxTarget->getTarget() && !mBoxTarget->acceptsTarget(target))
        return;
    releaseSoundLink();
    ConnContext& conns = assignLinkTarget(target);
    mBoxTarget->setTargetAction(target);
    if (const auto video = qobject_cast<VideoBox*>(target)) {
        mSoundLink = video->getSound()->createLink().staticCast<kSoundLink>();
        mSoundLink->setPlacement(this);
        conns << connect(this, &kBoxOrSound::parentChanged, mSoundLink.get(),
                         &kBoxOrSound::setParentGroup);
        // The signal reports later moves only; this call puts the sound into the group the link is
        // in now.
        mSoundLink->setParentGroup(getParentGroup());
    }
    planUpdate(UpdateReason::userChange);
}

void InternalLinkBox::releaseSoundLink()
{
    if (!mSoundLink)
        return;
    // out of the scene first, which takes it out of the scene's mix
    const auto link = std::move(mSoundLink);
    // The member is empty before the group changes, so getSoundLink no longer gives out a sound
    // that is leaving; the local keeps it alive for the call.
    mSoundLink.reset();
    link->setParentGroup(nullptr);
}

InternalLinkBox::~InternalLinkBox()
{
    releaseSoundLink();
}

void InternalLinkBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                                      BoxRenderData* const data, Canvas* const scene)
{
    {
        // The walk covers the target's part only: its mark is cleared at the end of the block,
        // before the link's own setup.
        const TargetWalk walk(this, wRender);
        if (const auto target = walk.target())
            target->setupRenderData(relFrame, parentTransform, data, scene);
    }
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
}
