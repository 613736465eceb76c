#include "document.h"

#include "Private/Tasks/simpletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "propertyclipboard.h"

Document* Document::sInstance = nullptr;

Document::Document()
{
    sInstance = this;
}

Document::Document(TaskScheduler& scheduler) : Document()
{
    scheduler.setSceneQueFunc([this]() { queVisibleScenes(); });
    connect(&scheduler, &TaskScheduler::finishedAllQuedTasks, this, &Document::updateScenes);
}

Document::~Document()
{
    if (TaskScheduler::sInstance)
        TaskScheduler::sInstance->setSceneQueFunc(nullptr);
    if (sInstance == this)
        sInstance = nullptr;
}

void Document::queVisibleScenes()
{
    for (const auto& visible : mVisibleScenes)
        visible.first->queTasks();
}

void Document::updateScenes()
{
    SimpleTask::sProcessAll();
    if (TaskScheduler::sInstance)
        TaskScheduler::sInstance->queTasks();
    for (const auto& visible : mVisibleScenes)
        emit visible.first->requestUpdate();
}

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
    emit sceneCreated(scene.get());
    return scene.get();
}

bool Document::removeScene(int index)
{
    if (index < 0 || index >= mScenes.count())
        return false;
    const auto scene = mScenes.takeAt(index);
    // a scene no view shows any longer must not be queued
    mVisibleScenes.erase(scene.get());
    emit sceneRemoved(scene.get());
    emit sceneRemoved(index);
    return true;
}

bool Document::removeScene(const qsptr<Canvas>& scene)
{
    return removeScene(mScenes.indexOf(scene));
}

void Document::addVisibleScene(Canvas* scene)
{
    mVisibleScenes[scene]++;
    updateScenes();
}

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

void Document::replaceClipboard(const std::shared_ptr<Clipboard>& clipboard)
{
    mClipboard = clipboard;
}

PropertyClipboard* Document::getPropertyClipboard() const
{
    if (!mClipboard || mClipboard->getType() != ClipboardType::property)
        return nullptr;
    return static_cast<PropertyClipboard*>(mClipboard.get());
}
