/*
 * Base of the handles on the canvas. A drag runs in order: startTransform saves the position,
 * saveTransformPivotAbsPos the pivot if scaling or rotating, then moves are given as totals from
 * that start, and finishTransform or cancelTransform ends it. Subclasses supply the storage
 * through getRelativePos and setRelativePos, and may hook the drag stages to record or undo the
 * change.
 */
#ifndef MOVABLEPOINT_H
#define MOVABLEPOINT_H

#include "canvasmode.h"
#include "smartPointers/stdselfref.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>

class BasicTransformAnimator;
class kCanvas;
template <class T> class TypeMenu;

// Set at construction and fixed from then on; the type queries below compare against it.
enum class MovablePointType : short
{
    plain = 0,
    smartNode = 1,
    ctrl = 2,
    pivot = 3,
    gradient = 4
};

// A handle the user sees, picks and drags on the canvas. Its position is
// relative to the property it edits and maps to the scene through a transform.
class MovablePoint : public StdSelfRef
{
protected:
    explicit MovablePoint(MovablePointType type);
    // A null transform is allowed and leaves the point in scene coordinates.
    MovablePoint(BasicTransformAnimator* transform, MovablePointType type);

public:
    ~MovablePoint() override;

    virtual QPointF getRelativePos() const = 0;
    // The move, scale and rotate methods all end here, so an override that constrains the position
    // constrains them too.
    virtual void setRelativePos(const QPointF& relPos) = 0;
    virtual void scale(qreal sx, qreal sy);
    virtual void scaleRelativeToSavedPivot(qreal sx, qreal sy);
    virtual void rotateRelativeToSavedPivot(qreal degrees);
    virtual void saveTransformPivotAbsPos(const QPointF& absPivot);
    // An override must still save the position, by calling this or saveRelPos(), or the moves that
    // follow start from an old one.
    virtual void startTransform();
    virtual void finishTransform() {}
    // Does nothing here: a subclass that can be dragged has to put the position back itself.
    virtual void cancelTransform() {}
    virtual void drawSk(kCanvas* canvas, CanvasMode mode, float invScale, bool keyOnCurrentFrame,
                        bool ctrlPressed);
    virtual void remove() {}
    virtual bool isVisible(CanvasMode mode) const;
    virtual void canvasContextMenu(TypeMenu<MovablePoint>* menu) { Q_UNUSED(menu) }
    virtual MovablePoint* getPointAtAbsPos(const QPointF& absPos, CanvasMode mode, qreal invScale);
    // Hands a matching point to select instead of marking it, so the caller's selection and the
    // point's flag can change together.
    virtual void rectPointsSelection(const QRectF& absRect, CanvasMode mode,
                                     const std::function<void(MovablePoint*)>& select);
    virtual void setTransform(BasicTransformAnimator* transform);
    // Sets the default again, dropping a value given to setRadius() before.
    virtual void updateRadius() { mRadius = 5; }

    // Not virtual, and hidden in a subclass that overrides the two-argument scale unless it adds a
    // using declaration.
    void scale(qreal s) { scale(s, s); }
    void rotateBy(qreal degrees);

    QPointF getAbsolutePos() const;
    QPointF mapRelativeToAbsolute(const QPointF& relPos) const;
    QPointF mapAbsoluteToRelative(const QPointF& absPos) const;
    void setAbsolutePos(const QPointF& absPos);
    void moveToAbs(const QPointF& absPos) { setAbsolutePos(absPos); }
    // d is the whole offset since the position was saved, not the step since the last mouse event;
    // the same goes for moveByRel.
    void moveByAbs(const QPointF& d);
    void moveByRel(const QPointF& d);
    void moveToRel(const QPointF& relPos);

    qreal getRadius() const { return mRadius; }
    void setRadius(qreal radius) { mRadius = radius; }
    BasicTransformAnimator* getTransform() const;
    const QPointF& getSavedRelPos() const { return mSavedRelPos; }
    // what startTransform saves, for owners that move a point along with another
    void saveRelPos() { mSavedRelPos = getRelativePos(); }

    bool isPointAtAbsPos(const QPointF& absPos, CanvasMode mode, qreal invScale);
    bool isContainedInRect(const QRectF& absRect) const;

    bool isSelected() const { return mSelected; }
    // The function is kept and later run by deselect(), also on destruction, so what it captures
    // must still be valid then.
    void setSelected(bool selected, const std::function<void()>& removeFromSelection);
    // Does not clear the flag itself; that happens when the stored function leads to
    // setSelected(false, ...).
    void deselect();
    bool selectionEnabled() const { return mSelectionEnabled; }
    void setSelectionEnabled(bool enabled) { mSelectionEnabled = enabled; }

    MovablePointType getType() const { return mType; }
    bool isNodePoint() const { return mType == MovablePointType::plain; }
    bool isSmartNodePoint() const { return mType == MovablePointType::smartNode; }
    bool isCtrlPoint() const { return mType == MovablePointType::ctrl; }
    bool isPivotPoint() const { return mType == MovablePointType::pivot; }

    void drawOnAbsPosSk(kCanvas* canvas, const QPointF& absPos, float invScale,
                        unsigned int argbColor, bool keyOnCurrentFrame) const;
    void drawHovered(kCanvas* canvas, float invScale) const;

protected:
    // the red dot of a point whose property has a key on the current frame
    void drawKeyDot(kCanvas* canvas, const QPointF& absPos, float invScale,
                    float outlineWidth) const;
    // the black hairline cross that marks a pivot
    void drawCross(kCanvas* canvas, const QPointF& absPos, float invScale) const;

private:
    std::function<void()> mRemoveFromSelection;
    bool mSelectionEnabled = true;
    bool mSelected = false;
    const MovablePointType mType;
    // Multiplied by invScale before use, in picking as in drawing, so the area that reacts matches
    // the disc.
    qreal mRadius = 5;
    // Both saved values are in relative coordinates and stay (0, 0) until first saved.
    QPointF mSavedPivot;
    QPointF mSavedRelPos;
    // not owned; reads as none once the transform is gone
    QPointer<BasicTransformAnimator> mTransform;
};

#endif // MOVABLEPOINT_H
