/*
 * Holds one clamped integer and the state of a drag on it. setValue clamps and passes on to
 * setValueUnClamped, the one place that writes the value and emits valueChanged. A drag runs from
 * startPosTransform, which saves the value, to either cancelPosTransform, which restores it, or
 * finishPosTransform, which gives the owner an undo step.
 */
#include "timelinemovable.h"

#include "Animators/property.h"
#include "Boxes/kboxorsound.h"

TimelineMovable::TimelineMovable(Type type, Property& owner) : mType(type), mOwner(owner) {}

void TimelineMovable::pressed(bool) {}

Qt::CursorShape TimelineMovable::getHoverCursorShape() const
{
    return Qt::ArrowCursor;
}

TimelineMovable* TimelineMovable::getMovableAt(int, double, int)
{
    // ranges answer for their ends
    return nullptr;
}

void TimelineMovable::setValue(int value)
{
    // The upper clamp comes last and so wins if the two cross: with 10 and 5, 7 becomes 10, then
    // 5.
    value = qMax(value, mMinPos);
    value = qMin(value, mMaxPos);
    setValueUnClamped(value);
}

void TimelineMovable::setValueUnClamped(int value)
{
    const int oldValue = mValue;
    mValue = value;
    emit valueChanged(oldValue, value);
}

void TimelineMovable::changeFramePosBy(int frames)
{
    setValue(mValue + frames);
}

void TimelineMovable::setClamp(int min, int max)
{
    setClampMin(min);
    setClampMax(max);
}

void TimelineMovable::setClampMin(int min)
{
    // The current value is left alone; the new clamp counts from the next setValue.
    mMinPos = min;
}

void TimelineMovable::setClampMax(int max)
{
    mMaxPos = max;
}

void TimelineMovable::startPosTransform()
{
    // A repeated start must not overwrite the value saved when the drag began.
    if (mTransformed)
        return;
    mTransformed = true;
    mSavedValue = mValue;
}

void TimelineMovable::cancelPosTransform()
{
    if (!mTransformed)
        return;
    mTransformed = false;
    setValue(mSavedValue);
}

void TimelineMovable::finishPosTransform()
{
    if (!mTransformed)
        return;
    mTransformed = false;
    const int oldValue = mSavedValue;
    const int newValue = mValue;
    // a drag that ends where it began is no step
    if (newValue == oldValue)
        return;
    // The undo step may outlive this object, hence the guarded pointer; it sets values unclamped
    // because the clamps may have moved since.
    const QPointer<TimelineMovable> guard(this);
    UndoRedo ur;
    ur.fUndo = [guard, oldValue]() {
        if (guard)
            guard->setValueUnClamped(oldValue);
    };
    ur.fRedo = [guard, newValue]() {
        if (guard)
            guard->setValueUnClamped(newValue);
    };
    mOwner.prp_addUndoRedo(ur);
}

void TimelineMovable::selectionChangeTriggered(bool shiftPressed)
{
    if (const auto obj = mOwner.tokBoxOrSound())
        obj->selectionChangeTriggered(shiftPressed);
}

bool TimelineMovable::isSelected() const
{
    if (const auto obj = mOwner.tokBoxOrSound())
        return obj->isSelected();
    return false;
}
