#ifndef CREATEBOXTOOLS_H
#define CREATEBOXTOOLS_H

#include "canvastool.h"
#include "smartPointers/selfref.h"

#include <QPointer>

class Circle;
class RectangleBox;
class TextBox;

// The tools that create a box at the press: in the current group, with its pivot
// centred, alone in the box selection.
class CreateBoxTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;

protected:
    void place(const qsptr<BoundingBox>& box, const QPointF& pos);
};

// a null object at each press
class NullObjectTool : public CreateBoxTool
{
public:
    using CreateBoxTool::CreateBoxTool;
    void press(const kMouseEvent& e) override;
    ToolCursor cursor() const override;
};

// a circle whose radii follow the drag; Shift keeps it round
class CircleTool : public CreateBoxTool
{
public:
    using CreateBoxTool::CreateBoxTool;
    void press(const kMouseEvent& e) override;
    bool drag(const kMouseEvent& e) override;
    ToolCursor cursor() const override;

private:
    QPointer<Circle> mCircle;
};

// a rectangle whose size follows the drag; Shift keeps it square
class RectangleTool : public CreateBoxTool
{
public:
    using CreateBoxTool::CreateBoxTool;
    void press(const kMouseEvent& e) override;
    bool drag(const kMouseEvent& e) override;
    ToolCursor cursor() const override;

private:
    QPointer<RectangleBox> mRectangle;
};

// a text box in the document's font, whose editor opens at the release
class TextTool : public CreateBoxTool
{
public:
    using CreateBoxTool::CreateBoxTool;
    void press(const kMouseEvent& e) override;
    void release(const kMouseEvent& e) override;
    ToolCursor cursor() const override;

private:
    QPointer<TextBox> mText;
};

#endif // CREATEBOXTOOLS_H
