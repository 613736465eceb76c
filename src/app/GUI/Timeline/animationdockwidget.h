#ifndef ANIMATIONDOCKWIDGET_H
#define ANIMATIONDOCKWIDGET_H

#include <QToolBar>

class KeysView;

// The graph editor's commands, floating at the bottom of the keys view in graph view.
class AnimationDockWidget : public QToolBar
{
public:
    AnimationDockWidget(QWidget* parent, KeysView* keysView);

protected:
    // the style sheet's background, which a plain tool bar does not paint
    void paintEvent(QPaintEvent*) override;
};

#endif // ANIMATIONDOCKWIDGET_H
