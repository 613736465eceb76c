#ifndef TIMELINEMOVABLE_H
#define TIMELINEMOVABLE_H

#include "smartPointers/selfref.h"

class Property;

// One frame value in the timeline that the user drags: a visibility range or one
// of its ends. The value stays within its clamps; a drag is one undo step.
class TimelineMovable : public SelfRef
{
    Q_OBJECT
public:
    enum Type
    {
        minFrame,
        maxFrame,
        durationRect
    };

    TimelineMovable(Type type, Property& owner);

    virtual void pressed(bool shiftPressed);
    virtual Qt::CursorShape getHoverCursorShape() const;
    virtual TimelineMovable* getMovableAt(int relX, double pixelsPerFrame, int minViewedFrame);

    Type getType() const { return mType; }
    Property& getOwner() const { return mOwner; }

    void setValue(int value);
    void setValueUnClamped(int value);
    int getValue() const { return mValue; }
    void changeFramePosBy(int frames);

    void setClamp(int min, int max);
    void setClampMin(int min);
    void setClampMax(int max);
    int getClampMin() const { return mMinPos; }
    int getClampMax() const { return mMaxPos; }

    void setHovered(bool hovered) { mHovered = hovered; }
    bool isHovered() const { return mHovered; }

    void startPosTransform();
    void cancelPosTransform();
    void finishPosTransform();
    bool isTransforming() const { return mTransformed; }

    void selectionChangeTriggered(bool shiftPressed);
    bool isSelected() const;
signals:
    void valueChanged(int oldValue, int newValue);

private:
    const Type mType;
    Property& mOwner;
    bool mHovered = false;
    int mMinPos = 0;
    int mMaxPos = 0;
    int mValue = 0;
    bool mTransformed = false;
    int mSavedValue = 0;
};

#endif // TIMELINEMOVABLE_H
