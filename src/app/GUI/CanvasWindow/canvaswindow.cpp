/*
 * Shows one scene of the document through a view that can be moved and zoomed, and saves and
 * restores both. mViewTransform maps scene to widget coordinates; the operations on it put their
 * step in front, so they work in scene units. Changing the scene goes through setCurrentCanvas,
 * which also updates the document's count of visible scenes, the cursor and the connections. A
 * restored view is applied at once while its scene follows when reading is done, and mViewLoaded
 * keeps the next fit from replacing that view.
 */
#include "canvaswindow.h"

#include "Boxes/containerbox.h"
#include "Graphics/kcanvas.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "sizesetter.h"

#include <QCursor>
#include <QDomElement>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>

#include <cmath>

namespace {

// What the view operations can make: a finite, positive, uniform scale and a translation.
// Anything else read from a file would mirror the picture or hand NaN positions to the tools.
bool isViewMatrix(const QMatrix& m)
{
    const qreal values[] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
    for (const qreal value : values) {
        if (!std::isfinite(value))
            return false;
    }
    // Zero m12 and m21 rule out rotation and shear. The scales can be compared exactly, as the
    // view operations give both the same factor.
    return m.m12() == 0 && m.m21() == 0 && m.m11() == m.m22() && m.m11() > 0;
}

} // namespace

CanvasWindow::CanvasWindow(Document& document, QWidget* const parent)
    : GLWindow(parent), mDocument(document), mActions(Actions::sInstance)
{
    connect(&document, &Document::canvasModeSet, this, &CanvasWindow::setCanvasMode);
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking);
    KFT_sSetCurrentTarget(this);
    KFT_setFocus();
}

CanvasWindow::~CanvasWindow()
{
    // only the count: no signal of a window half destroyed
    const QSignalBlocker blocker(this);
    // Set directly, as setCurrentCanvas would also change the active scene of the document.
    mCurrentScene = nullptr;
    mShown = false;
    updateVisibleCount();
    mSceneConnections.clear();
}

void CanvasWindow::setCurrentCanvas(const int index)
{
    const auto& scenes = mDocument.getScenes();
    // An index out of range, such as -1, leaves the window without a scene.
    setCurrentCanvas(index >= 0 && index < scenes.count() ? scenes.at(index).get() : nullptr);
}

void CanvasWindow::setCurrentCanvas(Canvas* const scene)
{
    if (scene == mCurrentScene)
        return;
    const bool hadScene = mCurrentScene;
    mCurrentScene = scene;
    mSceneConnections.clear();
    updateVisibleCount();
    updateToolCursor();
    // Only the view that receives the keys decides the active scene; a switch in another view
    // leaves it alone.
    if (KFT_sGetCurrentTarget() == this)
        mDocument.setActiveScene(scene);
    if (scene) {
        emit changeCanvasFrameRange(scene->getFrameRange());
        updatePivotIfNeeded();
        mSceneConnections << connect(scene, &Canvas::requestUpdate, this,
                                     qOverload<>(&QWidget::update));
        mSceneConnections << connect(scene, &QObject::destroyed, this,
                                     [this]() { setCurrentCanvas(nullptr); });
    }
    // A first scene keeps the transform as it stands. A switch from another scene fits the new
    // one, unless a restored view is waiting.
    if (hadScene)
        fitCanvasToSize();
    queueRepaint(this);
    emit currentSceneChanged(scene);
}

// Adds the scene once when it becomes shown, and removes exactly what was added, whatever
// the order of minimising, restoring and scene switches.
void CanvasWindow::updateVisibleCount()
{
    // Shown with A and switched to B, it removes A and adds B; hiding then removes B, and a second
    // hide finds nothing counted and returns.
    Canvas* const wanted = mShown ? mCurrentScene : nullptr;
    if (wanted == mCountedScene)
        return;
    if (mCountedScene)
        mDocument.removeVisibleScene(mCountedScene);
    mCountedScene = wanted;
    if (wanted)
        mDocument.addVisibleScene(wanted);
}

void CanvasWindow::translateView(const QPointF& delta)
{
    if (!mCurrentScene)
        return;
    // The delta is in scene units: at scale 2, a delta of 10 moves the picture by 20 pixels.
    mViewTransform.translate(delta.x(), delta.y());
}

void CanvasWindow::zoomView(const QPointF& widgetPos, const qreal factor)
{
    if (!mCurrentScene)
        return;
    // The scene point under widgetPos stays where it is. The last step applies first: with p at
    // 100 and factor 2, 100 gives (100 - 100) * 2 + 100 = 100, while 50 gives 0.
    const QPointF p = mapToCanvasCoord(widgetPos);
    mViewTransform.translate(p.x(), p.y());
    mViewTransform.scale(factor, factor);
    mViewTransform.translate(-p.x(), -p.y());
}

void CanvasWindow::fitCanvasToSize()
{
    // A view just read takes the place of one fit; the flag is then used up, and later fits work
    // as usual.
    if (mViewLoaded) {
        mViewLoaded = false;
        return;
    }
    if (!mCurrentScene)
        return;
    const int margin = kSizesUI::widget.get();
    const qreal cw = mCurrentScene->getCanvasWidth();
    const qreal ch = mCurrentScene->getCanvasHeight();
    // at least one pixel: a window no larger than the margin keeps a positive scale
    const qreal s = qMin(qMax(width() - margin, 1) / cw, qMax(height() - margin, 1) / ch);
    // With a margin of 20, a 2000 x 1000 scene in a 1020 x 620 window gets the smaller of 0.5 and
    // 0.6, so 0.5, and offsets of 10 and 60. Translating before scaling keeps these offsets in
    // widget pixels.
    mViewTransform.reset();
    mViewTransform.translate((width() - cw * s) / 2, (height() - ch * s) / 2);
    mViewTransform.scale(s, s);
    update();
}

void CanvasWindow::zoomInView()
{
    zoomAboutSceneCentre(1.1);
}

void CanvasWindow::zoomOutView()
{
    zoomAboutSceneCentre(0.9);
}

void CanvasWindow::zoomAboutSceneCentre(const qreal factor)
{
    if (!mCurrentScene)
        return;
    // The fixed point is the centre of the scene, not of the window, wherever the view has been
    // moved.
    const QPointF centre = QRectF(QPointF(), mCurrentScene->getCanvasSize()).center();
    mViewTransform.translate(centre.x(), centre.y());
    mViewTransform.scale(factor, factor);
    mViewTransform.translate(-centre.x(), -centre.y());
    update();
}

void CanvasWindow::resetTransformation()
{
    if (!mCurrentScene)
        return;
    const QSize size = mCurrentScene->getCanvasSize();
    mViewTransform.reset();
    // Scale 1, centred; a scene larger than the window gets a negative offset and is cut equally
    // on both sides.
    mViewTransform.translate((width() - size.width()) / 2., (height() - size.height()) / 2.);
    update();
}

QPointF CanvasWindow::mapToCanvasCoord(const QPointF& widgetPos) const
{
    // This needs a scale other than 0, which the fit and the check of restored views both keep to.
    return mViewTransform.inverted().map(widgetPos);
}

void CanvasWindow::renderSk(kCanvas* const canvas)
{
    if (mCurrentScene) {
        // What the scene changes in the canvas state must not reach the focus frame, which is
        // drawn in widget coordinates.
        canvas->save();
        mCurrentScene->renderSk(canvas, QRect(0, 0, width(), height()), mViewTransform,
                                mMouseGrabbing);
        canvas->restore();
    }
    if (KFT_sGetCurrentTarget() == this) {
        // the view that receives the keys; half the stroke falls inside
        kPaint frame(QColor(255, 0, 0));
        frame.setStyle(kPaint::Style::stroke);
        frame.setStrokeWidth(4);
        canvas->drawRect(kRect(0, 0, width(), height()), frame);
    }
}

bool CanvasWindow::event(QEvent* const event)
{
    // Restoring a minimised window sends Show without ShowToParent, so it takes the keys again but
    // keeps its zoom.
    if (event->type() == QEvent::ShowToParent) {
        fitCanvasToSize();
    } else if (event->type() == QEvent::Show) {
        KFT_sSetCurrentTarget(this);
        KFT_setFocus();
    }
    // QOpenGLWidget's own handling makes a new context when the window moves to another
    // top-level window; without it the window would stop drawing there
    return GLWindow::event(event);
}

void CanvasWindow::resizeEvent(QResizeEvent* const event)
{
    const QSize size = event->size();
    if (size.isValid()) {
        // Keeps the middle of the view in the middle. The first valid size is only remembered.
        // Growing by 100 pixels at scale 2 gives a delta of 25 scene units, which is 50 pixels,
        // half the growth.
        if (mOldSize.isValid()) {
            const qreal scale = mViewTransform.m11();
            translateView({(size.width() - mOldSize.width()) / (2 * scale),
                           (size.height() - mOldSize.height()) / (2 * scale)});
        }
        mOldSize = size;
    }
    GLWindow::resizeEvent(event);
}

void CanvasWindow::showEvent(QShowEvent* const event)
{
    GLWindow::showEvent(event);
    mShown = true;
    updateVisibleCount();
}

void CanvasWindow::hideEvent(QHideEvent* const event)
{
    GLWindow::hideEvent(event);
    // Set before the count is updated, which reads it: a hidden window keeps its scene but no
    // longer counts it as visible.
    mShown = false;
    updateVisibleCount();
}

void CanvasWindow::KFT_setFocus()
{
    if (mCurrentScene)
        mDocument.setActiveScene(mCurrentScene);
    setFocus(Qt::OtherFocusReason);
    update();
}

void CanvasWindow::KFT_clearFocus()
{
    clearFocus();
    // Repaints so that the red frame goes.
    update();
}

void CanvasWindow::setCanvasMode(const CanvasMode mode)
{
    // the scenes may hear of the mode after the views
    showToolCursor(mode);
    if (!mCurrentScene)
        return;
    // A mode change in the middle of a drag cancels the transform, so that the new tool does not
    // go on with it.
    if (mMouseGrabbing) {
        mCurrentScene->cancelCurrentTransform();
        releaseMouse();
    }
    update();
}

void CanvasWindow::updateToolCursor()
{
    showToolCursor(mDocument.getCanvasMode());
}

void CanvasWindow::showToolCursor(const CanvasMode mode)
{
    const ToolCursor cursor = mCurrentScene ? mCurrentScene->toolCursor(mode) : ToolCursor();
    // Without mCursorShown, a first cursor equal to the default one would never be set. The return
    // also saves loading the image again.
    if (mCursorShown && cursor == mToolCursor)
        return;
    mCursorShown = true;
    mToolCursor = cursor;
    if (cursor.image.isEmpty())
        return setCursor(Qt::ArrowCursor);
    const QPixmap pixmap(cursor.image);
    const QPoint hotSpot =
        cursor.centred ? QPoint(pixmap.width() / 2, pixmap.height() / 2) : cursor.hotSpot;
    setCursor(QCursor(pixmap, hotSpot.x(), hotSpot.y()));
}

void CanvasWindow::writeState(kWriteStream& dst) const
{
    // -1 stands for no scene. The ids and the matrix must be written in the order readState takes
    // them.
    const qint32 writeId = mCurrentScene ? mCurrentScene->getWriteId() : -1;
    const qint32 documentId = mCurrentScene ? mCurrentScene->getDocumentId() : -1;
    dst << writeId << documentId << mViewTransform;
}

void CanvasWindow::readState(kReadStream& src)
{
    qint32 writeId = -1;
    qint32 documentId = -1;
    src >> writeId >> documentId;
    // the scenes are read after the layouts
    const QPointer<CanvasWindow> window(this);
    // The window may be gone by the time the task runs, hence the guarded pointer; the ids are
    // copied into the task.
    src.addReadStreamDoneTask([window, writeId, documentId](kReadStream& stream) {
        if (!window)
            return;
        // The id within the stream comes first; the document id is tried when that finds no box.
        // If neither does, the window is left empty.
        BoundingBox* box = writeId != -1 ? stream.getBoxByReadId(writeId) : nullptr;
        if (!box && documentId != -1)
            box = BoundingBox::sGetBoxByDocumentId(documentId);
        window->setCurrentCanvas(box ? box->toCanvas() : nullptr);
    });
    QMatrix view;
    // The matrix follows the ids in the stream, so it is read now, not in the task.
    src >> view;
    applyReadView(view);
}

void CanvasWindow::writeStateXKL(QDomElement& element) const
{
    element.setAttribute("sceneId", mCurrentScene ? mCurrentScene->getWriteId() : -1);
    element.setAttribute("viewTransform",
                         XmlExportHelpers::matrixToString(QTransform(mViewTransform)));
}

void CanvasWindow::readStateXKL(XklReadBoxesHandler& handler, const QDomElement& element)
{
    const int id = XmlExportHelpers::stringToInt(element.attribute("sceneId"));
    const QTransform view = XmlExportHelpers::stringToMatrix(element.attribute("viewTransform"));
    const QPointer<CanvasWindow> window(this);
    handler.addXklImporterDoneTask([window, id](const XklReadBoxesHandler& done) {
        if (!window)
            return;
        BoundingBox* const box = done.getBoxByReadId(id);
        window->setCurrentCanvas(box ? box->toCanvas() : nullptr);
    });
    // toAffine drops the projective part, which QMatrix cannot hold; the rest is checked like a
    // view from a stream.
    applyReadView(view.toAffine());
}

void CanvasWindow::applyReadView(const QMatrix& view)
{
    // A refused view changes neither the transform nor the flag, so the next fit sets the view.
    if (!isViewMatrix(view))
        return;
    mViewTransform = view;
    mViewLoaded = true;
}

int CanvasWindow::getCurrentFrame() const
{
    return mCurrentScene ? mCurrentScene->getCurrentFrame() : 0;
}

int CanvasWindow::getMaxFrame() const
{
    return mCurrentScene ? mCurrentScene->getFrameRange().max : 0;
}

ContainerBox* CanvasWindow::getCurrentGroup() const
{
    return mCurrentScene ? mCurrentScene->getCurrentGroup() : nullptr;
}

void CanvasWindow::schedulePivotUpdate()
{
    if (mCurrentScene)
        mCurrentScene->schedulePivotUpdate();
}

void CanvasWindow::updatePivotIfNeeded()
{
    if (mCurrentScene)
        mCurrentScene->updatePivotIfNeeded();
}

void CanvasWindow::setResolution(const qreal factor)
{
    if (!mCurrentScene)
        return;
    // The factor is set first, so that the updates after it work with the new one; the document
    // hears of the finished action last.
    mCurrentScene->setResolution(factor);
    mCurrentScene->prp_afterWholeInfluenceRangeChanged();
    mCurrentScene->updateAllBoxes(UpdateReason::userChange);
    updatePivotIfNeeded();
    update();
    mDocument.actionFinished();
}
