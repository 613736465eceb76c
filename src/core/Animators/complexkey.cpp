/*
 * Answers for a mirroring key by looking up, on each call, the keys that stand on its frame.
 * Comparing and selecting go through the direct children's keys, each of which handles its own
 * part, while the two selection tests walk down to the keys that are no mirrors. Nothing is kept
 * between calls, so the answers follow the descendants as they are now.
 */
#include "complexkey.h"

#include "complexanimator.h"

#include <algorithm>

ComplexKey::ComplexKey(int relFrame, ComplexAnimator* parentAnimator)
    : Key(relFrame, parentAnimator)
{
}

ComplexAnimator* ComplexKey::complexParent() const
{
    return getParentAnimator<ComplexAnimator>();
}

QList<Key*> ComplexKey::getChildKeys() const
{
    const auto parent = complexParent();
    return parent ? parent->ca_getChildKeysAt(getRelFrame()) : QList<Key*>();
}

bool ComplexKey::differsFromKey(Key* key) const
{
    // The cast is unchecked, so the caller must pass another ComplexKey. Child keys are paired by
    // their animator, not by position: with children A and B keyed here and only A keyed there,
    // the counts 2 and 1 already differ.
    const auto other = static_cast<ComplexKey*>(key);
    const auto mine = getChildKeys();
    const auto others = other->getChildKeys();
    if (mine.count() != others.count())
        return true;
    for (const auto child : mine) {
        const auto same = std::find_if(others.begin(), others.end(), [child](Key* k) {
            return k->getParentAnimator() == child->getParentAnimator();
        });
        if (same == others.end() || child->differsFromKey(*same))
            return true;
    }
    return false;
}

bool ComplexKey::isSelected() const
{
    // a key left without keys on its frame (until its animator makes its keys
    // again) is no selected one
    const auto parent = complexParent();
    if (!parent)
        return false;
    bool any = false;
    const bool all = parent->ca_forEachDescendantKeyAt(getRelFrame(), [&any](Key* key) {
        any = true;
        return key->isSelected();
    });
    return any && all;
}

bool ComplexKey::isDescendantSelected() const
{
    const auto parent = complexParent();
    if (!parent)
        return false;
    // The callback answers false on a selected key to stop the walk there, so a walk that ends
    // false has found one. A frame without keys walks through and gives false here.
    return !parent->ca_forEachDescendantKeyAt(getRelFrame(),
                                              [](Key* key) { return !key->isSelected(); });
}

void ComplexKey::addToSelection(QList<Animator*>& selectedAnimators)
{
    for (const auto child : getChildKeys())
        child->addToSelection(selectedAnimators);
}

void ComplexKey::removeFromSelection(QList<Animator*>& selectedAnimators)
{
    for (const auto child : getChildKeys())
        child->removeFromSelection(selectedAnimators);
}
