// What a view shows of a scene: its background, its cached frame or its boxes'
// last renders, and the overlays of the tool in use.

#include "Animators/coloranimator.h"
#include "Boxes/nullobject.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "CanvasTools/canvastools.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/movablepoint.h"
#include "MovablePoints/pathpivot.h"
#include "canvas.h"
#include "document.h"
#include "sizesetter.h"
#include "skia/skqtconversions.h"

#include <QGuiApplication>

#include <cmath>

namespace {

// The width is in the units of the canvas's current matrix, so callers that want view pixels
// multiply by invScale first.
kPaint strokePaint(const QColor& color, float width)
{
    kPaint paint(color);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(width);
    return paint;
}

} // namespace

// Works in scene coordinates once the view transform is applied, so sizes meant in view pixels are
// multiplied by invScale: with an m11 of 4, invScale is 0.25 and a one-pixel line is 0.25 scene
// units wide. The order of the calls is the stacking order, from the backdrop up to the value
// input.
void Canvas::renderSk(kCanvas* const canvas, const QRect& drawRect, const QMatrix& viewTransform,
                      const bool mouseGrabbing)
{
    mDrawnSinceQue = true;
    const kFilterQuality quality = displayFilterQuality(viewTransform.m11());
    const float invScale = float(1 / viewTransform.m11());
    const QColor background = mBackgroundColor->getColor();
    const float widget = kSizesUI::widget.get();
    const float dash = widget * 0.25f * invScale;
    canvas->concat(QTransform(viewTransform));
    const kRect sceneRect = kRect::fromXYWH(0, 0, mWidth, mHeight);
    // The cached frame may be smaller than the scene: at a resolution of 0.5 it is drawn scaled by
    // 2. It needs a non-null mSceneFrame, which both callers test first.
    const auto drawShownFrame = [&]() {
        canvas->save();
        canvas->scale(float(1 / mSceneFrame->getResolution()),
                      float(1 / mSceneFrame->getResolution()));
        mSceneFrame->drawImage(canvas, quality);
        canvas->restore();
    };

    // Playback and rendering show the cached frame alone, without handles or overlays. With no
    // frame yet the canvas is left untouched, not even cleared.
    if (mPreviewing || mRenderingPreview || mRenderingOutput) {
        if (!mSceneFrame)
            return;
        canvas->clear(Qt::black);
        if (background.alpha() != 255)
            drawTransparencyMesh(canvas, sceneRect);
        drawShownFrame();
        return;
    }

    // Paired with the restore after the content, so the clip holds for the background and the
    // boxes but not for the handles and overlays, which may reach outside the scene.
    canvas->save();
    if (mClipToCanvasSize) {
        canvas->clear(Qt::black);
        canvas->clipRect(sceneRect);
    } else {
        canvas->clear(QColor(70, 70, 70));
        kPaint pickBounds = strokePaint(Qt::black, 0);
        pickBounds.setDash({dash, dash}, 0);
        canvas->drawRect(toSkRect(pickArea()), pickBounds);
    }
    if (background.alpha() != 255)
        drawTransparencyMesh(canvas, sceneRect);
    // A frame whose state id differs from the scene's is out of date. With clipping off, the boxes
    // are drawn directly even when the ids match.
    const bool frameCurrent = mSceneFrame && mSceneFrame->getStateId() == getStateId();
    if (mClipToCanvasSize && frameCurrent) {
        drawShownFrame();
    } else {
        // QRect::right() is x + width - 1, so the 1 is added back: x 0 and width 800 give a right
        // of 799 and a view 800 wide.
        const QRectF view(drawRect.x(), drawRect.y(), drawRect.right() - drawRect.x() + 1,
                          drawRect.bottom() - drawRect.y() + 1);
        const QRectF shownScene = viewTransform.mapRect(sceneRect.toQRectF());
        // a layer filled at once is cheaper than a rectangle and blends the same
        const bool fillsView = background.alpha() == 255 && !view.isEmpty() &&
                               !shownScene.isEmpty() && shownScene.contains(view);
        canvas->drawInLayer([&](kCanvas& layer) {
            if (fillsView) {
                layer.clear(background);
            } else {
                layer.drawRect(sceneRect, kPaint(background));
            }
            drawContained(&layer, quality);
        });
    }
    canvas->restore();

    if (mCurrentContainer != this)
        mCurrentContainer->drawBoundingRect(canvas, invScale);
    auto& paint = mTools->paint;
    // While the paint tool has a live surface, that surface is drawn in place of the selection
    // handles, the hover highlight and the rubber band.
    const bool painting = paint.hasLiveSurface();
    if (!painting)
        drawSelectionControls(canvas, invScale);
    // menus, the object tree and undo change the selection outside the views' input: the
    // pivot drawn follows it all the same
    updatePivotIfNeeded();
    currentTool().drawOverlay(canvas, invScale, widget, mouseGrabbing);
    if (painting)
        paint.drawSurface(canvas, viewTransform, invScale, drawRect, quality, dash);
    else
        drawHoverAndRubberBand(canvas, invScale, dash);

    canvas->drawRect(sceneRect,
                     strokePaint(mClipToCanvasSize ? QColor(136, 136, 136) : Qt::black, invScale));
    // The value input is placed in view pixels, so the scene transform has to go first. With a
    // drawRect from 0 to 599 and a widget size of 20, its y is 580.
    canvas->resetMatrix();
    if (isTransformRunning() || mValueInput.inputEnabled)
        mValueInput.draw(canvas, drawRect.bottom() - drawRect.top() + 1 - int(widget));
}

void Canvas::drawSelectionControls(kCanvas* const canvas, const float invScale)
{
    // Asks for the keys held at this moment, as no input event is at hand here.
    const auto mods = QGuiApplication::queryKeyboardModifiers();
    const bool ctrlShift = mods.testFlag(Qt::ShiftModifier) && mods.testFlag(Qt::ControlModifier);
    const auto& selected = getSelectedBoxes();
    // Runs from last to first, so the first box of the selection list is drawn on top.
    for (int i = selected.count() - 1; i >= 0; i--) {
        canvas->save();
        selected.at(i)->drawBoundingRect(canvas, invScale);
        selected.at(i)->drawAllCanvasControls(canvas, mCurrentMode, invScale, ctrlShift);
        canvas->restore();
    }
    for (const auto nullObject : mNullObjects) {
        canvas->save();
        nullObject->drawNullObject(canvas, mCurrentMode, invScale, ctrlShift);
        canvas->restore();
    }
}

void Canvas::drawHoverAndRubberBand(kCanvas* const canvas, const float invScale, const float dash)
{
    if (mGesture.selecting) {
        const QRectF& rect = mGesture.selectionRect;
        // Both strokes share one dash pattern, so the wider one shows as an edge around the
        // thinner one on top.
        kPaint outer = strokePaint(QColor(0, 55, 255), 2 * invScale);
        outer.setDash({dash, dash}, 0);
        canvas->drawRect(toSkRect(rect), outer);
        kPaint inner = strokePaint(QColor(150, 150, 255), invScale);
        inner.setDash({dash, dash}, 0);
        canvas->drawRect(toSkRect(rect), inner);
    }
    // One highlight at most: a point wins over a segment, a segment over a box, and a box gets
    // none while a segment is being dragged.
    if (mHoveredPoint) {
        mHoveredPoint->drawHovered(canvas, invScale);
    } else if (mHoveredNormalSegment.isValid()) {
        mHoveredNormalSegment.drawHoveredSk(canvas, invScale);
    } else if (mHoveredBox && !mGesture.currentNormalSegment.isValid()) {
        mHoveredBox->drawHoveredSk(canvas, invScale);
    }
}
