/*
 * Turns mouse, tablet and menu input into calls on the tool of the current mode. A press sets up
 * mGesture and mPressedPoint, moves then drag or stretch a rubber band, and the release finishes
 * the step and clears the pressed state. Moves with no button down and no grab update the hovered
 * point, segment and box, which the next double click or context menu acts on. A transform can
 * also run with the mouse grabbed: the left release ends it and the right release cancels it.
 */
#include "CanvasTools/canvastools.h"
#include "MovablePoints/pathpivot.h"
#include "boxclipboard.h"
#include "boxesclipboard.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "document.h"
#include "exceptions.h"
#include "kevent.h"
#include "modalhooks.h"
#include "painttarget.h"
#include "sceneactions.h"
#include "typemenu.h"

#include <QMenu>

CanvasTool& Canvas::currentTool() const
{
    return mTools->forMode(mCurrentMode);
}

ToolCursor Canvas::toolCursor(const CanvasMode mode) const
{
    return mTools->forMode(mode).cursor();
}

// while a stylus stroke is down or the scene plays or renders
bool Canvas::ignoresPointer() const
{
    return mTools->paint.isStylusDrawing() || mPreviewing || mRenderingPreview || mRenderingOutput;
}

// The tool's pointerPress() is asked first and can claim a press of any button; what it declines
// goes on for the left button alone. Presses during a grab are dropped, since a grabbed transform
// ends on the release.
void Canvas::mousePressEvent(const kMouseEvent& e)
{
    if (ignoresPointer() || e.mouseGrabbing)
        return;
    if (currentTool().pointerPress(e))
        return;
    if (e.button == Qt::LeftButton)
        handleLeftButtonMousePress(e);
}

void Canvas::handleLeftButtonMousePress(const kMouseEvent& e)
{
    // the press that ends a keyboard transform is handled by its release
    if (e.mouseGrabbing)
        return;
    mGesture.doubleClick = false;
    // Marks that no drag step has run yet. The transform code reads it to tell its first step from
    // later ones, and the release of a segment reads it to tell a click from a drag.
    mGesture.startTransform = true;
    const qreal invScale = 1 / e.scale;
    setPressedPoint(getPointAtAbsPos(e.pos, mCurrentMode, invScale));
    // A press on the pivot selects it and stops here, so the tool's press() is not called. A
    // selected pivot is what pivotScaleOrRotateStep() looks for to drag it. The lambda passed
    // along tells how to deselect it again.
    if (mRotPivot->isPointAtAbsPos(e.pos, mCurrentMode, invScale)) {
        const auto pivot = mRotPivot.get();
        pivot->setSelected(true, [pivot]() { pivot->setSelected(false, nullptr); });
        return;
    }
    currentTool().press(e);
}

void Canvas::mouseMoveEvent(const kMouseEvent& e)
{
    if (ignoresPointer())
        return;
    CanvasTool& tool = currentTool();
    bool grabWanted = false;
    if (e.buttons & Qt::LeftButton) {
        if (tool.pointerDrag(e))
            return;
        // from the press: a quick drag's first step may land far from it
        if (mGesture.startTransform && tool.startsRubberBand())
            startSelectionAtPoint(e.lastPressPos);
        grabWanted = true;
    } else if (!e.mouseGrabbing) {
        updateHovered(e);
        return;
    }
    // With the mouse grabbed, moves get here even with no button down, which lets a transform
    // started without a press follow the pointer.
    bool dispatched = true;
    if (mGesture.selecting) {
        moveSecondSelectionPoint(e.pos);
    } else if (!tool.drag(e)) {
        mGesture.startTransform = false;
        dispatched = false;
    }
    // The flag is cleared only after the step, because the first step has to see it set. A rubber
    // band returns before the grab below.
    if (dispatched) {
        const bool selecting = mGesture.selecting;
        mGesture.startTransform = false;
        if (selecting)
            return;
    }
    if (!e.mouseGrabbing && grabWanted)
        e.grabMouse();
}

void Canvas::mouseReleaseEvent(const kMouseEvent& e)
{
    // Tests the three flags instead of calling ignoresPointer(), so a release still reaches the
    // tool while a stylus stroke is down.
    if (mPreviewing || mRenderingPreview || mRenderingOutput)
        return;
    if (e.button == Qt::RightButton) {
        if (!currentTool().rightRelease(e))
            handleRightButtonMouseRelease(e);
        return;
    }
    if (e.button != Qt::LeftButton)
        return;
    schedulePivotUpdate();
    if (currentTool().pointerRelease(e))
        return;
    handleLeftMouseRelease(e);
    mGesture.pressedBox = nullptr;
    // The point just let go becomes the hovered one, so its highlight stays without another move.
    // It has to be read before the pressed point is cleared on the next line.
    mHoveredPoint = mPressedPoint.get();
    setPressedPoint(nullptr);
}

void Canvas::handleLeftMouseRelease(const kMouseEvent& e)
{
    if (e.mouseGrabbing)
        e.releaseMouse();
    // A segment drag ends here without the tool's release(). If startTransform is still set, no
    // drag step ran and there is nothing to finish. The segment is handed to the hovered one
    // before it is cleared, so it stays highlighted.
    auto& segment = mGesture.currentNormalSegment;
    if (segment.isValid()) {
        if (!mGesture.startTransform)
            segment.finishPassThroughTransform();
        mHoveredNormalSegment = segment;
        mHoveredNormalSegment.generateSkPath();
        segment.clear();
        return;
    }
    // The release that follows a double click must not reach the tool as the end of a plain click.
    if (mGesture.doubleClick)
        return;
    currentTool().release(e);
    mValueInput.clearAndDisableInput();
    mGesture.transformMode = TransformMode::none;
}

// Tries the hovered things in order: a point goes to the tool, a group is entered, another box
// goes to the tool, and a segment does nothing. A double click on empty space leaves the current
// group for its parent. A link to a group is not entered but treated as a plain box.
void Canvas::mouseDoubleClickEvent(const kMouseEvent& e)
{
    if (e.modifiers & Qt::ShiftModifier)
        return;
    mGesture.doubleClick = true;
    if (mHoveredPoint)
        return currentTool().doubleClickPoint(mHoveredPoint);
    if (mHoveredBox) {
        const auto group = mHoveredBox->toContainerBox();
        if (group && !mHoveredBox->isLink()) {
            setCurrentBoxesGroup(group);
            // Hovering looks among the boxes of the current container, which has just changed, so
            // the old result no longer fits.
            updateHovered(e);
            return;
        }
        return currentTool().doubleClickBox(mHoveredBox, e);
    }
    if (mHoveredNormalSegment.isValid())
        return;
    if (mCurrentContainer != this)
        setCurrentGroupParentAsCurrentGroup();
}

void Canvas::tabletEvent(const QTabletEvent* const event, const QPointF& pos)
{
    // Not held back by ignoresPointer(), which is true during a stylus stroke and would cut off
    // the rest of that stroke's events.
    currentTool().tabletEvent(event, pos);
}

void Canvas::newPaintBox(const QPointF& pos)
{
    const auto box = getPaintTarget().createPaintBox();
    if (!box)
        return;
    box->planCenterPivotPosition();
    // The box joins its container before it is placed, so the absolute position is set with that
    // parent in effect.
    mCurrentContainer->addContained(box);
    box->setAbsolutePos(pos);
    clearBoxesSelection();
    clearPointsSelection();
    addBoxToSelection(box.get());
    updatePaintBox();
}

// A menu entry's command must not end the program; whatever it did forms the action.
static void runMenuEntry(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

// During a grab the right button cancels the running transform and opens no menu. Both branches
// end in actionFinished(), so what a menu command changed is closed as an action here.
void Canvas::handleRightButtonMouseRelease(const kMouseEvent& e)
{
    if (e.mouseGrabbing) {
        cancelCurrentTransform();
        e.releaseMouse();
        mValueInput.clearAndDisableInput();
    } else {
        showContextMenu(e);
    }
    if (mDocument)
        mDocument->actionFinished();
}

void Canvas::showContextMenu(const kMouseEvent& e)
{
    // A click on an unselected point or box makes it the whole selection, or adds it with Shift
    // held. On one already selected the selection stands, and the menu gets entries from
    // everything in it.
    const bool shift = e.modifiers & Qt::ShiftModifier;
    mGesture.pressedBox = mHoveredBox;
    setPressedPoint(mHoveredPoint);
    if (const auto point = mPressedPoint.get()) {
        QMenu qMenu;
        TypeMenu<MovablePoint> menu(&qMenu, this, e.widget);
        if (point->selectionEnabled()) {
            if (!point->isSelected()) {
                if (!shift)
                    clearPointsSelection();
                addPointToSelection(point);
            }
            // A copy, so the loop stays valid if building the menu changes the selection.
            const auto points = mSelectedPoints;
            for (const auto selected : points)
                selected->canvasContextMenu(&menu);
        } else {
            point->canvasContextMenu(&menu);
        }
        ModalHooks::sExecMenu(&qMenu, e.globalPos);
    } else if (const auto box = mGesture.pressedBox.data()) {
        if (!box->isSelected()) {
            if (!shift)
                clearBoxesSelection();
            addBoxToSelection(box);
        }
        QMenu qMenu(e.widget);
        TypeMenu<Property> menu(&qMenu, this, e.widget, box);
        // the box under the click adds its entries first: those about one box are its own
        box->setupCanvasMenu(&menu);
        const auto boxes = getSelectedBoxes();
        for (const auto selected : boxes)
            selected->setupCanvasMenu(&menu);
        ModalHooks::sExecMenu(&qMenu, e.globalPos);
    } else {
        clearPointsSelection();
        clearBoxesSelection();
        QMenu qMenu(e.widget);
        addActionsToMenu(&qMenu);
        ModalHooks::sExecMenu(&qMenu, e.globalPos);
    }
}

void Canvas::addActionsToMenu(QMenu* const menu)
{
    // The entries' callbacks hold the scene through a QPointer, which turns null once the scene is
    // destroyed, so a late trigger does nothing.
    const QPointer<Canvas> scene = this;
    const auto guarded = [scene](void (Canvas::*fn)()) {
        return [scene, fn]() {
            if (scene)
                runMenuEntry([&]() { (scene->*fn)(); });
        };
    };
    if (mDocument && mDocument->getBoxesClipboard()) {
        const auto paste = menu->addAction("Paste", guarded(&Canvas::pasteAction));
        paste->setShortcut(Qt::CTRL + Qt::Key_V);
    }
    const auto linkMenu = menu->addMenu("Link Scene");
    if (mDocument) {
        for (const auto& other : mDocument->getScenes()) {
            const QPointer<Canvas> target = other.get();
            const auto entry = linkMenu->addAction(other->prp_getName(), [scene, target]() {
                if (scene && target)
                    runMenuEntry([&]() { scene->addLinkOf(target); });
            });
            // The scene's own entry is hidden and disabled, since a scene linked into itself would
            // show itself.
            if (other.get() == this) {
                entry->setEnabled(false);
                entry->setVisible(false);
            }
        }
    }
    menu->addAction("Duplicate Scene", guarded(&Canvas::duplicateScene));
    const QPointer<QWidget> parent = menu->parentWidget();
    menu->addAction("Map to Different Fps...", [scene, parent]() {
        if (scene)
            runMenuEntry([&]() { scene->mapToDifferentFps(parent); });
    });
    menu->addAction("Settings...", [scene]() {
        const auto dialogs = DialogsInterface::instance();
        if (scene && dialogs)
            dialogs->showSceneSettingsDialog(scene);
    });
}

// The copy's undo runs inside the copy's own history, which must outlive it: the copy leaves
// the document once control is back in the event loop. The record holds the copy weakly (no
// cycle through its own history); Redo only calls off a removal still to come, it never
// brings back a scene that has left the document.
static void recordDuplication(Canvas* const copy, Document* const owner)
{
    const qwptr<Canvas> weakCopy = copy->ref<Canvas>();
    const QPointer<Document> document = owner;
    // Shared by undo, redo and the queued removals. Undo, redo and undo in quick succession queue
    // two removals with the flag set; the first resets it and removes the scene, and the second
    // finds it false and returns.
    const auto removalWanted = std::make_shared<bool>(false);
    const auto undo = [weakCopy, document, removalWanted]() {
        if (!document)
            return;
        *removalWanted = true;
        const auto remove = [weakCopy, document, removalWanted]() {
            if (!*removalWanted)
                return;
            *removalWanted = false;
            if (const auto scene = weakCopy.toStrongRef())
                document->removeScene(scene);
        };
        // The document is the context object of the queued call, so the call is dropped if the
        // document is destroyed before it runs.
        QMetaObject::invokeMethod(document, remove, Qt::QueuedConnection);
    };
    const auto redo = [removalWanted]() { *removalWanted = false; };
    copy->pushUndoRedoName("Duplicate Scene");
    copy->addUndoRedo("Duplicate Scene", undo, redo);
    // a step of the copy's own, whichever scene a view shows
    if (copy->newUndoRedoSet())
        emit owner->documentChanged();
}

void Canvas::duplicateScene()
{
    if (!mDocument)
        return;
    const auto copy = mDocument->createNewScene();
    // the copy's first step takes it out again, however far the copying below gets; the
    // copying makes no steps of its own
    recordDuplication(copy, mDocument);
    // Taken after the duplication step is recorded, or that step would be blocked too. It lives to
    // the end of the method, so it covers the paste and the renaming as well.
    const auto block = copy->blockUndoRedo();
    if (copy->getCanvasWidth() != mWidth || copy->getCanvasHeight() != mHeight)
        copy->setCanvasSize(mWidth, mHeight);
    copy->setFps(mFps);
    copy->setFrameRange(mRange);
    BoxClipboard(this).paste(copy);
    copy->prp_setNameAction(prp_getName() + " copy");
}

void Canvas::mapToDifferentFps(QWidget* const parent)
{
    const double min = 1;
    const double max = 999;
    double fps = mFps;
    if (!ModalHooks::sGetDouble(parent, "Map to Different Fps", "New Fps:", fps, min, max,
                                sFpsDecimals))
        return;
    // the rate as the field showed it: confirmed untouched, nothing is mapped
    const double shown = qBound(min, QString::number(mFps, 'f', sFpsDecimals).toDouble(), max);
    if (fps == shown)
        return;
    pushUndoRedoName("Map to Different Fps");
    // The factor needs the old rate, so the scaling comes before setFps(). Going from 24 to 30
    // gives 1.25: a key at frame 48 moves to 60 and stays at two seconds.
    anim_scaleTime(0, fps / mFps);
    SceneActions::setFps(*this, fps);
}

void Canvas::updateTransformation(const kKeyEvent& e)
{
    if (mGesture.selecting)
        moveSecondSelectionPoint(e.pos);
    else
        currentTool().updateTransformation(e);
}

void Canvas::cancelCurrentTransform()
{
    currentTool().cancel();
    mValueInput.clearAndDisableInput();
    mGesture.transformMode = TransformMode::none;
}

// The pivot is tried before the boxes' points, and only in the two transform modes. The two path
// modes look at the selected boxes alone, and the other modes find nothing. The first selected box
// with a hit wins; null means no point is there.
MovablePoint* Canvas::getPointAtAbsPos(const QPointF& absPos, const CanvasMode mode,
                                       const qreal invScale)
{
    switch (mode) {
    case CanvasMode::boxTransform:
    case CanvasMode::pointTransform:
        if (mRotPivot->isPointAtAbsPos(absPos, mode, invScale))
            return mRotPivot.get();
        break;
    case CanvasMode::pathCreate:
    case CanvasMode::drawPath:
        break;
    default:
        return nullptr;
    }
    for (const auto box : getSelectedBoxes()) {
        if (const auto point = box->getPointAtAbsPos(absPos, mode, invScale))
            return point;
    }
    return nullptr;
}

void Canvas::updateHovered(const kMouseEvent& e)
{
    // The point has to come first, because the edge lookup gives up when a point is hovered.
    updateHoveredPoint(e);
    updateHoveredEdge(e);
    updateHoveredBox(e);
}

void Canvas::updateHoveredPoint(const kMouseEvent& e)
{
    mHoveredPoint = getPointAtAbsPos(e.pos, mCurrentMode, 1 / e.scale);
}

void Canvas::updateHoveredEdge(const kMouseEvent& e)
{
    if (mCurrentMode != CanvasMode::pointTransform || mHoveredPoint) {
        clearHoveredEdge();
        return;
    }
    mHoveredNormalSegment = getSegment(e);
    if (mHoveredNormalSegment.isValid())
        mHoveredNormalSegment.generateSkPath();
}

void Canvas::updateHoveredBox(const kMouseEvent& e)
{
    mHoveredBox = mCurrentContainer->getBoxAt(e.pos);
}

void Canvas::clearHovered()
{
    mHoveredPoint.clear();
    mHoveredBox.clear();
    clearHoveredEdge();
}

void Canvas::clearHoveredEdge()
{
    mHoveredNormalSegment.clear();
}
