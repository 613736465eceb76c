#ifndef CANVASTOOL_H
#define CANVASTOOL_H

#include "valueinput.h"

#include <QPoint>
#include <QString>
#include <QtGlobal>

class BoundingBox;
class Canvas;
class MovablePoint;
class QPointF;
class QTabletEvent;
class kCanvas;
struct CanvasGesture;
struct kKeyEvent;
struct kMouseEvent;

// The pointer over a scene in a tool's mode: an image of the application's resources and
// its hot spot, or the image's middle when centred; no image is the arrow.
struct ToolCursor
{
    QString image;
    QPoint hotSpot;
    bool centred = false;

    bool operator==(const ToolCursor& other) const
    {
        return image == other.image && hotSpot == other.hotSpot && centred == other.centred;
    }
    bool operator!=(const ToolCursor& other) const { return !(*this == other); }
};

// What one tool mode of a scene does with the input the scene hands it. The scene
// keeps the steps every mode shares (ignored input, the pressed point, the pivot,
// the rubber band, the mouse grab) and asks its current tool for the rest; each
// hook does nothing by default.
class CanvasTool
{
public:
    CanvasTool(Canvas& scene, CanvasGesture& gesture) : mScene(scene), mGesture(gesture) {}
    virtual ~CanvasTool() = default;

    // Pointer events a tool takes whole, before any shared step; true when taken.
    virtual bool pointerPress(const kMouseEvent& e);
    virtual bool pointerDrag(const kMouseEvent& e);
    virtual bool pointerRelease(const kMouseEvent& e);
    virtual void tabletEvent(const QTabletEvent* event, const QPointF& pos);

    // a left press the pivot did not take
    virtual void press(const kMouseEvent& e);
    // whether the first drag step of this press starts a rubber band
    virtual bool startsRubberBand() const;
    // a drag step with the left button held; false when the tool has none
    virtual bool drag(const kMouseEvent& e);
    // the running transform again, after the typed value or the axis changed
    virtual void updateTransformation(const kMouseEvent& e);
    // the left release that ends a gesture the tool started
    virtual void release(const kMouseEvent& e);
    // true when the tool used the right release, which then opens no menu
    virtual bool rightRelease(const kMouseEvent& e);
    virtual void doubleClickPoint(MovablePoint* point);
    virtual void doubleClickBox(BoundingBox* box, const kMouseEvent& e);

    // keys; each returns true when it used the key
    virtual bool keyPress(const kKeyEvent& e);
    virtual bool modifierChange(const kKeyEvent& e);
    virtual bool startKeyboardTransform(TransformMode mode, const kKeyEvent& e);
    // undoes the running transform
    virtual void cancel();

    // the arrow unless the tool shows its own
    virtual ToolCursor cursor() const;

    // drawn over the scene's controls
    virtual void drawOverlay(kCanvas* canvas, float invScale, float widget, bool mouseGrabbing);
    // the scene's mode was set, to this tool or to another
    virtual void reset();

protected:
    Canvas& mScene;
    CanvasGesture& mGesture;

private:
    Q_DISABLE_COPY(CanvasTool)
};

#endif // CANVASTOOL_H
