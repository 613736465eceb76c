/*
 * Paints the name of a property's target box and gives two ways to change it: a chooser menu built
 * afresh on a left press, and a drop whose data goes to the property. Both finish by emitting
 * editFinished, while the property's targetSet signal brings the repaint. The property is held
 * through a QPointer and may vanish, so painting, choosing and dropping test it first.
 */
#include "boxtargetwidget.h"

#include "Animators/boxtargetproperty.h"
#include "Boxes/containerbox.h"
#include "modalhooks.h"

#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

BoxTargetWidget::BoxTargetWidget(QWidget* const parent) : QWidget(parent)
{
    // a class of its own keeps the style sheet's plain-widget background
    setAttribute(Qt::WA_StyledBackground);
    setAcceptDrops(true);
    setMaximumWidth(150);
}

void BoxTargetWidget::setTargetProperty(BoxTargetProperty* const property)
{
    // The former property's connections go first, or the field would keep repainting for a
    // property it no longer shows.
    mTargetConnections.clear();
    mProperty = property;
    if (property)
        mTargetConnections << connect(property, &BoxTargetProperty::targetSet, this,
                                      qOverload<>(&QWidget::update));
    update();
}

QMenu* BoxTargetWidget::createChooserMenu()
{
    if (!mProperty)
        return nullptr;
    BoundingBox* const owner = mProperty->firstBoxAbove();
    ContainerBox* const group = owner ? owner->getParentGroup() : nullptr;
    if (!group)
        return nullptr;
    // The entries hold a guarded copy, so one triggered after the property is gone sets nothing.
    const QPointer<BoxTargetProperty> property = mProperty;
    BoundingBox* const current = property->getTarget();
    const auto menu = new QMenu(this);
    const auto addEntry = [&](const QString& text, BoundingBox* const box) {
        QAction* const action = menu->addAction(text, [this, property, box]() {
            if (property)
                property->setTargetAction(box);
            emit editFinished();
        });
        // The current target is ticked but cannot be chosen again. With no target, current is null
        // and matches the "-none-" entry.
        if (box == current) {
            action->setCheckable(true);
            action->setChecked(true);
            action->setEnabled(false);
        }
    };
    addEntry("-none-", nullptr);
    for (BoundingBox* const box : group->getContainedBoxes()) {
        // The owner is left out so that a box is not offered itself as its target.
        if (box != owner && property->acceptsTarget(box))
            addEntry(box->prp_getName(), box);
    }
    return menu;
}

void BoxTargetWidget::mousePressEvent(QMouseEvent* const event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QMenu* const menu = createChooserMenu();
    if (!menu)
        return;
    ModalHooks::sExecMenu(menu, mapToGlobal(QPoint(0, height())));
    // The menu is a child of this field and would otherwise pile up, one for each press, until the
    // field itself is destroyed.
    delete menu;
}

void BoxTargetWidget::paintEvent(QPaintEvent*)
{
    if (!mProperty)
        return;
    QPainter p(this);
    if (mProperty->SWT_isDisabled())
        p.setOpacity(.5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    // The outline turns white like the fill during an accepted drag, so the border disappears as
    // the drop cue.
    p.setPen(mDragging ? Qt::white : Qt::black);
    p.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 5, 5);
    p.setPen(Qt::black);
    BoundingBox* const target = mProperty->getTarget();
    p.drawText(rect(), Qt::AlignCenter, target ? target->prp_getName() : "-none-");
}

void BoxTargetWidget::dragEnterEvent(QDragEnterEvent* const event)
{
    // Qt sends no move or drop events after an ignored enter, which is why dragMoveEvent can
    // accept without testing the data again.
    if (!mProperty || !mProperty->SWT_dropSupport(event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    mDragging = true;
    update();
}

void BoxTargetWidget::dragMoveEvent(QDragMoveEvent* const event)
{
    event->acceptProposedAction();
}

void BoxTargetWidget::dragLeaveEvent(QDragLeaveEvent* const event)
{
    mDragging = false;
    update();
    event->accept();
}

void BoxTargetWidget::dropEvent(QDropEvent* const event)
{
    if (!mProperty)
        return;
    mProperty->SWT_drop(event->mimeData());
    mDragging = false;
    update();
    emit editFinished();
}
