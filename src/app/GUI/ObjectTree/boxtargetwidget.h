#ifndef BOXTARGETWIDGET_H
#define BOXTARGETWIDGET_H

#include "conncontext.h"

#include <QPointer>
#include <QWidget>

class BoxTargetProperty;
class QMenu;

// A row's field showing the box a property points to; a click offers the owning box's
// siblings, and a box dragged from a tree list can be dropped on it.
class BoxTargetWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BoxTargetWidget(QWidget* parent = nullptr);

    void setTargetProperty(BoxTargetProperty* property);
    // the chooser's entries; null when the property has no owning box in a group
    QMenu* createChooserMenu();

signals:
    // a target was chosen or dropped; the holder of the document ends the action
    void editFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool mDragging = false;
    ConnContext mTargetConnections;
    QPointer<BoxTargetProperty> mProperty;
};

#endif // BOXTARGETWIDGET_H
