#include "complexkey.h"

#include "complexanimator.h"

ComplexKey::ComplexKey(int absFrame, ComplexAnimator* parentAnimator) : Key(parentAnimator)
{
    setAbsFrame(absFrame);
    mSavedRelFrame = mRelFrame;
}

bool ComplexKey::differsFromKey(Key* key) const
{
    const auto other = static_cast<ComplexKey*>(key);
    if (other->getChildKeysCount() != getChildKeysCount())
        return true;
    for (const auto child : mKeys) {
        if (!other->hasSameKey(child))
            return true;
    }
    return false;
}

bool ComplexKey::isSelected() const
{
    for (const auto child : mKeys) {
        if (!child->isSelected())
            return false;
    }
    return true;
}

void ComplexKey::addToSelection(QList<Animator*>& selectedAnimators)
{
    for (const auto child : mKeys)
        child->addToSelection(selectedAnimators);
}

void ComplexKey::removeFromSelection(QList<Animator*>& selectedAnimators)
{
    for (const auto child : mKeys)
        child->removeFromSelection(selectedAnimators);
}

bool ComplexKey::isDescendantSelected() const
{
    if (isSelected())
        return true;
    for (const auto child : mKeys) {
        if (child->isDescendantSelected())
            return true;
    }
    return false;
}

bool ComplexKey::hasSameKey(Key* key) const
{
    for (const auto child : mKeys) {
        if (child->getParentAnimator() == key->getParentAnimator()) {
            return !child->differsFromKey(key);
        }
    }
    return false;
}

void ComplexKey::moveAllKeysTo(ComplexKey* target)
{
    for (const auto child : mKeys)
        target->addChildKey(child);
    mKeys.clear();
}
