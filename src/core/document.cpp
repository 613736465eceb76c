/*
 * Holds the state shared by the whole application: scenes, the active scene, clipboard, bookmarks,
 * brush and paint mode. Changes are announced by signals once the state is updated. After an edit,
 * actionFinished() runs updateScenes(), which has work queued and views redrawn, and then reports
 * new undo steps. The scheduler calls back into queVisibleScenes() for work and triggers
 * updateScenes() again when its queue has run out. Scenes are owned here, while visibility is a
 * count for each scene.
 */
#include "document.h"

#include "Animators/SmartPath/smartpathclipboard.h"
#include "Boxes/boxrenderdata.h"
#include "Paint/brushcontexedwrapper.h"
#include "Paint/simplebrushwrapper.h"
#include "Private/Tasks/simpletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "boxesclipboard.h"
#include "canvas.h"
#include "keysclipboard.h"
#include "propertyclipboard.h"
#include "swt_abstraction.h"

#include <QDir>
#include <QFileInfo>

#include <mypaint-brush.h>

Document* Document::sInstance = nullptr;

Document::Document()
{
    sInstance = this;
}

Document::Document(TaskScheduler& scheduler) : Document()
{
    // The callback captures this document, so the destructor has to take it back.
    scheduler.setSceneQueFunc([this]() { queVisibleScenes(); });
    connect(&scheduler, &TaskScheduler::finishedAllQuedTasks, this, &Document::updateScenes);
}

Document::~Document()
{
    // Scenes may die along with the members; their destroyed signal must not reach a document that
    // is already half gone.
    mActiveSceneConnections.clear();
    if (TaskScheduler::sInstance)
        TaskScheduler::sInstance->setSceneQueFunc(nullptr);
    if (sInstance == this)
        sInstance = nullptr;
}

void Document::SWT_setupAbstraction(SWT_Abstraction* abstraction, const UpdateFuncs& updateFuncs,
                                    int visiblePartWidgetId)
{
    for (const auto& scene : mScenes) {
        const auto abs = scene->SWT_abstractionForWidget(updateFuncs, visiblePartWidgetId);
        abstraction->addChildAbstraction(abs->ref<SWT_Abstraction>());
    }
}

void Document::queVisibleScenes()
{
    for (const auto& visible : mVisibleScenes)
        visible.first->queTasks();
}

// Whether the render of the scene's shown frame in its present state is on its way: its
// views are drawn when it lands, and drawing them now would only show the old frame again.
static bool frameRenderQueued(const Canvas& scene)
{
    // With an up-to-date frame there is no render to wait for, so the views may be drawn at once.
    if (!scene.isSceneFrameOutdated())
        return false;
    const auto queued =
        scene.getRenderDataHandler().getItemAtRelFrame(scene.anim_getCurrentRelFrame());
    // A queued render of an earlier state does not count, as it would not show the latest change.
    return queued && queued->fBoxStateId == scene.getStateId();
}

void Document::updateScenes()
{
    // Pending simple tasks run first, so that what they change is in place before the scheduler
    // queues work and the views are checked.
    SimpleTask::sProcessAll();
    if (TaskScheduler::sInstance)
        TaskScheduler::sInstance->queTasks();
    for (const auto& visible : mVisibleScenes) {
        if (!frameRenderQueued(*visible.first))
            emit visible.first->requestUpdate();
    }
}

// To be called at the end of a user action. documentChanged is sent once for each visible scene
// with a new undo step, so two such scenes send it twice.
void Document::actionFinished()
{
    updateScenes();
    for (const auto& visible : mVisibleScenes) {
        if (visible.first->newUndoRedoSet())
            emit documentChanged();
    }
}

Canvas* Document::createNewScene()
{
    const auto scene = SelfRef::sCreate<Canvas>(*this, 1920, 1080, 200, 24);
    mScenes << scene;
    SWT_addChild(scene.get());
    // Sent last, so that receivers find the scene already in the list.
    emit sceneCreated(scene.get());
    return scene.get();
}

bool Document::removeScene(int index)
{
    if (index < 0 || index >= mScenes.count())
        return false;
    // This pointer keeps the scene alive until both signals are out. The index sent is the one it
    // had before removal.
    const auto scene = mScenes.takeAt(index);
    // a scene no view shows any longer must not be queued
    mVisibleScenes.erase(scene.get());
    SWT_removeChild(scene.get());
    emit sceneRemoved(scene.get());
    emit sceneRemoved(index);
    return true;
}

bool Document::removeScene(const qsptr<Canvas>& scene)
{
    // A scene not in the list gives index -1, which the other overload refuses.
    return removeScene(mScenes.indexOf(scene));
}

void Document::clear()
{
    setPath(QString());
    // Counted beforehand because the list shrinks with each removal.
    const int count = mScenes.count();
    for (int i = 0; i < count; i++)
        removeScene(0);
    replaceClipboard(nullptr);
    while (!mBrushBookmarks.isEmpty())
        removeBookmarkBrush(mBrushBookmarks.first());
    // Each pass removes at least the first entry, since a colour matches itself, so the loop ends.
    // Going through the removal method tells listeners about each one.
    while (!mColorBookmarks.isEmpty())
        removeBookmarkColor(mColorBookmarks.first());
}

// Counts the views showing a scene: with two views, the first removeVisibleScene() leaves it
// visible and the second drops it.
void Document::addVisibleScene(Canvas* scene)
{
    mVisibleScenes[scene]++;
    updateScenes();
}

// Returns false for a scene that is not visible, for example one that removeScene() has already
// dropped with its whole count.
bool Document::removeVisibleScene(Canvas* scene)
{
    const auto it = mVisibleScenes.find(scene);
    if (it == mVisibleScenes.end())
        return false;
    if (it->second <= 1)
        mVisibleScenes.erase(it);
    else
        it->second--;
    return true;
}

void Document::setActiveScene(Canvas* scene)
{
    if (scene == mActiveScene)
        return;
    // Set before any signal, so that a receiver asking for the active scene gets the new one.
    mActiveScene = scene;
    // Without this the previous scene would go on reporting its box and paint settings as those of
    // the active one.
    mActiveSceneConnections.clear();
    if (scene) {
        mActiveSceneConnections << connect(scene, &Canvas::currentBoxChanged, this,
                                           &Document::currentBoxChanged);
        mActiveSceneConnections << connect(scene, &Canvas::selectedPaintSettingsChanged, this,
                                           &Document::selectedPaintSettingsChanged);
        // The document does not rely on being told of a removal: the scene's own destruction
        // clears the active scene.
        mActiveSceneConnections << connect(scene, &QObject::destroyed, this,
                                           &Document::clearActiveScene);
        // Listeners have missed what happened in this scene while it was inactive, so its present
        // state is announced. With a null scene only activeSceneSet is sent.
        emit currentBoxChanged(scene->getCurrentBox());
        emit selectedPaintSettingsChanged();
    }
    emit activeSceneSet(scene);
}

int Document::getActiveSceneFrame() const
{
    return mActiveScene ? mActiveScene->anim_getCurrentAbsFrame() : 0;
}

void Document::setActiveSceneFrame(int frame)
{
    if (!mActiveScene || frame == mActiveScene->anim_getCurrentRelFrame())
        return;
    mActiveScene->anim_setAbsFrame(frame);
    emit activeSceneFrameSet(frame);
}

void Document::setPath(const QString& path)
{
    mPath = path;
    emit klFilePathChanged(path);
}

// An unsaved project has an empty path and falls back to the home directory.
QString Document::projectDirectory() const
{
    if (mPath.isEmpty())
        return QDir::homePath();
    return QFileInfo(mPath).absolutePath();
}

void Document::setCanvasMode(CanvasMode mode)
{
    mCanvasMode = mode;
    emit canvasModeSet(mode);
    actionFinished();
}

void Document::replaceClipboard(const std::shared_ptr<Clipboard>& clipboard)
{
    mClipboard = clipboard;
}

// Gives null unless the type matches. The typed getters below rest on this check for their static
// casts, so a clipboard class must report its own type.
Clipboard* Document::getClipboard(const ClipboardType type) const
{
    if (!mClipboard || mClipboard->getType() != type)
        return nullptr;
    return mClipboard.get();
}

BoxesClipboard* Document::getBoxesClipboard() const
{
    return static_cast<BoxesClipboard*>(getClipboard(ClipboardType::boxes));
}

KeysClipboard* Document::getKeysClipboard() const
{
    return static_cast<KeysClipboard*>(getClipboard(ClipboardType::keys));
}

PropertyClipboard* Document::getPropertyClipboard() const
{
    return static_cast<PropertyClipboard*>(getClipboard(ClipboardType::property));
}

Clipboard* Document::getDynamicPropsClipboard() const
{
    return getClipboard(ClipboardType::dynamicProperties);
}

SmartPathClipboard* Document::getSmartPathClipboard() const
{
    return static_cast<SmartPathClipboard*>(getClipboard(ClipboardType::smartPath));
}

void Document::addBookmarkColor(const QColor& color)
{
    // Adding a colour again moves it to the end instead of storing it twice; listeners see a
    // removal and then an addition.
    removeBookmarkColor(color);
    mColorBookmarks << color;
    emit bookmarkColorAdded(color);
}

void Document::removeBookmarkColor(const QColor& color)
{
    for (int i = 0; i < mColorBookmarks.count(); i++) {
        // Compared as 8 bits per channel, so colours that differ by less count as the same
        // bookmark.
        if (mColorBookmarks.at(i).rgba() != color.rgba())
            continue;
        // the caller may pass an element of the list: announce the copy taken out
        const QColor removed = mColorBookmarks.takeAt(i);
        emit bookmarkColorRemoved(removed);
        return;
    }
}

void Document::addBookmarkBrush(SimpleBrushWrapper* brush)
{
    if (!brush)
        return;
    // As with colours, a repeated brush moves to the end.
    removeBookmarkBrush(brush);
    mBrushBookmarks << brush;
    emit bookmarkBrushAdded(brush);
}

void Document::removeBookmarkBrush(SimpleBrushWrapper* brush)
{
    if (!mBrushBookmarks.removeOne(brush))
        return;
    emit bookmarkBrushRemoved(brush);
}

static float clamped(qreal value)
{
    // QColor gives a hue of -1 for a grey; the brush receives 0 instead.
    return qBound(0.f, float(value), 1.f);
}

// Needs a brush: callers check mBrush first. The colour's alpha goes into the brush's opacity.
void Document::applyBrushColor()
{
    MyPaintBrush* const brush = mBrush->getBrush();
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_H, clamped(mBrushColor.hueF()));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S,
                                 clamped(mBrushColor.saturationF()));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V,
                                 clamped(mBrushColor.valueF()));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE,
                                 clamped(mBrushColor.alphaF()));
}

void Document::applyPaintMode()
{
    // moving and cropping the surface leave the brush as it is
    if (mPaintMode == PaintMode::move || mPaintMode == PaintMode::crop)
        return;
    MyPaintBrush* const brush = mBrush->getBrush();
    // All three settings are written each time, so choosing one mode switches off the one before
    // it, and a mode that is none of these leaves all three at 0.
    const auto set = [brush](MyPaintBrushSetting setting, bool on) {
        mypaint_brush_set_base_value(brush, setting, on ? 1 : 0);
    };
    set(MYPAINT_BRUSH_SETTING_ERASER, mPaintMode == PaintMode::erase);
    set(MYPAINT_BRUSH_SETTING_LOCK_ALPHA, mPaintMode == PaintMode::lockAlpha);
    set(MYPAINT_BRUSH_SETTING_COLORIZE, mPaintMode == PaintMode::colorize);
}

// This is the natural logarithm of the radius, not the radius, and 0 without a brush. A value of 0
// therefore also stands for a radius of 1.
float Document::brushRadius() const
{
    if (!mBrush)
        return 0;
    return mypaint_brush_get_base_value(mBrush->getBrush(),
                                        MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC);
}

// The document's colour and paint mode carry over to the new brush, replacing what it had. Null
// means no brush: the signals are still sent, with size 0 and white.
void Document::setBrush(BrushContexedWrapper* brush)
{
    mBrush = brush ? brush->getSimpleBrush() : nullptr;
    QColor color = Qt::white;
    if (mBrush) {
        applyBrushColor();
        applyPaintMode();
        MyPaintBrush* const b = mBrush->getBrush();
        // Read back after applyBrushColor(), so the announced colour is the clamped one the brush
        // really holds.
        color.setHsvF(mypaint_brush_get_base_value(b, MYPAINT_BRUSH_SETTING_COLOR_H),
                      mypaint_brush_get_base_value(b, MYPAINT_BRUSH_SETTING_COLOR_S),
                      mypaint_brush_get_base_value(b, MYPAINT_BRUSH_SETTING_COLOR_V),
                      mypaint_brush_get_base_value(b, MYPAINT_BRUSH_SETTING_OPAQUE));
    }
    emit brushChanged(brush);
    emit brushSizeChanged(brushRadius());
    emit brushColorChanged(color);
}

void Document::setBrushColor(const QColor& color)
{
    // Remembered even without a brush; setBrush() applies it to the next one.
    mBrushColor = color;
    if (mBrush)
        applyBrushColor();
    emit brushColorChanged(color);
}

void Document::incBrushRadius()
{
    if (!mBrush)
        return;
    // A step on the logarithm scales the radius: adding 0.3 multiplies it by about 1.35, whatever
    // the size, and decBrushRadius() divides by the same factor.
    mypaint_brush_set_base_value(mBrush->getBrush(), MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC,
                                 brushRadius() + 0.3f);
    emit brushSizeChanged(brushRadius());
}

void Document::decBrushRadius()
{
    if (!mBrush)
        return;
    mypaint_brush_set_base_value(mBrush->getBrush(), MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC,
                                 brushRadius() - 0.3f);
    emit brushSizeChanged(brushRadius());
}

void Document::setPaintMode(PaintMode mode)
{
    if (mode == mPaintMode)
        return;
    mPaintMode = mode;
    // Without a brush the mode is only stored, and setBrush() applies it later.
    if (mBrush)
        applyPaintMode();
    emit paintModeChanged(mode);
}

void Document::setOnionDisabled(bool disabled)
{
    mOnionVisible = !disabled;
    // Nothing in the scenes has changed, but their views have to be asked to redraw.
    actionFinished();
}
