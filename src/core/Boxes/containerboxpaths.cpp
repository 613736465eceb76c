// A container's path effects, which reach the paths of every shape below it.
#include "PathEffects/patheffectcollection.h"
#include "containerbox.h"
#include "internallinkboxbase.h"
#include "pathbox.h"

#include <QScopeGuard>
#include <QVector>

void ContainerBox::iniPathEffects()
{
    const std::pair<PathEffectRole, PathOutdatedSetter> lists[] = {
        {PathEffectRole::base, &PathBox::setPathsOutdated},
        {PathEffectRole::fill, &PathBox::setFillPathOutdated},
        {PathEffectRole::outlineBase, &PathBox::setOutlinePathOutdated},
        {PathEffectRole::outline, &PathBox::setOutlinePathOutdated},
    };
    for (const auto& list : lists) {
        const PathOutdatedSetter setter = list.second;
        connect(getEffects(list.first), &Property::prp_currentFrameChanged, this,
                [this, setter](const UpdateReason reason) { updateAllChildPaths(reason, setter); });
    }
}

void ContainerBox::updateAllChildPaths(const UpdateReason reason, const PathOutdatedSetter setter)
{
    // group links a file made target each other, or themselves, would echo this for ever
    static QVector<const ContainerBox*> sUpdating;
    if (sUpdating.contains(this))
        return;
    sUpdating.append(this);
    const auto done = qScopeGuard([]() { sUpdating.removeLast(); });
    for (BoundingBox* const box : getContainedBoxes()) {
        if (const auto pathBox = box->toPathBox())
            (pathBox->*setter)(reason);
        else if (const auto container = box->toContainerBox())
            container->updateAllChildPaths(reason, setter);
        else if (box->toInternalLinkBox()) {
            // the link shows its final target's paths; that target is told by its own group
            BoundingBox* const target = gFinalLinkTarget(box);
            if (target && target->toPathBox())
                box->planUpdate(reason);
        }
    }
    emit childPathsUpdated(reason, setter);
}
