#ifndef COMPLEXKEY_H
#define COMPLEXKEY_H

#include "key.h"

class ComplexAnimator;

// A key of a complex animator standing for its descendants' keys on one frame. It
// holds none of them: they are found on its frame when asked for. Selecting it
// selects them; it moves only with them.
class ComplexKey : public Key
{
public:
    ComplexKey(int relFrame, ComplexAnimator* parentAnimator);

    void startFrameTransform() override {}
    void cancelFrameTransform() override {}
    void finishFrameTransform() override {}
    bool differsFromKey(Key* key) const override;
    bool isSelected() const override;
    void addToSelection(QList<Animator*>& selectedAnimators) override;
    void removeFromSelection(QList<Animator*>& selectedAnimators) override;
    bool isDescendantSelected() const override;

    // the children's keys on this key's frame
    QList<Key*> getChildKeys() const;
    int getChildKeysCount() const { return getChildKeys().count(); }
    bool hasKey(Key* key) const { return getChildKeys().contains(key); }

private:
    ComplexAnimator* complexParent() const;
};

#endif // COMPLEXKEY_H
