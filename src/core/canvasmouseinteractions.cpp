#include "Boxes/circle.h"
#include "Boxes/nullobject.h"
#include "Boxes/pathbox.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/textbox.h"
#include "MovablePoints/pathpivot.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/smartnodepoint.h"
#include "boxclipboard.h"
#include "boxesclipboard.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "document.h"
#include "exceptions.h"
#include "kevent.h"
#include "modalhooks.h"
#include "painttarget.h"
#include "typemenu.h"

#include <QMenu>
#include <QTabletEvent>

static bool isBrushPaintMode(const PaintMode mode)
{
    return mode == PaintMode::normal || mode == PaintMode::erase || mode == PaintMode::lockAlpha ||
           mode == PaintMode::colorize;
}

static PaintMode paintModeOf(const Document* const document)
{
    return document ? document->getPaintMode() : PaintMode::normal;
}

static bool isTextBox(const BoundingBox* const box)
{
    return box->getBoxType() == kBoxType::text;
}

// The new box takes the document's font before it joins the scene, so that only
// its addition is recorded.
void Canvas::createTextBoxAtPress(const QPointF& pos)
{
    const auto box = SelfRef::sCreate<TextBox>();
    if (mDocument) {
        box->setFontFamilyAndStyle(mDocument->fontFamily, mDocument->fontStyle);
        box->setFontSize(mDocument->fontSize);
    }
    createBoxAtPress(box, pos);
    mCurrentTextBox = box.get();
}

void Canvas::openTextEditor(BoundingBox* const textBox, QWidget* const parent)
{
    if (const auto text = dynamic_cast<TextBox*>(textBox))
        text->openTextEditor(parent);
}

static SimpleBrushWrapper* brushOf(const Document* const document)
{
    return document ? document->getBrush() : nullptr;
}

void Canvas::mousePressEvent(const kMouseEvent& e)
{
    if (mStylusDrawing || mPreviewing || mRenderingPreview || mRenderingOutput || e.mouseGrabbing)
        return;
    if (mCurrentMode != CanvasMode::paint) {
        if (e.button == Qt::LeftButton)
            handleLeftButtonMousePress(e);
        return;
    }
    if (e.button != Qt::LeftButton)
        return;
    const PaintMode paintMode = paintModeOf(mDocument);
    if (isBrushPaintMode(paintMode)) {
        if (!mPaintTarget->hasPaintBox()) {
            // only the plain brush may start a surface of its own
            if (paintMode != PaintMode::normal)
                return;
            newPaintBox(e.pos);
        }
        mPaintTarget->paintPress(e.pos, e.timestamp, 0.5, 0, 0, brushOf(mDocument));
    } else if (paintMode == PaintMode::move) {
        mPaintTarget->movePress(e.pos);
    } else if (paintMode == PaintMode::crop) {
        mPaintTarget->cropPress(e.pos);
    }
}

void Canvas::handleLeftButtonMousePress(const kMouseEvent& e)
{
    // the press that ends a keyboard transform is handled by its release
    if (e.mouseGrabbing)
        return;
    mDoubleClick = false;
    mStartTransform = true;
    const qreal invScale = 1 / e.scale;
    setPressedPoint(getPointAtAbsPos(e.pos, mCurrentMode, invScale));
    if (mRotPivot->isPointAtAbsPos(e.pos, mCurrentMode, invScale)) {
        const auto pivot = mRotPivot.get();
        pivot->setSelected(true, [pivot]() { pivot->setSelected(false, nullptr); });
        return;
    }
    switch (mCurrentMode) {
    case CanvasMode::boxTransform:
        if (mHoveredPoint)
            handleMovePointMousePressEvent(e);
        else
            handleMovePathMousePressEvent(e);
        break;
    case CanvasMode::pointTransform:
        handleMovePointMousePressEvent(e);
        break;
    case CanvasMode::pathCreate:
        handleAddSmartPointMousePress(e);
        break;
    case CanvasMode::drawPath:
        drawPathPress(e);
        break;
    case CanvasMode::circleCreate: {
        const auto circle = SelfRef::sCreate<Circle>();
        createBoxAtPress(circle, e.pos);
        mCurrentCircle = circle.get();
        break;
    }
    case CanvasMode::rectCreate: {
        const auto rect = SelfRef::sCreate<RectangleBox>();
        createBoxAtPress(rect, e.pos);
        mCurrentRectangle = rect.get();
        break;
    }
    case CanvasMode::textCreate:
        createTextBoxAtPress(e.pos);
        break;
    case CanvasMode::nullCreate:
        createBoxAtPress(SelfRef::sCreate<NullObject>(), e.pos);
        break;
    case CanvasMode::pickFillStroke:
        mPressedBox = getBoxAtFromAllDescendents(e.pos);
        break;
    case CanvasMode::paint:
        break;
    }
}

void Canvas::createBoxAtPress(const qsptr<BoundingBox>& box, const QPointF& pos)
{
    box->planCenterPivotPosition();
    mCurrentContainer->addContained(box);
    box->setAbsolutePos(pos);
    clearBoxesSelection();
    addBoxToSelection(box.get());
}

void Canvas::mouseMoveEvent(const kMouseEvent& e)
{
    if (mStylusDrawing || mPreviewing || mRenderingPreview || mRenderingOutput)
        return;
    bool grabWanted = false;
    if (e.buttons & Qt::LeftButton) {
        if (mCurrentMode == CanvasMode::paint) {
            const PaintMode paintMode = paintModeOf(mDocument);
            if (isBrushPaintMode(paintMode))
                mPaintTarget->paintMove(e.pos, e.timestamp, 1.0, 0, 0, brushOf(mDocument));
            else if (paintMode == PaintMode::move)
                mPaintTarget->moveMove(e.pos);
            else if (paintMode == PaintMode::crop)
                mPaintTarget->cropMove(e.pos);
            return;
        }
        if (mStartTransform) {
            const bool onNothing = mCurrentMode == CanvasMode::pointTransform
                                       ? !mPressedPoint && !mCurrentNormalSegment.isValid()
                                       : !mPressedBox && !mPressedPoint;
            const bool moveMode = mCurrentMode == CanvasMode::pointTransform ||
                                  mCurrentMode == CanvasMode::boxTransform;
            if (moveMode && onNothing)
                startSelectionAtPoint(e.pos);
        }
        grabWanted = true;
    } else if (!e.mouseGrabbing) {
        updateHovered(e);
        return;
    }
    bool dispatched = true;
    if (mSelecting) {
        moveSecondSelectionPoint(e.pos);
    } else {
        switch (mCurrentMode) {
        case CanvasMode::boxTransform:
            if (mPressedPoint)
                handleMovePointMouseMove(e);
            else
                handleMovePathMouseMove(e);
            break;
        case CanvasMode::pointTransform:
            handleMovePointMouseMove(e);
            break;
        case CanvasMode::pathCreate:
            handleAddSmartPointMouseMove(e);
            break;
        case CanvasMode::drawPath:
            drawPathMove(e);
            break;
        case CanvasMode::circleCreate:
        case CanvasMode::rectCreate:
            shapeToolMove(e);
            break;
        default:
            mStartTransform = false;
            dispatched = false;
            break;
        }
    }
    if (dispatched) {
        const bool selecting = mSelecting;
        mStartTransform = false;
        if (selecting)
            return;
    }
    if (!e.mouseGrabbing && grabWanted)
        e.grabMouse();
}

// Shift makes circles round and rectangles square, keeping the drag's signs.
void Canvas::shapeToolMove(const kMouseEvent& e)
{
    QPointF d = e.pos - e.lastPressPos;
    const bool shift = e.modifiers & Qt::ShiftModifier;
    if (mCurrentMode == CanvasMode::circleCreate) {
        if (!mCurrentCircle)
            return;
        if (shift) {
            const qreal len = std::hypot(d.x(), d.y());
            d = QPointF(len, len);
        }
        mCurrentCircle->moveRadiusesByAbs(d);
        return;
    }
    if (!mCurrentRectangle)
        return;
    if (shift) {
        const qreal larger = qMax(d.x(), d.y());
        d = QPointF(larger, larger);
    }
    mCurrentRectangle->moveSizePointByAbs(d);
}

void Canvas::mouseReleaseEvent(const kMouseEvent& e)
{
    if (mPreviewing || mRenderingPreview || mRenderingOutput)
        return;
    if (e.button == Qt::RightButton) {
        if (mCurrentMode == CanvasMode::paint)
            return;
        if (mCurrentMode == CanvasMode::drawPath)
            return drawPathClear();
        return handleRightButtonMouseRelease(e);
    }
    if (e.button != Qt::LeftButton)
        return;
    schedulePivotUpdate();
    if (mCurrentMode == CanvasMode::paint) {
        const PaintMode paintMode = paintModeOf(mDocument);
        if (isBrushPaintMode(paintMode))
            mPaintTarget->paintRelease();
        else if (paintMode == PaintMode::move)
            mPaintTarget->moveRelease(e.pos);
        else if (paintMode == PaintMode::crop)
            mPaintTarget->cropRelease(e.pos);
        return;
    }
    handleLeftMouseRelease(e);
    mPressedBox = nullptr;
    mHoveredPoint = mPressedPoint.get();
    setPressedPoint(nullptr);
}

void Canvas::handleLeftMouseRelease(const kMouseEvent& e)
{
    if (e.mouseGrabbing)
        e.releaseMouse();
    if (mCurrentNormalSegment.isValid()) {
        if (!mStartTransform)
            mCurrentNormalSegment.finishPassThroughTransform();
        mHoveredNormalSegment = mCurrentNormalSegment;
        mHoveredNormalSegment.generateSkPath();
        mCurrentNormalSegment.clear();
        return;
    }
    if (mDoubleClick)
        return;
    switch (mCurrentMode) {
    case CanvasMode::boxTransform:
        if (mPressedPoint) {
            handleMovePointMouseRelease(e);
            clearPointsSelection();
        } else {
            handleMovePathMouseRelease(e);
        }
        break;
    case CanvasMode::pointTransform:
        handleMovePointMouseRelease(e);
        break;
    case CanvasMode::pathCreate:
        handleAddSmartPointMouseRelease(e);
        break;
    case CanvasMode::drawPath:
        if (mDocument && mDocument->drawPathManual)
            mManualDrawPathState = 1;
        else
            drawPathFinish(1 / e.scale);
        break;
    case CanvasMode::textCreate:
        if (mCurrentTextBox)
            openTextEditor(mCurrentTextBox, e.widget);
        break;
    case CanvasMode::pickFillStroke:
        pickPaintSettingsRelease(e);
        break;
    default:
        break;
    }
    mValueInput.clearAndDisableInput();
    mTransformMode = TransformMode::none;
}

void Canvas::pickPaintSettingsRelease(const kMouseEvent& e)
{
    const auto picked = mPressedBox ? mPressedBox->toPathBox() : nullptr;
    if (!picked)
        return;
    const bool ctrl = e.modifiers & Qt::ControlModifier;
    const bool shift = e.modifiers & Qt::ShiftModifier;
    for (const auto box : getSelectedBoxes()) {
        const auto target = box->toPathBox();
        if (!target)
            continue;
        if (ctrl && shift)
            target->duplicateStrokeSettingsFrom(picked->getStrokeSettings());
        else if (ctrl)
            target->duplicateFillSettingsFrom(picked->getFillSettings());
        else if (shift)
            target->duplicateStrokeSettingsNotAnimatedFrom(picked->getStrokeSettings());
        else
            target->duplicateFillSettingsNotAnimatedFrom(picked->getFillSettings());
    }
}

void Canvas::mouseDoubleClickEvent(const kMouseEvent& e)
{
    if (e.modifiers & Qt::ShiftModifier)
        return;
    mDoubleClick = true;
    if (mHoveredPoint) {
        const auto node = mHoveredPoint->isSmartNodePoint()
                              ? static_cast<SmartNodePoint*>(mHoveredPoint.get())
                              : nullptr;
        if (mCurrentMode == CanvasMode::pointTransform && node && node->getHandler()) {
            node->getHandler()->addAllPointsToSelection(
                [this](MovablePoint* pt) { addPointToSelection(pt); }, mCurrentMode);
        }
        return;
    }
    if (mHoveredBox) {
        const auto group = mHoveredBox->toContainerBox();
        if (group && !mHoveredBox->isLink()) {
            setCurrentBoxesGroup(group);
            updateHovered(e);
            return;
        }
        const bool moveMode =
            mCurrentMode == CanvasMode::boxTransform || mCurrentMode == CanvasMode::pointTransform;
        if (!moveMode)
            return;
        if (isTextBox(mHoveredBox)) {
            e.releaseMouse();
            openTextEditor(mHoveredBox, e.widget);
        } else if (mCurrentMode == CanvasMode::boxTransform && mHoveredBox->toSmartVectorPath()) {
            if (mDocument)
                mDocument->setCanvasMode(CanvasMode::pointTransform);
            else
                setCanvasMode(CanvasMode::pointTransform);
        }
        return;
    }
    if (mHoveredNormalSegment.isValid())
        return;
    if (mCurrentContainer != this)
        setCurrentGroupParentAsCurrentGroup();
}

void Canvas::tabletEvent(const QTabletEvent* const event, const QPointF& pos)
{
    if (mCurrentMode != CanvasMode::paint)
        return;
    const auto brush = brushOf(mDocument);
    if (event->type() == QEvent::TabletRelease || event->buttons() & Qt::MiddleButton) {
        mStylusDrawing = false;
        mPaintTarget->paintRelease();
    } else if (event->type() == QEvent::TabletPress) {
        if (event->button() != Qt::LeftButton)
            return;
        mStylusDrawing = true;
        if (!mPaintTarget->hasPaintBox())
            newPaintBox(pos);
        mPaintTarget->paintPress(pos, event->timestamp(), event->pressure(), event->xTilt(),
                                 event->yTilt(), brush);
    } else if (event->type() == QEvent::TabletMove && mStylusDrawing) {
        mPaintTarget->paintMove(pos, event->timestamp(), event->pressure(), event->xTilt(),
                                event->yTilt(), brush);
    }
}

void Canvas::newPaintBox(const QPointF& pos)
{
    const auto box = mPaintTarget->createPaintBox();
    if (!box)
        return;
    box->planCenterPivotPosition();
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
    const bool shift = e.modifiers & Qt::ShiftModifier;
    mPressedBox = mHoveredBox;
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
            const auto points = mSelectedPoints;
            for (const auto selected : points)
                selected->canvasContextMenu(&menu);
        } else {
            point->canvasContextMenu(&menu);
        }
        ModalHooks::sExecMenu(&qMenu, e.globalPos);
    } else if (const auto box = mPressedBox.data()) {
        if (!box->isSelected()) {
            if (!shift)
                clearBoxesSelection();
            addBoxToSelection(box);
        }
        QMenu qMenu(e.widget);
        TypeMenu<Property> menu(&qMenu, this, e.widget);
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

void Canvas::duplicateScene()
{
    if (!mDocument)
        return;
    const auto copy = mDocument->createNewScene();
    if (copy->getCanvasWidth() != mWidth || copy->getCanvasHeight() != mHeight)
        copy->setCanvasSize(mWidth, mHeight);
    copy->setFps(mFps);
    copy->setFrameRange(mRange);
    BoxClipboard(this).paste(copy);
    copy->prp_setNameAction(prp_getName() + " copy");
}

void Canvas::mapToDifferentFps(QWidget* const parent)
{
    double fps = mFps;
    if (!ModalHooks::sGetDouble(parent, "Map to Different Fps", "New Fps:", fps, 1, 999, 2))
        return;
    anim_scaleTime(0, fps / mFps);
    setFps(fps);
}

void Canvas::updateTransformation(const kKeyEvent& e)
{
    if (mSelecting) {
        moveSecondSelectionPoint(e.pos);
        return;
    }
    switch (mCurrentMode) {
    case CanvasMode::boxTransform:
        if (mPressedPoint)
            handleMovePointMouseMove(e);
        else
            handleMovePathMouseMove(e);
        break;
    case CanvasMode::pointTransform:
        handleMovePointMouseMove(e);
        break;
    case CanvasMode::pathCreate:
        handleAddSmartPointMouseMove(e);
        break;
    default:
        break;
    }
}

void Canvas::cancelCurrentTransform()
{
    if (mCurrentMode == CanvasMode::pointTransform) {
        if (mCurrentNormalSegment.isValid())
            mCurrentNormalSegment.cancelPassThroughTransform();
        else
            cancelSelectedPointsTransform();
    } else if (mCurrentMode == CanvasMode::boxTransform) {
        if (mRotPivot->isSelected())
            mRotPivot->cancelTransform();
        else
            cancelSelectedBoxesTransform();
    }
    mValueInput.clearAndDisableInput();
    mTransformMode = TransformMode::none;
}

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
