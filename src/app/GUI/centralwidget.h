#ifndef CENTRALWIDGET_H
#define CENTRALWIDGET_H

#include "canvasmode.h"

#include <QWidget>

// The main window's central area: the layout's canvas side fills it, and two bookmark
// strips (brushes left, colours right) float over its edges while the paint tool is on.
class CentralWidget : public QWidget
{
    Q_OBJECT
public:
    // Takes the three as children, the centre first so the strips lie above it. Either
    // strip may be null until the bookmark strips exist.
    CentralWidget(QWidget* left, QWidget* center, QWidget* right, QWidget* parent = nullptr);

    // the user's choice, from the view menu
    void setBookmarksVisible(bool visible);
    // the document's tool mode
    void setCanvasMode(CanvasMode mode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateVisibility();
    void updateSideWidgets();
    void fitStrip(QWidget* strip);

    bool mBookmarksShown = true;
    CanvasMode mCanvasMode = CanvasMode::boxTransform;
    QWidget* mLeft;
    QWidget* mCenter;
    QWidget* mRight;
};

#endif // CENTRALWIDGET_H
