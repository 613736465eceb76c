/*
 * Turns the window's mouse, tablet, wheel, drag and key input into calls on the shown scene, with
 * positions mapped to scene coordinates. The work on scene, view and actions runs inside guarded,
 * which reports a std::exception instead of letting it reach Qt. Event objects carry the previous
 * mouse and press positions, so a handler builds its event first and stores the new positions
 * after the scene has answered. The scene can take or give back the mouse through the callbacks in
 * each event, so mMouseGrabbing may change during a call. afterInput refreshes while an action
 * goes on; afterAction closes it.
 */
#include "canvaswindow.h"

#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "kevent.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWheelEvent>

namespace {

// Takes the buttons that are held, not the one that changed. On a release the freed button is no
// longer among them, so mouseReleaseEvent has to look at button() instead.
bool pansView(const Qt::MouseButtons buttons)
{
    return buttons & (Qt::RightButton | Qt::MiddleButton);
}

} // namespace

void CanvasWindow::grabMouse()
{
    // The flag goes into the next event objects and decides which keys runKeyTable accepts, so it
    // must change together with Qt's grab. The QWidget:: prefix is needed: this method hides the
    // base one and would otherwise call itself.
    mMouseGrabbing = true;
    QWidget::grabMouse();
    if (mActions)
        mActions->smoothChange = true;
}

void CanvasWindow::releaseMouse()
{
    // Counterpart of grabMouse: ends the smooth change that was begun there. Scene callbacks, a
    // left release and a failure in guarded all come through here.
    mMouseGrabbing = false;
    QWidget::releaseMouse();
    if (mActions)
        mActions->finishSmoothChange();
}

bool CanvasWindow::guarded(const std::function<void()>& work, const bool endsAction)
{
    // Only the pointer is kept in the catch block; clean-up and report follow after it. Exceptions
    // not derived from std::exception pass through.
    std::exception_ptr failure;
    try {
        work();
        return true;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // what failed must not keep the mouse, nor leave the action open; the box takes the mouse
    if (mMouseGrabbing)
        releaseMouse();
    gPrintExceptionCritical(failure);
    if (!endsAction)
        return false;
    // Ending the action can fail as well. That is reported here too, since Qt does not support
    // exceptions leaving an event handler.
    try {
        mDocument.actionFinished();
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
    return false;
}

void CanvasWindow::afterInput()
{
    // The pivot is brought up to date before the repaint is requested. Unlike afterAction this
    // leaves the action open, so a drag can pass here many times and still end as one.
    updatePivotIfNeeded();
    update();
    mDocument.updateScenes();
}

void CanvasWindow::afterAction()
{
    // Same refresh as afterInput, but actionFinished closes the action, so this belongs at the end
    // of a gesture.
    updatePivotIfNeeded();
    update();
    mDocument.actionFinished();
}

kMouseEvent CanvasWindow::mouseEvent(const QPointF& pos, const QMouseEvent* const event)
{
    // m11 is the zoom, as the view scales uniformly. Both callbacks capture this, so the event
    // must not outlive the window.
    return kMouseEvent(
        pos, mPrevMousePos, mPrevPressPos, mMouseGrabbing, mViewTransform.m11(), event,
        [this]() { releaseMouse(); }, [this]() { grabMouse(); }, this);
}

void CanvasWindow::mousePressEvent(QMouseEvent* const event)
{
    guarded([&]() {
        // Any press made while the right or middle button is held belongs to the pan, a left one
        // included, and does not reach the scene.
        if (pansView(event->buttons())) {
            if (event->button() == Qt::MiddleButton)
                QApplication::setOverrideCursor(Qt::ClosedHandCursor);
            return;
        }
        // Done before the scene is checked, so a click on an empty window still moves the key
        // focus here.
        KFT_sSetCurrentTarget(this);
        KFT_setFocus();
        // a left press while a keyboard transform holds the mouse: its release ends it
        if (!mCurrentScene || (mMouseGrabbing && event->button() == Qt::LeftButton))
            return;
        const QPointF pos = mapToCanvasCoord(event->pos());
        // A press has no movement yet: current, previous and press position are all pos, not the
        // members left from earlier input.
        const kMouseEvent e(
            pos, pos, pos, mMouseGrabbing, mViewTransform.m11(), event,
            [this]() { releaseMouse(); }, [this]() { grabMouse(); }, this);
        mCurrentScene->mousePressEvent(e);
        afterInput();
        mPrevMousePos = pos;
        if (event->button() != Qt::LeftButton)
            return;
        // Only a left press sets the origin that later events report as the press position; other
        // buttons update just mPrevMousePos.
        mPrevPressPos = pos;
        // a press may have given the tool something to work on
        updateToolCursor();
    });
}

void CanvasWindow::mouseMoveEvent(QMouseEvent* const event)
{
    if (!mCurrentScene)
        return;
    guarded([&]() {
        QPointF pos = mapToCanvasCoord(event->pos());
        if (pansView(event->buttons())) {
            // Qt stacks override cursors and each needs its own restore. Without this test every
            // move of a pan would push another one.
            if (!QApplication::overrideCursor())
                QApplication::setOverrideCursor(Qt::ClosedHandCursor);
            // The difference is in scene units: at zoom 2 a drag of 10 pixels gives 5 units, which
            // shifts the view by 10 pixels again.
            translateView(pos - mPrevMousePos);
            // after the pan the cursor is over the scene point it was over before
            pos = mPrevMousePos;
        }
        mCurrentScene->mouseMoveEvent(mouseEvent(pos, event));
        // Read after the scene's handler, which may have grabbed or released the mouse. Painting
        // and plain hovering need just a repaint, without the pivot and scene updates.
        if (mCurrentScene->getCurrentCanvasMode() != CanvasMode::paint && mMouseGrabbing)
            afterInput();
        else
            update();
        mPrevMousePos = pos;
    });
}

void CanvasWindow::mouseReleaseEvent(QMouseEvent* const event)
{
    guarded([&]() {
        if (event->button() == Qt::MiddleButton) {
            // Undoes the cursor set by the middle press. The release then goes on to the scene,
            // unlike that of a right-button pan.
            QApplication::restoreOverrideCursor();
        } else if (event->button() == Qt::RightButton && QApplication::overrideCursor()) {
            // the end of a pan is not the scene's
            QApplication::restoreOverrideCursor();
            return;
        }
        if (!mCurrentScene)
            return;
        // The event is built before releaseMouse, so the scene still sees whether the mouse was
        // grabbed when the button went up.
        mCurrentScene->mouseReleaseEvent(mouseEvent(mapToCanvasCoord(event->pos()), event));
        if (event->button() == Qt::LeftButton)
            releaseMouse();
        afterAction();
    });
}

void CanvasWindow::mouseDoubleClickEvent(QMouseEvent* const event)
{
    if (!mCurrentScene)
        return;
    guarded([&]() {
        mCurrentScene->mouseDoubleClickEvent(mouseEvent(mapToCanvasCoord(event->pos()), event));
        afterAction();
    });
}

void CanvasWindow::tabletEvent(QTabletEvent* const event)
{
    if (!mCurrentScene)
        return;
    guarded([&]() {
        // Keeps the pen's fraction of a pixel: a global x of 640.25 with the widget's left edge at
        // 600 gives 40.25.
        const QPointF pos = event->globalPosF() - mapToGlobal(QPoint(0, 0));
        mCurrentScene->tabletEvent(event, mapToCanvasCoord(pos));
        if (mCurrentScene->getCurrentCanvasMode() != CanvasMode::paint)
            return;
        updateToolCursor();
        update();
    });
}

void CanvasWindow::wheelEvent(QWheelEvent* const event)
{
    const int delta = event->angleDelta().y();
    // a sideways wheel or a touchpad's zero step zooms neither way
    if (!mCurrentScene || delta == 0)
        return;
    guarded(
        [&]() {
            // Only the sign of delta counts: 120 and 15 both zoom by 1.1, and -120 by 0.9. The
            // point under the pointer stays in place.
            zoomView(event->position(), delta > 0 ? 1.1 : 0.9);
            update();
        },
        false);
}

void CanvasWindow::dragEnterEvent(QDragEnterEvent* const event)
{
    if (!event->mimeData()->hasUrls())
        return;
    guarded(
        [&]() {
            event->acceptProposedAction();
            // the drop lands in the active scene: make it this window's
            KFT_sSetCurrentTarget(this);
            KFT_setFocus();
        },
        false);
}

void CanvasWindow::dragMoveEvent(QDragMoveEvent* const event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CanvasWindow::dropEvent(QDropEvent* const event)
{
    if (!mActions)
        return;
    // The drop position is mapped through the view, so the import receives scene coordinates. A
    // failure here also ends the action.
    guarded([&]() { mActions->handleDropEvent(event, mapToCanvasCoord(event->posF()), 0); });
}

bool CanvasWindow::sceneTakesNoKeys() const
{
    return !mCurrentScene || mCurrentScene->isPreviewing() || mCurrentScene->isRenderingPreview() ||
           mCurrentScene->isRenderingOutput();
}

QPointF CanvasWindow::cursorWidgetPos() const
{
    // Key events carry no mouse position, so the cursor is asked. The result can lie outside the
    // widget, with negative coordinates for instance.
    return mapFromGlobal(QCursor::pos());
}

kKeyEvent CanvasWindow::keyEvent(const QKeyEvent* const event)
{
    return kKeyEvent(
        mapToCanvasCoord(cursorWidgetPos()), mPrevMousePos, mPrevPressPos, mMouseGrabbing,
        mViewTransform.m11(), QCursor::pos(), QGuiApplication::mouseButtons(), event,
        [this]() { releaseMouse(); }, [this]() { grabMouse(); }, this);
}

bool CanvasWindow::KFT_keyReleaseEvent(QKeyEvent* const event)
{
    // A key release matters only while a tool holds the mouse, when letting go of a modifier can
    // change the running transform.
    if (sceneTakesNoKeys() || !mMouseGrabbing)
        return false;
    guarded([&]() { mCurrentScene->handleModifierChange(keyEvent(event)); });
    return true;
}

bool CanvasWindow::KFT_keyPressEvent(QKeyEvent* const event)
{
    if (sceneTakesNoKeys())
        return false;
    // Stays true when runKeyTable throws: a key whose command failed counts as used.
    bool used = true;
    guarded([&]() { used = runKeyTable(keyEvent(event)); });
    return used;
}

namespace {

bool held(const kKeyEvent& e, const Qt::KeyboardModifiers modifiers)
{
    // Further modifiers do not matter: with Ctrl+Shift down, a test for Ctrl alone is true. Order
    // among the key table's branches therefore counts.
    return (e.modifiers & modifiers) == modifiers;
}

// runs a command of the catalogue when it can run; its key counts as used either way
bool runAction(const Action* const action)
{
    if (action && action->canExecute())
        action->execute();
    return true;
}

} // namespace

// The canvas keys, in the order they are tried: the first step that answers decides.
bool CanvasWindow::runKeyTable(const kKeyEvent& e)
{
    Canvas& scene = *mCurrentScene;
    const bool ctrl = held(e, Qt::ControlModifier);
    const bool alt = held(e, Qt::AltModifier);
    const bool shift = held(e, Qt::ShiftModifier);
    if (mMouseGrabbing) {
        // A modifier change is passed to the scene but answered as not used; other keys go on to
        // the transform's own input.
        if (scene.handleModifierChange(e))
            return false;
        if (scene.handleTransormationInputKeyEvent(e))
            return true;
    }
    // Asked before the commands below, so in paint mode the scene can claim a key that would
    // otherwise run one of them.
    if (scene.handlePaintModeKeyPress(e)) {
        update();
        return true;
    }

    // Auto-repeat is excluded so that holding Ctrl+V pastes once. The repeats match no later
    // branch and end as not used.
    if (ctrl && !e.autorepeat && mActions) {
        switch (e.key) {
        case Qt::Key_V:
            return runAction(mActions->pasteAction);
        case Qt::Key_C:
            return runAction(mActions->copyAction);
        case Qt::Key_D:
            return runAction(mActions->duplicateAction);
        case Qt::Key_X:
            return runAction(mActions->cutAction);
        }
    }
    if (e.key == Qt::Key_Delete)
        return runAction(mActions ? mActions->deleteAction : nullptr);

    const bool keypad = held(e, Qt::KeypadModifier);
    if (keypad && e.key == Qt::Key_0) {
        fitCanvasToSize();
    } else if (keypad && e.key == Qt::Key_1) {
        resetTransformation();
    } else if (e.key == Qt::Key_Plus || e.key == Qt::Key_Minus) {
        // Zooms about the cursor, not the scene's centre. Plus takes a zoom of 1 to 1.2, minus
        // takes it to 0.8.
        zoomView(cursorWidgetPos(), e.key == Qt::Key_Plus ? 1.2 : 0.8);
    } else if (e.key == Qt::Key_PageUp) {
        scene.raiseSelectedBoxes();
    } else if (e.key == Qt::Key_PageDown) {
        scene.lowerSelectedBoxes();
    } else if (e.key == Qt::Key_Home) {
        scene.raiseSelectedBoxesToTop();
    } else if (e.key == Qt::Key_End) {
        scene.lowerSelectedBoxesToBottom();
    } else if (ctrl && e.key == Qt::Key_P) {
        // Ctrl is tested before Alt, so Ctrl+Alt+P sets the parent.
        scene.setParentToLastSelected();
    } else if (alt && e.key == Qt::Key_P) {
        scene.clearParentForSelected();
    } else if (ctrl && e.key == Qt::Key_G) {
        // Ctrl+Shift+G would also hold Ctrl: it is tried first
        return runAction(!mActions ? nullptr
                         : shift   ? mActions->ungroupAction
                                   : mActions->groupAction);
    } else if (alt && e.key == Qt::Key_G) {
        scene.resetSelectedTranslation();
    } else if (alt && e.key == Qt::Key_S) {
        scene.resetSelectedScale();
    } else if (alt && e.key == Qt::Key_R) {
        scene.resetSelectedRotation();
    } else if (ctrl && (e.key == Qt::Key_Up || e.key == Qt::Key_Down)) {
        if (shift)
            scene.revertAllPointsForAllKeys();
        else
            scene.revertAllPoints();
    } else if (!mMouseGrabbing &&
               (e.key == Qt::Key_G || e.key == Qt::Key_R || e.key == Qt::Key_S)) {
        // No modifier is checked here. Alt with these keys was taken above, as was Ctrl+G.
        const bool started = e.key == Qt::Key_G   ? scene.startMovingAction(e)
                             : e.key == Qt::Key_R ? scene.startRotatingAction(e)
                                                  : scene.startScalingAction(e);
        if (started) {
            // The transform starts at the cursor without a press. Without these two lines the next
            // move would be measured from an older mouse or press position.
            mPrevMousePos = e.pos;
            mPrevPressPos = e.pos;
        }
    } else if (ctrl && (e.key == Qt::Key_Right || e.key == Qt::Key_Left)) {
        const int by = e.key == Qt::Key_Right ? 1 : -1;
        if (shift)
            scene.shiftAllPointsForAllKeys(by);
        else
            scene.shiftAllPoints(by);
    } else if (!mMouseGrabbing && e.key == Qt::Key_I) {
        if (mActions)
            mActions->invertSelectionAction();
    } else if (e.key == Qt::Key_W || e.key == Qt::Key_Q || e.key == Qt::Key_E ||
               e.key == Qt::Key_B) {
        // the paint tool's brush keys: no other mode passes them on
    } else {
        return false;
    }
    // Reached by the branches that did not return, also when a transform declined to start: the
    // key still counts as used.
    update();
    return true;
}
