#ifndef DRAWPATHTOOL_H
#define DRAWPATHTOOL_H

#include "canvastool.h"
#include "drawpath.h"
#include "smartPointers/stdpointer.h"

// Draw path: samples a freehand drag, fits cubics to it and makes them a new path,
// or extends, joins or reshapes the selected paths whose nodes the stroke ends on.
// In the document's manual mode the stroke waits at the release for split points.
class DrawPathTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;

    void press(const kMouseEvent& e) override;
    bool drag(const kMouseEvent& e) override;
    void release(const kMouseEvent& e) override;
    bool rightRelease(const kMouseEvent& e) override;
    // Return or Enter ends a stroke that waits in the document's manual mode
    bool keyPress(const kKeyEvent& e) override;
    ToolCursor cursor() const override;
    void drawOverlay(kCanvas* canvas, float invScale, float widget, bool mouseGrabbing) override;

    // ends the stroke; invScale sizes the node hit tests at its ends
    void finish(double invScale);
    // abandons the stroke
    void clear();

    const DrawPath& drawPath() const { return mDrawPath; }
    // the point under the stroke's start, shown while drawing
    SmartNodePoint* firstPoint() const { return mFirst; }
    // 0 while drawing, 1 while a manual stroke waits for split points
    int manualState() const { return mManualState; }
    void drawStroke(kCanvas* canvas, float invScale, float widgetSize) const;

private:
    bool isEditingSplits() const;
    int smoothWindow() const;
    SmartNodePoint* nodeAt(const QPointF& pos, double invScale) const;
    void commit(QList<qCubicSegment2D>& fitted, double invScale);
    void newBox(QList<qCubicSegment2D>& fitted);
    void join(const QList<qCubicSegment2D>& fitted, SmartNodePoint* s, SmartNodePoint* e);

    DrawPath mDrawPath;
    StdPointer<SmartNodePoint> mFirst;
    int mManualState = 0;
};

#endif // DRAWPATHTOOL_H
