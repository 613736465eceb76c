#include "framestepper.h"

#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/soundcomposition.h"
#include "canvas.h"
#include "document.h"

FrameStepper::FrameStepper(Document& document) : mDocument(document) {}

void FrameStepper::setCurrentScene(Canvas* const scene)
{
    mScene = scene;
    mSound = scene ? scene->getSoundComposition() : nullptr;
}

Canvas* FrameStepper::scene() const
{
    return mScene.data();
}

SoundComposition* FrameStepper::sound() const
{
    return mSound.data();
}

void FrameStepper::setFrameAction(const int frame)
{
    if (!mScene)
        return;
    mScene->anim_setAbsFrame(frame);
    mDocument.actionFinished();
}

void FrameStepper::saveFrame()
{
    if (mScene)
        mSavedFrame = mScene->getCurrentFrame();
}

void FrameStepper::restoreSavedFrame()
{
    Canvas* const scene = mScene.data();
    if (!scene)
        return;
    scene->getSceneFramesUsedRange().clearRange();
    setFrameAction(mSavedFrame);
    scene->setSceneFrame(mSavedFrame);
    emit scene->currentFrameChanged(mSavedFrame);
    emit scene->requestUpdate();
}

void FrameStepper::setRange(const int first, const int last)
{
    mFirstRenderFrame = mCurrentRenderFrame = first;
    mLastRenderFrame = last;
}

void FrameStepper::nextCurrentRenderFrame()
{
    Canvas* const scene = mScene.data();
    if (!scene)
        return;
    const auto& cache = scene->getSceneFramesHandler();
    int next = mCurrentRenderFrame + 1;
    // frames rendered already, or sharing a rendered picture, are skipped
    while (const auto cached = cache.getContainerAtFrame(next))
        next = cached->getRangeMax() + 1;
    const int last = qMin(next, mLastRenderFrame);
    if (mSound) {
        mSound->scheduleFrameRange({mCurrentRenderFrame, last});
        mSound->setMaxFrameUseRange(last);
    }
    scene->getSceneFramesUsedRange().setRangeMax(last);
    mCurrentRenderFrame = last;
    if (next > mLastRenderFrame)
        mDocument.actionFinished();
    else
        setFrameAction(last);
}

void FrameStepper::driveBy(const std::function<void()>& step)
{
    TaskScheduler::sSetTaskUnderflowFunc(step);
    TaskScheduler::sSetAllTasksFinishedFunc(step);
}

void FrameStepper::endAfterAllTasks(const std::function<void()>& end)
{
    TaskScheduler::sSetTaskUnderflowFunc(nullptr);
    mDocument.actionFinished();
    if (TaskScheduler::sAllTasksFinished())
        end();
    else
        TaskScheduler::sSetAllTasksFinishedFunc(end);
}
