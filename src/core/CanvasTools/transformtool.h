#ifndef TRANSFORMTOOL_H
#define TRANSFORMTOOL_H

#include "canvastool.h"

// What the two move tools share: the pivot, its drawing and drag, the keyboard
// move, scale and rotate, selecting all, and the text editor a double click opens.
class TransformTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;

    bool drag(const kMouseEvent& e) override;
    void doubleClickBox(BoundingBox* box, const kMouseEvent& e) override;
    bool startKeyboardTransform(TransformMode mode, const kKeyEvent& e) override;
    // A selects everything the tool moves, Alt+A nothing; not during a transform
    bool keyPress(const kKeyEvent& e) override;
    void drawOverlay(kCanvas* canvas, float invScale, float widget, bool mouseGrabbing) override;

protected:
    // The release steps both tools take alike: the pivot's drag ends, or a running
    // scale or rotation is finished; false when neither ran.
    bool pivotScaleOrRotateRelease();
    // whether a scale or rotation has anything to turn
    virtual bool canScaleOrRotate() const;

private:
    virtual void finishScaleOrRotate() = 0;
    virtual void selectAll(bool select) = 0;
};

#endif // TRANSFORMTOOL_H
