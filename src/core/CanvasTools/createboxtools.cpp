/*
 * Creates a box on the press and lets the rest of the gesture shape it. Each press goes through
 * place, which hands the box to the current group. The tools with a drag or release step keep a
 * QPointer to the new box, which does not own it and turns null if the box is destroyed.
 */
#include "createboxtools.h"

#include "Boxes/circle.h"
#include "Boxes/nullobject.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/textbox.h"
#include "canvas.h"
#include "document.h"
#include "kevent.h"

// The box joins the group before its absolute position is set, so that the position is applied
// with its parent in place.
void CreateBoxTool::place(const qsptr<BoundingBox>& box, const QPointF& pos)
{
    box->planCenterPivotPosition();
    mScene.getCurrentGroup()->addContained(box);
    box->setAbsolutePos(pos);
    mScene.clearBoxesSelection();
    mScene.addBoxToSelection(box.get());
}

void NullObjectTool::press(const kMouseEvent& e)
{
    place(SelfRef::sCreate<NullObject>(), e.pos);
}

void CircleTool::press(const kMouseEvent& e)
{
    const auto circle = SelfRef::sCreate<Circle>();
    place(circle, e.pos);
    mCircle = circle.get();
}

bool CircleTool::drag(const kMouseEvent& e)
{
    // Without a circle the step still counts as handled.
    if (!mCircle)
        return true;
    // The offset runs from the press, not from the last step, so each step passes the whole drag
    // so far.
    QPointF d = e.pos - e.lastPressPos;
    // Both radii take the length of the drag: an offset of (3, 4) gives (5, 5).
    if (e.modifiers & Qt::ShiftModifier) {
        const qreal len = std::hypot(d.x(), d.y());
        d = QPointF(len, len);
    }
    mCircle->moveRadiusesByAbs(d);
    return true;
}

void RectangleTool::press(const kMouseEvent& e)
{
    const auto rect = SelfRef::sCreate<RectangleBox>();
    place(rect, e.pos);
    mRectangle = rect.get();
}

// the larger side keeps its sign, so a square grows the way the drag went
bool RectangleTool::drag(const kMouseEvent& e)
{
    if (!mRectangle)
        return true;
    QPointF d = e.pos - e.lastPressPos;
    if (e.modifiers & Qt::ShiftModifier) {
        const qreal larger = qMax(d.x(), d.y());
        d = QPointF(larger, larger);
    }
    mRectangle->moveSizePointByAbs(d);
    return true;
}

// The new box takes the document's font before it joins the scene, so that only
// its addition is recorded.
void TextTool::press(const kMouseEvent& e)
{
    const auto box = SelfRef::sCreate<TextBox>();
    // Without a document the box keeps the font it was created with.
    if (const auto document = mScene.getDocument()) {
        box->setFontFamilyAndStyle(document->fontFamily, document->fontStyle);
        box->setFontSize(document->fontSize);
    }
    place(box, e.pos);
    mText = box.get();
}

void TextTool::release(const kMouseEvent& e)
{
    // mText is not reset here; the next press replaces it.
    if (mText)
        mText->openTextEditor(e.widget);
}

ToolCursor NullObjectTool::cursor() const
{
    return {":/cursors/cursor-pen.xpm", {4, 4}};
}

ToolCursor CircleTool::cursor() const
{
    return {":/cursors/cursor-ellipse.xpm", {4, 4}};
}

ToolCursor RectangleTool::cursor() const
{
    return {":/cursors/cursor-rect.xpm", {4, 4}};
}

ToolCursor TextTool::cursor() const
{
    return {":/cursors/cursor-text.xpm", {4, 4}};
}
