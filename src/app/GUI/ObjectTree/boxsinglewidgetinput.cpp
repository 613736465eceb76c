// What a tree row does on its buttons, clicks, context menu and drags.
#include "boxsinglewidget.h"

#include "Animators/graphanimator.h"
#include "Boxes/containerbox.h"
#include "Boxes/keffect.h"
#include "GUI/outermostwidget.h"
#include "GUI/reported.h"
#include "RasterEffects/rastereffect.h"
#include "boxscroller.h"
#include "graphselection.h"
#include "modalhooks.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"
#include "typemenu.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QtMath>

// Handlers here end an applied change by coming through this call. Guards that return early skip
// it, so a click that changed nothing does not end an action.
void BoxSingleWidget::finishRowAction()
{
    emit editFinished();
}

// A failing row command is reported once; its action still ends.
void BoxSingleWidget::runReported(const std::function<void()>& fn)
{
    // A command that fails part way does not reach its own finishRowAction, so the call is made
    // here on failure only. Making it after a success too would end the same action twice.
    if (!gReported(fn))
        finishRowAction();
}

// A target that is not an animator is left alone, and then no action is ended either.
void BoxSingleWidget::switchRecording()
{
    SingleWidgetTarget* const target = getTarget();
    if (!target || !target->toAnimator())
        return;
    target->toAnimator()->anim_switchRecording();
    finishRowAction();
    update();
}

void BoxSingleWidget::switchContent()
{
    SWT_Abstraction* const abstraction = getTargetAbstraction();
    if (!abstraction)
        return;
    abstraction->switchContentVisible();
    finishRowAction();
}

void BoxSingleWidget::switchVisible()
{
    SingleWidgetTarget* const target = getTarget();
    if (!target)
        return;
    // The first match wins: a box or sound, then an effect, then a graph, whose switch shows or
    // hides it in the keys view. A target of another kind stays as it is, yet the action still
    // ends and the row repaints.
    if (kBoxOrSound* const boxOrSound = target->tokBoxOrSound()) {
        boxOrSound->switchVisible();
    } else if (const auto effect = dynamic_cast<kEffect*>(target)) {
        effect->switchVisible();
    } else if (const auto graph = dynamic_cast<GraphAnimator*>(target)) {
        switchGraph(graph);
    }
    finishRowAction();
    update();
}

void BoxSingleWidget::switchLocked()
{
    SingleWidgetTarget* const target = getTarget();
    if (!target || !target->tokBoxOrSound())
        return;
    target->tokBoxOrSound()->switchLocked();
    finishRowAction();
    update();
}

void BoxSingleWidget::switchHwSupport()
{
    const auto effect = dynamic_cast<RasterEffect*>(getTarget());
    if (!effect)
        return;
    effect->switchInstanceHwSupport();
    finishRowAction();
}

void BoxSingleWidget::promoteToLayer()
{
    // promoteTarget decides whether there is a group to promote; null means nothing is done and no
    // action ends.
    ContainerBox* const group = promoteTarget();
    if (!group)
        return;
    group->promoteToLayer();
    finishRowAction();
}

void BoxSingleWidget::clearHighlight()
{
    mHighlighted = false;
    update();
}

bool BoxSingleWidget::onName(const QPointF& pos) const
{
    // The position is rounded first and both edges count. With the fill widget at x 40 and 100
    // wide, 39.6 rounds to 40 and is on the name, as is 140, while 141 is not.
    const int x = qRound(pos.x());
    return x >= mFillWidget->x() && x <= mFillWidget->x() + mFillWidget->width();
}

// Selects the target unless it is selected already; boxes and sounds through their scene.
static void selectUnlessSelected(Property* const property, const bool shift)
{
    // A box or sound takes the first path only if it is also a bounding box or an independent
    // sound. Any other property, including a sound that is neither, is selected through the
    // property's own prp_ calls.
    kBoxOrSound* const boxOrSound = property->tokBoxOrSound();
    if (boxOrSound && (property->toBoundingBox() || property->tokIndependentSound())) {
        if (!boxOrSound->isSelected())
            boxOrSound->selectionChangeTriggered(shift);
    } else if (!property->prp_isSelected()) {
        property->prp_selectionChangeTriggered(shift);
    }
}

// Uses the target without a null check of its own; pressName calls it only after finding a target
// abstraction. The highlight marks the row for as long as its menu is open.
void BoxSingleWidget::openContextMenu(const QPoint& globalPos, const bool shift)
{
    mHighlighted = true;
    update();
    QMenu menu(this);
    if (Property* const property = getTarget()->toProperty()) {
        // The target is selected before the menu is filled and opened, so the clicked row already
        // belongs to the selection when an entry runs.
        selectUnlessSelected(property, shift);
        // typeMenu ends with this block, before the menu opens. Whatever is put into the menu here
        // must not keep a pointer to typeMenu itself.
        TypeMenu<Property> typeMenu(&menu, mParent->getCurrentScene(), gOutermostWidget(this),
                                    property);
        property->prp_setupTreeViewMenu(&typeMenu);
    }
    ModalHooks::sExecMenu(&menu, globalPos);
    clearHighlight();
}

void BoxSingleWidget::pressName(QMouseEvent* const event)
{
    if (!getTargetAbstraction() || !onName(event->localPos()))
        return;
    if (event->button() == Qt::RightButton) {
        openContextMenu(event->screenPos().toPoint(), event->modifiers() & Qt::ShiftModifier);
    } else {
        // Arms a drag for moveName, which does nothing without it. The comparison is strict and
        // unrounded, so with the fill widget at 40 a press at 39.7 or exactly 40 is on the name
        // but arms no drag.
        mDragPressPos = mFillWidget->x() < event->localPos().x();
        mPressX = qRound(event->localPos().x());
        mPressY = qRound(event->localPos().y());
    }
    finishRowAction();
}

void BoxSingleWidget::moveName(QMouseEvent* const event)
{
    if (!getTargetAbstraction() || !mDragPressPos || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->localPos().toPoint();
    // The distance is the sum of both axes, as Qt's drag distance expects. With a start distance
    // of 10, a move of 6 across and 4 down starts the drag, and 5 and 4 does not.
    const int distance = qAbs(pos.x() - mPressX) + qAbs(pos.y() - mPressY);
    if (distance < QApplication::startDragDistance())
        return;
    startDrag();
}

void BoxSingleWidget::startDrag()
{
    SingleWidgetTarget* const target = getTarget();
    const QString name = target->toProperty() ? target->toProperty()->prp_getName() : QString();
    const int h = kSizesUI::widget.get();
    const auto drag = new QDrag(this);
    // The picture is as wide as the name's indent, the name and one row height together: an indent
    // of 40, a name of 80 and a row of 20 give 140 pixels. A target that is no property has an
    // empty name and gets only the indent and the margin.
    QPixmap picture(fontMetrics().horizontalAdvance(name) + mFillWidget->x() + h, height());
    render(&picture, QPoint(), QRegion(), DrawWindowBackground | DrawChildren);
    drag->setPixmap(picture);
    QMimeData* const data = target->SWT_createMimeData();
    // This test comes before the highlight is set, so a target with nothing to drag leaves the row
    // unmarked. The drag has not run yet and must be deleted by hand.
    if (!data) {
        delete drag;
        return;
    }
    mHighlighted = true;
    update();
    drag->setMimeData(data);
    // the window's key filter keeps its shortcuts during the drag
    drag->installEventFilter(gOutermostWidget(this));
    // the press that armed this drag is used up
    mDragPressPos = false;
    // the drag has ended when this returns; the drag object itself may go later, with this
    // row among others, when nothing of the row may be called any more
    const QPointer<BoxSingleWidget> alive = this;
    ModalHooks::sExecDrag(drag, Qt::CopyAction | Qt::MoveAction);
    if (alive)
        clearHighlight();
}

// Completes a click by changing the selection. The highlight goes before the distance test, so a
// release too far from the press still clears it.
void BoxSingleWidget::releaseName(QMouseEvent* const event)
{
    if (!getTargetAbstraction() || !onName(event->localPos()))
        return;
    clearHighlight();
    const QPoint pos = event->localPos().toPoint();
    const QPoint moved = pos - QPoint(mPressX, mPressY);
    const int h = kSizesUI::widget.get();
    // Unlike the drag test this measures the straight line, against half a row in whole pixels.
    // For a row of 25 the limit is 12: a move of 8 and 8 (about 11.3) still counts as a click, 9
    // and 9 (about 12.7) does not.
    if (qSqrt(QPoint::dotProduct(moved, moved)) > h / 2)
        return;
    Property* const property = getTarget()->toProperty();
    if (!property)
        return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    kBoxOrSound* const boxOrSound = property->tokBoxOrSound();
    if (boxOrSound && (property->toBoundingBox() || property->tokIndependentSound())) {
        boxOrSound->selectionChangeTriggered(shift);
        finishRowAction();
    } else {
        property->prp_selectionChangeTriggered(shift);
    }
}

void BoxSingleWidget::mouseDoubleClickEvent(QMouseEvent* const event)
{
    if (getTargetAbstraction() && !(event->modifiers() & Qt::ShiftModifier))
        finishRowAction();
}

// Toggles the graph in the keys view and does nothing while there is no such view. Ending the
// action is left to switchVisible.
void BoxSingleWidget::switchGraph(GraphAnimator* const graph)
{
    GraphSelection* const keysView = mParent->getKeysView();
    if (!keysView)
        return;
    if (keysView->graphIsSelectedForGraph(graph))
        keysView->graphRemoveViewedAnimator(graph);
    else
        keysView->graphAddViewedAnimator(graph);
}

void BoxSingleWidget::mousePressEvent(QMouseEvent* const event)
{
    runReported([&]() { pressName(event); });
}

void BoxSingleWidget::mouseMoveEvent(QMouseEvent* const event)
{
    runReported([&]() { moveName(event); });
}

void BoxSingleWidget::mouseReleaseEvent(QMouseEvent* const event)
{
    runReported([&]() { releaseName(event); });
}
