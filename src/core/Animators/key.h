/*
 * Base for the keys an animator holds: it keeps the frame, a saved copy of it for transforms, the
 * selected and hovered flags and a link to the animator. Subclasses bring the value and decide
 * what differsFromKey means. The virtual methods let them extend transforms, selection and
 * storage, while the other methods mostly work through the animator.
 */
#ifndef KEY_H
#define KEY_H

#include "smartPointers/stdselfref.h"
#include "undoredo.h"

#include <QList>
#include <QPointer>

class Animator;
class kWriteStream;
class kReadStream;

// One key of an animator at a frame relative to the animator's owner.
class Key : public StdSelfRef
{
protected:
    explicit Key(Animator* parentAnimator);
    Key(int relFrame, Animator* parentAnimator);

public:
    ~Key() override;

    virtual void startFrameTransform();
    virtual void cancelFrameTransform();
    virtual void finishFrameTransform();
    // The value hooks are empty because this class holds no value.
    virtual void startValueTransform() {}
    virtual void cancelValueTransform() {}
    virtual void finishValueTransform() {}
    virtual bool differsFromKey(Key* key) const = 0;
    virtual void writeKey(kWriteStream& dst);
    virtual void readKey(kReadStream& src);
    // A key frame read from a file, checked to lie within the span the
    // program works in (iValueRange::EMIN to EMAX), so that differences of
    // key frames cannot overflow; throws otherwise.
    static int sCheckedFrame(const int frame);
    virtual void scaleFrameAndUpdateParentAnimator(int pivotAbsFrame, qreal multiplier,
                                                   bool useSavedFrame);
    virtual bool isSelected() const { return mIsSelected; }
    virtual void addToSelection(QList<Animator*>& selectedAnimators);
    virtual void removeFromSelection(QList<Animator*>& selectedAnimators);
    // Same as isSelected unless overridden; OverlappingKeys uses it to choose among several keys
    // on one frame.
    virtual bool isDescendantSelected() const { return isSelected(); }
    // Changes the stored frame and does not tell the animator. InterpolationKey extends it to
    // carry its handles along.
    virtual void setRelFrame(int frame) { mRelFrame = frame; }

    int getRelFrame() const { return mRelFrame; }
    int getSavedRelFrame() const { return mSavedRelFrame; }
    int getAbsFrame() const;
    int relFrameToAbsFrame(int relFrame) const;
    int absFrameToRelFrame(int absFrame) const;
    qreal relFrameToAbsFrameF(qreal relFrame) const;
    qreal absFrameToRelFrameF(qreal absFrame) const;
    void setAbsFrame(int frame);

    void moveToRelFrame(int frame);
    void moveToRelFrameAction(int frame);
    void setRelFrameAndUpdateParentAnimator(int frame);
    void incFrameAndUpdateParentAnimator(int inc);

    bool hasPrevKey() const;
    bool hasNextKey() const;
    Key* getPrevKey() const;
    Key* getNextKey() const;
    // The cast is unchecked, so T must be the neighbour's real type; null stays null.
    template <class T> T* getPrevKey() const { return static_cast<T*>(getPrevKey()); }
    template <class T> T* getNextKey() const { return static_cast<T*>(getNextKey()); }

    void afterKeyChanged();

    Animator* getParentAnimator() const;
    template <class T> T* getParentAnimator() const { return static_cast<T*>(getParentAnimator()); }

    // Sets just the flag, whereas addToSelection and removeFromSelection go through the animator.
    void setSelected(bool selected) { mIsSelected = selected; }
    bool isHovered() const { return mHovered; }
    void setHovered(bool hovered) { mHovered = hovered; }

    void addUndoRedo(const UndoRedo& undoRedo);

    // halves go towards positive infinity: 2.5 gives 3, -2.5 gives -2
    static int sRoundHalfUp(qreal x);

protected:
    int mRelFrame;
    // The frame at the last startFrameTransform, which cancelling returns to and undo restores.
    int mSavedRelFrame = 0;

private:
    // Does not own the animator and turns null when the animator is destroyed.
    QPointer<Animator> mParentAnimator;
    bool mIsSelected = false;
    bool mHovered = false;
};

#endif // KEY_H
