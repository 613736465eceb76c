#ifndef CLOSESIGNALINGDOCKWIDGET_H
#define CLOSESIGNALINGDOCKWIDGET_H

#include <QDockWidget>

// A dock whose close button only asks: the owner hides it through the menu entry that
// follows madeVisible, so the entry and the dock never disagree.
class CloseSignalingDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit CloseSignalingDockWidget(const QString& title, QWidget* parent = nullptr);

signals:
    void madeVisible(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

#endif // CLOSESIGNALINGDOCKWIDGET_H
