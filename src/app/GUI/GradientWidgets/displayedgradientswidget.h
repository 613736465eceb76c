#ifndef DISPLAYEDGRADIENTSWIDGET_H
#define DISPLAYEDGRADIENTSWIDGET_H

#include "GUI/ColorWidgets/glwidget.h"
#include "conncontext.h"

#include <QList>
#include <QPointer>

#include <memory>

class Canvas;
class Gradient;
class SceneBoundGradient;

// The active scene's gradients, one drawn row each, with hover and selection borders;
// a left click selects, a right click offers to create, paste, copy, duplicate and delete.
class DisplayedGradientsWidget : public GLWidget
{
    Q_OBJECT
public:
    explicit DisplayedGradientsWidget(QWidget* parent = nullptr);

    void setCurrentScene(Canvas* scene);
    void addGradient(SceneBoundGradient* gradient);
    void removeGradient(SceneBoundGradient* gradient);
    void setSelectedGradient(Gradient* gradient);
    Gradient* selectedGradient() const;
    const QList<Gradient*>& gradients() const { return mGradients; }

    void gradientLeftPressed(int row);
    void gradientContextMenuReq(int row, const QPoint& globalPos);

    void updateHeight();
    void incTop(int dy);
    void setTop(int top);
    void updateTopGradientId();

    int hoveredRow() const { return mHoveredGradientId; }

    // what "New Gradient" makes: black to white, in the scene's list
    static SceneBoundGradient* sCreateNewGradient(Canvas& scene);
    int topRow() const { return mTopGradientId; }

signals:
    void selectionChanged(Gradient*);
    void triggered(Gradient*);
    // an edit is over; the holder of the document ends the action
    void editFinished();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintGL() override;

private:
    int rowHeight() const;
    bool canPaste() const;
    void drawRow(int row, int y);

    ConnContext mSceneConn;
    QPointer<Canvas> mScene;
    int mContextMenuGradientId = -1;
    int mDisplayedTop = 0;
    int mTopGradientId = 0;
    int mHoveredGradientId = -1;
    int mMaxVisibleGradients = 6;
    QPointer<Gradient> mSelectedGradient;
    QList<Gradient*> mGradients;
    QList<std::shared_ptr<ConnContext>> mGradientConns;
};

#endif // DISPLAYEDGRADIENTSWIDGET_H
