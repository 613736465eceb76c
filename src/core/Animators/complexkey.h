#ifndef COMPLEXKEY_H
#define COMPLEXKEY_H

#include "key.h"

class ComplexAnimator;

// A key of a complex animator that gathers its descendants' keys on one frame.
class ComplexKey : public Key
{
public:
    ComplexKey(int absFrame, ComplexAnimator* parentAnimator);

    void startFrameTransform() override {}
    void cancelFrameTransform() override {}
    void finishFrameTransform() override {}
    bool differsFromKey(Key* key) const override;
    bool isSelected() const override;
    void addToSelection(QList<Animator*>& selectedAnimators) override;
    void removeFromSelection(QList<Animator*>& selectedAnimators) override;
    bool isDescendantSelected() const override;

    void addChildKey(Key* key) { mKeys.append(key); }
    void removeChildKey(Key* key) { mKeys.removeOne(key); }
    bool isEmpty() const { return mKeys.isEmpty(); }
    bool hasKey(Key* key) const { return mKeys.contains(key); }
    int getChildKeysCount() const { return mKeys.count(); }
    const QList<Key*>& getChildKeys() const { return mKeys; }
    bool hasSameKey(Key* key) const;
    void moveAllKeysTo(ComplexKey* target);

private:
    QList<Key*> mKeys;
};

#endif // COMPLEXKEY_H
