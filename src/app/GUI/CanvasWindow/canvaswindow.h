#ifndef CANVASWINDOW_H
#define CANVASWINDOW_H

#include "CanvasTools/canvastool.h"
#include "GUI/keyfocustarget.h"
#include "canvasmode.h"
#include "conncontext.h"
#include "framerange.h"
#include "glwindow.h"

#include <QMatrix>
#include <QPointF>
#include <QSize>

#include <functional>

class Actions;
class Canvas;
class ContainerBox;
class Document;
class kReadStream;
class kWriteStream;
class QDomElement;
class XklReadBoxesHandler;
struct kKeyEvent;
struct kMouseEvent;

// The scene viewport: shows one scene of the document under a view the user pans and
// zooms, hands it mouse, tablet and key input in scene coordinates, counts as a view of
// that scene while shown and keeps its view with the project's layouts.
class CanvasWindow : public GLWindow, public KeyFocusTarget
{
    Q_OBJECT
public:
    // takes the keys: a new window becomes the current key-focus target
    explicit CanvasWindow(Document& document, QWidget* parent = nullptr);
    ~CanvasWindow() override;

    Canvas* getCurrentCanvas() const { return mCurrentScene; }
    bool hasNoCanvas() const { return !mCurrentScene; }
    void setCurrentCanvas(Canvas* scene);
    // none for an index outside the document's scene list
    void setCurrentCanvas(int index);

    // Scene to widget pixels; it only translates and scales uniformly, so m11 is the zoom.
    const QMatrix& getViewTransform() const { return mViewTransform; }
    // The view operations do nothing without a scene.
    // delta in scene units at the current zoom
    void translateView(const QPointF& delta);
    // the scene point under widgetPos stays there
    void zoomView(const QPointF& widgetPos, qreal factor);
    // the scene centred with a margin of the interface's widget size; once skipped
    // after a view was read from a project
    void fitCanvasToSize();
    // about the scene's centre
    void zoomInView();
    void zoomOutView();
    // scale 1, the scene centred
    void resetTransformation();
    QPointF mapToCanvasCoord(const QPointF& widgetPos) const;

    // the shown scene's write and document ids (-1 without one) and the view matrix
    void writeState(kWriteStream& dst) const;
    // The scene is found once the whole project is read. A matrix that is not a finite,
    // positive uniform scale with a translation is ignored and the window fits instead.
    void readState(kReadStream& src);
    void writeStateXKL(QDomElement& element) const;
    void readStateXKL(XklReadBoxesHandler& handler, const QDomElement& element);

    void KFT_setFocus() override;
    void KFT_clearFocus() override;

    // follows the document's tool mode with the cursor; ends a transform that holds the mouse
    void setCanvasMode(CanvasMode mode);
    // the cursor of the document's mode's tool, which may change with what the tool has
    void updateToolCursor();

    // The scene's values, 0 or null without a scene.
    int getCurrentFrame() const;
    int getMaxFrame() const;
    ContainerBox* getCurrentGroup() const;
    void schedulePivotUpdate();
    void updatePivotIfNeeded();
    void setResolution(qreal factor);

    // a scene tool holds the mouse between these two
    void grabMouse();
    void releaseMouse();
    bool isMouseGrabbing() const { return mMouseGrabbing; }

signals:
    void changeCanvasFrameRange(FrameRange range);
    void currentSceneChanged(Canvas* const scene);

protected:
    void renderSk(kCanvas* canvas) override;

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    bool KFT_keyPressEvent(QKeyEvent* event) override;
    bool KFT_keyReleaseEvent(QKeyEvent* event) override;

private:
    void updateVisibleCount();
    void zoomAboutSceneCentre(qreal factor);
    void applyReadView(const QMatrix& view);
    void showToolCursor(CanvasMode mode);

    // input
    bool sceneTakesNoKeys() const;
    QPointF cursorWidgetPos() const;
    kMouseEvent mouseEvent(const QPointF& pos, const QMouseEvent* event);
    kKeyEvent keyEvent(const QKeyEvent* event);
    bool runKeyTable(const kKeyEvent& e);
    void afterInput();
    void afterAction();
    // runs a Qt handler's work: a failure is reported once, a held grab released and,
    // for input, the action still ended; returns whether the work finished
    bool guarded(const std::function<void()>& work, bool endsAction = true);

    Document& mDocument;
    Actions* const mActions;
    QSize mOldSize{-1, -1};
    QMatrix mViewTransform;
    QPointF mPrevMousePos;
    QPointF mPrevPressPos;
    // the tool's cursor set last; none before the first
    ToolCursor mToolCursor;
    bool mCursorShown = false;
    bool mMouseGrabbing = false;
    ConnContext mSceneConnections;
    Canvas* mCurrentScene = nullptr;
    bool mViewLoaded = false;
    // shown and not minimised: the window counts as a view of mCountedScene
    bool mShown = false;
    Canvas* mCountedScene = nullptr;
};

#endif // CANVASWINDOW_H
