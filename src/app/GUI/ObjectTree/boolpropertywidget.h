#ifndef BOOLPROPERTYWIDGET_H
#define BOOLPROPERTYWIDGET_H

#include <QPointer>
#include <QWidget>

class BoolProperty;
class BoolPropertyContainer;

// A painted check box of a row, bound to an on/off property or to a group of properties
// with an on/off value of its own.
class BoolPropertyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BoolPropertyWidget(QWidget* parent = nullptr);

    void setTarget(BoolProperty* property);
    void setTarget(BoolPropertyContainer* container);

signals:
    // a switch is over; the holder of the document ends the action
    void editFinished();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void enterEvent(QEvent*) override;
    void leaveEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool mHovered = false;
    QPointer<BoolProperty> mTarget;
    QPointer<BoolPropertyContainer> mTargetContainer;
};

#endif // BOOLPROPERTYWIDGET_H
