#ifndef TRIGGERLABEL_H
#define TRIGGERLABEL_H

#include <QLabel>

// A label that reports left presses and where a right press asks for a menu.
class TriggerLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TriggerLabel(QWidget* parent = nullptr);

signals:
    void triggered();
    void requestContextMenu(QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

#endif // TRIGGERLABEL_H
