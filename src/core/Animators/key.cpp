/*
 * Moves, selects and stores one key of an animator, and converts its frame between the animator's
 * relative frames and absolute ones. Moves that the animator must know about go through its
 * anim_moveKeyToRelFrame, and the parent may be null throughout. A drag calls startFrameTransform,
 * then moves the key, then ends with cancelFrameTransform or finishFrameTransform, which both rely
 * on the frame saved at the start. Undo steps are handed to the parent's scene.
 */
#include "key.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "animator.h"
#include "canvas.h"
#include "framerange.h"

#include <cmath>

Key::Key(Animator* parentAnimator) : Key(0, parentAnimator) {}

Key::Key(int relFrame, Animator* parentAnimator)
    : mRelFrame(relFrame), mSavedRelFrame(relFrame), mParentAnimator(parentAnimator)
{
}

Key::~Key() = default;

int Key::sRoundHalfUp(qreal x)
{
    if (x >= 0)
        return static_cast<int>(x + 0.5);
    // The cast cuts towards zero, so a negative x first gets a whole number i below it: -2.5 gives
    // i = -3 and then -3 + int(1.0) = -2, while -2.6 gives -3 + int(0.9) = -3.
    const int i = static_cast<int>(x - 1);
    return i + static_cast<int>(x - i + 0.5);
}

void Key::startFrameTransform()
{
    mSavedRelFrame = mRelFrame;
}

void Key::cancelFrameTransform()
{
    if (mParentAnimator)
        mParentAnimator->anim_moveKeyToRelFrame(this, mSavedRelFrame);
}

void Key::finishFrameTransform()
{
    // Both frames are copied because the fields may have changed again by the time undo or redo
    // runs. The move itself has already happened, so it is only recorded here.
    const int savedFrame = mSavedRelFrame;
    const int frame = mRelFrame;
    UndoRedo ur;
    ur.fUndo = [this, savedFrame]() { moveToRelFrame(savedFrame); };
    ur.fRedo = [this, frame]() { moveToRelFrame(frame); };
    addUndoRedo(ur);
}

void Key::scaleFrameAndUpdateParentAnimator(int pivotAbsFrame, qreal multiplier, bool useSavedFrame)
{
    // Scaling works about the pivot in relative frames: frame 10, pivot 4 and multiplier 1.5 give
    // 1.5 * 6 + 4 = 13. Starting from the saved frame keeps rounding from piling up over repeated
    // calls in one drag.
    const int f = useSavedFrame ? mSavedRelFrame : mRelFrame;
    const int p = absFrameToRelFrame(pivotAbsFrame);
    const qreal x = multiplier * (f - p) + p;
    const int n = sRoundHalfUp(x);
    if (n != mRelFrame)
        setRelFrameAndUpdateParentAnimator(n);
}

void Key::addToSelection(QList<Animator*>& selectedAnimators)
{
    if (isSelected())
        return;
    const auto parent = getParentAnimator();
    if (!parent)
        return;
    // Tested before the key is added, so the animator enters the list with its first selected key
    // and not once per key.
    if (!parent->anim_hasSelectedKeys())
        selectedAnimators.append(parent);
    parent->anim_addKeyToSelected(this);
}

void Key::removeFromSelection(QList<Animator*>& selectedAnimators)
{
    if (!isSelected())
        return;
    const auto parent = getParentAnimator();
    if (!parent)
        return;
    parent->anim_removeKeyFromSelected(this);
    if (!parent->anim_hasSelectedKeys())
        selectedAnimators.append(parent);
}

int Key::getAbsFrame() const
{
    return relFrameToAbsFrame(mRelFrame);
}

int Key::relFrameToAbsFrame(int relFrame) const
{
    if (!mParentAnimator)
        return relFrame;
    return mParentAnimator->prp_relFrameToAbsFrame(relFrame);
}

int Key::absFrameToRelFrame(int absFrame) const
{
    if (!mParentAnimator)
        return absFrame;
    return mParentAnimator->prp_absFrameToRelFrame(absFrame);
}

qreal Key::relFrameToAbsFrameF(qreal relFrame) const
{
    if (!mParentAnimator)
        return relFrame;
    return mParentAnimator->prp_relFrameToAbsFrameF(relFrame);
}

qreal Key::absFrameToRelFrameF(qreal absFrame) const
{
    if (!mParentAnimator)
        return absFrame;
    return mParentAnimator->prp_absFrameToRelFrameF(absFrame);
}

// Sets the frame without telling the parent, unlike moveToRelFrame.
void Key::setAbsFrame(int frame)
{
    setRelFrame(absFrameToRelFrame(frame));
}

void Key::moveToRelFrame(int frame)
{
    if (mParentAnimator)
        mParentAnimator->anim_moveKeyToRelFrame(this, frame);
    else
        setRelFrame(frame);
}

void Key::moveToRelFrameAction(int frame)
{
    startFrameTransform();
    moveToRelFrame(frame);
    finishFrameTransform();
}

// Does nothing for a key without a parent, where moveToRelFrame would still set the frame.
void Key::setRelFrameAndUpdateParentAnimator(int frame)
{
    if (mParentAnimator)
        mParentAnimator->anim_moveKeyToRelFrame(this, frame);
}

void Key::incFrameAndUpdateParentAnimator(int inc)
{
    setRelFrameAndUpdateParentAnimator(mRelFrame + inc);
}

bool Key::hasPrevKey() const
{
    if (!mParentAnimator)
        return false;
    return mParentAnimator->anim_hasPrevKey(this);
}

bool Key::hasNextKey() const
{
    if (!mParentAnimator)
        return false;
    return mParentAnimator->anim_hasNextKey(this);
}

Key* Key::getPrevKey() const
{
    if (!mParentAnimator)
        return nullptr;
    // A negative index means that the animator does not list this key.
    const int id = mParentAnimator->anim_getKeyIndex(this);
    if (id < 0)
        return nullptr;
    return mParentAnimator->anim_getKeyAtIndex<Key>(id - 1);
}

Key* Key::getNextKey() const
{
    if (!mParentAnimator)
        return nullptr;
    const int id = mParentAnimator->anim_getKeyIndex(this);
    if (id < 0)
        return nullptr;
    return mParentAnimator->anim_getKeyAtIndex<Key>(id + 1);
}

void Key::afterKeyChanged()
{
    if (mParentAnimator)
        mParentAnimator->anim_updateAfterChangedKey(this);
}

void Key::addUndoRedo(const UndoRedo& undoRedo)
{
    if (!mParentAnimator)
        return;
    const auto scene = mParentAnimator->getParentScene();
    if (!scene)
        return;
    // The scene may keep the step longer than the key lives, and the callbacks may hold a bare
    // pointer to the key; once it is gone, undo and redo do nothing.
    const std::weak_ptr<StdSelfRef> weak = weakSelf();
    const auto undo = undoRedo.fUndo;
    const auto redo = undoRedo.fRedo;
    scene->addUndoRedo(
        "KeyFrame Change",
        [weak, undo]() {
            if (!weak.expired())
                undo();
        },
        [weak, redo]() {
            if (!weak.expired())
                redo();
        });
}

void Key::writeKey(kWriteStream& dst)
{
    dst << mRelFrame;
}

void Key::readKey(kReadStream& src)
{
    int frame;
    src >> frame;
    // Assigned directly rather than through setRelFrame, whose override in InterpolationKey would
    // also shift the handles.
    mRelFrame = sCheckedFrame(frame);
}

int Key::sCheckedFrame(const int frame)
{
    if (frame < iValueRange::EMIN || frame > iValueRange::EMAX) {
        RuntimeThrow("Key frame " + std::to_string(frame) + " is outside " +
                     std::to_string(iValueRange::EMIN) + " to " +
                     std::to_string(iValueRange::EMAX));
    }
    return frame;
}

Animator* Key::getParentAnimator() const
{
    return mParentAnimator.data();
}
