/*
 * Routes mouse and stylus input to the paint target according to the document's paint mode, and
 * keeps the target's paint box in step with the box selection. A stroke runs as paintPress,
 * paintMove and paintRelease, while move and crop have three calls of their own. mTarget is not
 * null from construction on, so it is used without checks; the document may be null, in which case
 * the mode is normal and the brush null. Mouse events read the mode anew each time, and the stylus
 * ignores it.
 */
#include "painttool.h"

#include "Graphics/kcanvas.h"
#include "canvas.h"
#include "document.h"
#include "kevent.h"
#include "painttarget.h"
#include "skia/skqtconversions.h"

#include <QTabletEvent>

static bool isBrushPaintMode(const PaintMode mode)
{
    // These four modes share the same brush calls; only move and crop are handled apart. A new
    // brush mode has to be listed here, or its strokes are dropped.
    return mode == PaintMode::normal || mode == PaintMode::erase || mode == PaintMode::lockAlpha ||
           mode == PaintMode::colorize;
}

static PaintMode paintModeOf(const Document* const document)
{
    return document ? document->getPaintMode() : PaintMode::normal;
}

static SimpleBrushWrapper* brushOf(const Document* const document)
{
    return document ? document->getBrush() : nullptr;
}

PaintTool::PaintTool(Canvas& scene, CanvasGesture& gesture)
    : CanvasTool(scene, gesture), mTarget(std::make_unique<PaintTarget>(&scene))
{
}

PaintTool::~PaintTool() = default;

bool PaintTool::isCurrent() const
{
    return mScene.getCurrentCanvasMode() == CanvasMode::paint;
}

void PaintTool::setTarget(std::unique_ptr<PaintTarget> target)
{
    // Null is replaced by a fresh PaintTarget, which keeps mTarget usable. The old target is
    // destroyed, and its paint box is not handed on to the new one.
    mTarget = target ? std::move(target) : std::make_unique<PaintTarget>(&mScene);
}

// Only the left button paints; every other press is taken and ignored.
bool PaintTool::pointerPress(const kMouseEvent& e)
{
    if (e.button != Qt::LeftButton)
        return true;
    const auto document = mScene.getDocument();
    const PaintMode paintMode = paintModeOf(document);
    if (isBrushPaintMode(paintMode)) {
        // Without a paint box, normal mode makes one at the cursor and starts the stroke with the
        // same press. Erase, lockAlpha and colorize do nothing but still claim the press.
        if (!mTarget->hasPaintBox()) {
            // only the plain brush may start a surface of its own
            if (paintMode != PaintMode::normal)
                return true;
            mScene.newPaintBox(e.pos);
        }
        // The mouse has no pressure or tilt to report, so the press uses a fixed pressure of 0.5,
        // drags use 1.0, and both tilts are 0.
        mTarget->paintPress(e.pos, e.timestamp, 0.5, 0, 0, brushOf(document));
    } else if (paintMode == PaintMode::move) {
        mTarget->movePress(e.pos);
    } else if (paintMode == PaintMode::crop) {
        mTarget->cropPress(e.pos);
    }
    return true;
}

bool PaintTool::pointerDrag(const kMouseEvent& e)
{
    const auto document = mScene.getDocument();
    // Switching with E or B in the middle of a stroke stays among the brush modes, so the stroke
    // goes on through paintMove.
    const PaintMode paintMode = paintModeOf(document);
    if (isBrushPaintMode(paintMode))
        mTarget->paintMove(e.pos, e.timestamp, 1.0, 0, 0, brushOf(document));
    else if (paintMode == PaintMode::move)
        mTarget->moveMove(e.pos);
    else if (paintMode == PaintMode::crop)
        mTarget->cropMove(e.pos);
    return true;
}

bool PaintTool::pointerRelease(const kMouseEvent& e)
{
    const PaintMode paintMode = paintModeOf(mScene.getDocument());
    if (isBrushPaintMode(paintMode))
        mTarget->paintRelease();
    else if (paintMode == PaintMode::move)
        mTarget->moveRelease(e.pos);
    else if (paintMode == PaintMode::crop)
        mTarget->cropRelease(e.pos);
    return true;
}

bool PaintTool::rightRelease(const kMouseEvent&)
{
    // Claims the release without acting on it, just as pointerPress swallows the right button's
    // press.
    return true;
}

// The stylus always paints, whatever the document's paint mode.
void PaintTool::tabletEvent(const QTabletEvent* const event, const QPointF& pos)
{
    const auto brush = brushOf(mScene.getDocument());
    // A held middle button ends the stroke just like lifting the pen. The & binds tighter than the
    // ||, so the button test needs no brackets.
    if (event->type() == QEvent::TabletRelease || event->buttons() & Qt::MiddleButton) {
        mStylusDrawing = false;
        mTarget->paintRelease();
    } else if (event->type() == QEvent::TabletPress) {
        if (event->button() != Qt::LeftButton)
            return;
        mStylusDrawing = true;
        // Unlike a mouse press, this starts a new box in any paint mode, erase included.
        if (!mTarget->hasPaintBox())
            mScene.newPaintBox(pos);
        mTarget->paintPress(pos, event->timestamp(), event->pressure(), event->xTilt(),
                            event->yTilt(), brush);
    } else if (event->type() == QEvent::TabletMove && mStylusDrawing) {
        // Moves of a pen that hovers are dropped, since mStylusDrawing is set only between a
        // left-button press and the end of the stroke.
        mTarget->paintMove(pos, event->timestamp(), event->pressure(), event->xTilt(),
                           event->yTilt(), brush);
    }
}

// N is claimed only with a live surface and otherwise left to other handlers. The brush keys are
// claimed even without a document, when they change nothing.
bool PaintTool::keyPress(const kKeyEvent& e)
{
    Document* const document = mScene.getDocument();
    switch (e.key) {
    case Qt::Key_N:
        if (!mTarget->hasLiveSurface())
            return false;
        mTarget->newEmptyFrame();
        return true;
    case Qt::Key_W:
        if (document)
            document->incBrushRadius();
        return true;
    case Qt::Key_Q:
        if (document)
            document->decBrushRadius();
        return true;
    case Qt::Key_E:
        if (document)
            document->setPaintMode(PaintMode::erase);
        return true;
    case Qt::Key_B:
        if (document)
            document->setPaintMode(PaintMode::normal);
        return true;
    default:
        return false;
    }
}

ToolCursor PaintTool::cursor() const
{
    if (mTarget->hasPaintBox())
        return {":/cursors/cursor_crosshair_precise_open.png", {}, true};
    return {":/cursors/cursor_crosshair_open.png", {}, true};
}

void PaintTool::reset()
{
    // Only the flag is cleared; the target gets no call. Further stylus moves are ignored until
    // the next press.
    mStylusDrawing = false;
}

void PaintTool::updatePaintBox()
{
    // The old box is dropped first, so the target is left with none when another tool is current
    // or no paint box is selected.
    mTarget->setPaintBox(nullptr);
    if (!isCurrent())
        return;
    const auto& boxes = mScene.getSelectedBoxes();
    // Searching from the end makes the last paint box in the selection win: with paint box A, a
    // path and paint box B selected, B is painted on.
    for (int i = boxes.count() - 1; i >= 0; i--) {
        if (const auto paintBox = boxes.at(i)->toPaintBox())
            return mTarget->setPaintBox(paintBox);
    }
}

void PaintTool::boxSelected(BoundingBox* const box)
{
    if (!isCurrent())
        return;
    // Selecting a box of another kind leaves the current paint box in place.
    if (const auto paintBox = box->toPaintBox())
        mTarget->setPaintBox(paintBox);
}

void PaintTool::boxDeselected()
{
    // The box that left may have been the one painted on, so the rest of the selection is searched
    // again.
    if (isCurrent())
        updatePaintBox();
}

void PaintTool::selectionCleared()
{
    if (isCurrent())
        mTarget->setPaintBox(nullptr);
}

bool PaintTool::hasLiveSurface() const
{
    return mTarget->hasLiveSurface();
}

void PaintTool::newEmptyFrame()
{
    if (mTarget->hasLiveSurface())
        mTarget->newEmptyFrame();
}

void PaintTool::drawSurface(kCanvas* const canvas, const QMatrix& viewTransform,
                            const float invScale, const QRect& drawRect,
                            const kFilterQuality quality, const float dash)
{
    const auto document = mScene.getDocument();
    canvas->save();
    // Onion skins need a document that shows them; without a document they are off.
    mTarget->draw(canvas, viewTransform, invScale, drawRect, quality,
                  document && document->isOnionVisible());
    kPaint tiles(Qt::red);
    tiles.setStyle(kPaint::Style::stroke);
    // A stroke width of 0 is a hairline in Skia, one pixel wide at any zoom. The dash length does
    // scale, so the caller passes it in to suit the zoom.
    tiles.setStrokeWidth(0);
    tiles.setDash({dash, dash}, 0);
    canvas->drawRect(toSkRect(QRectF(mTarget->tilePixelRect())), tiles);
    canvas->restore();
}
