#include "framestepper.h"

#include "Animators/property.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/soundcomposition.h"
#include "canvas.h"
#include "document.h"

#include <algorithm>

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

bool FrameStepper::sceneLost() const
{
    const Canvas* const scene = mScene.data();
    const auto& scenes = mDocument.getScenes();
    return !scene || std::none_of(scenes.begin(), scenes.end(),
                                  [scene](const qsptr<Canvas>& s) { return s.get() == scene; });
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
    mNeededFrom = mNextMissing = first + 1;
    mSeenState = mScene ? mScene->getStateId() : 0;
    mAskedAgain.clear();
    mLost.clear();
    mLostFrame.reset();
}

void FrameStepper::renderFrom(const int first, const int last)
{
    setRange(first, last);
    mNeededFrom = mNextMissing = first;
    askFor(first);
}

bool FrameStepper::cached(const int frame) const
{
    return mScene && mScene->getSceneFramesHandler().getContainerAtFrame(frame);
}

bool FrameStepper::rendering(const int frame) const
{
    if (!mScene)
        return false;
    // the scene drops its queued renders whenever its state changes
    const auto& queued = mScene->getRenderDataHandler();
    return queued.getItemAtRelFrame(mScene->prp_absFrameToRelFrame(frame));
}

void FrameStepper::askFor(const int frame)
{
    if (!mScene)
        return;
    mScene->anim_setAbsFrame(frame);
    // a move to the frame the scene stands on plans nothing, nor does the move to a frame
    // whose render was planned before a queueing pass that did not run
    if (!cached(frame) && !rendering(frame))
        mScene->planUpdate(UpdateReason::frameChange);
    mDocument.actionFinished();
}

bool FrameStepper::askAgainForMissedFrame()
{
    Canvas* const scene = mScene.data();
    if (!scene)
        return false;
    // an edit drops the cached frames it changes, and the renders of the state before it
    if (scene->getStateId() != mSeenState) {
        mSeenState = scene->getStateId();
        mNextMissing = mNeededFrom;
    }
    const auto& cache = scene->getSceneFramesHandler();
    for (int frame = mNextMissing; frame <= mCurrentRenderFrame; frame++) {
        if (const auto container = cache.getContainerAtFrame(frame)) {
            if (frame == mNextMissing)
                mNextMissing = container->getRangeMax() + 1;
            frame = container->getRangeMax();
            continue;
        }
        if (mLost.contains(frame)) {
            if (frame == mNextMissing)
                mNextMissing = frame + 1;
            continue;
        }
        if (rendering(frame))
            continue;
        // never asked for, or its render was dropped: once more for each state of the scene
        const auto asked = mAskedAgain.constFind(frame);
        if (asked == mAskedAgain.constEnd() || *asked != scene->getStateId()) {
            mAskedAgain.insert(frame, scene->getStateId());
            askFor(frame);
            if (rendering(frame))
                return true;
            if (cached(frame))
                continue;
        }
        // nothing renders it: the steps go on without it rather than wait for ever
        mLost.insert(frame);
        if (!mLostFrame)
            mLostFrame = frame;
    }
    return false;
}

void FrameStepper::doneBefore(const int frame)
{
    mNeededFrom = qMax(mNeededFrom, frame);
    mNextMissing = qMax(mNextMissing, mNeededFrom);
}

void FrameStepper::nextCurrentRenderFrame()
{
    Canvas* const scene = mScene.data();
    if (!scene || askAgainForMissedFrame())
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
        askFor(last);
}

void FrameStepper::driveBy(const std::function<void()>& step)
{
    TaskScheduler::sSetTaskUnderflowFunc(step);
    TaskScheduler::sSetAllTasksFinishedFunc(step);
}

void FrameStepper::endAfterAllTasks(const std::function<void()>& end)
{
    TaskScheduler::sClearAllFinishedFuncs();
    mDocument.actionFinished();
    endWhenAllRendered(end);
}

void FrameStepper::endWhenAllRendered(const std::function<void()>& end)
{
    // a frame dropped while the last ones rendered is rendered first
    if (TaskScheduler::sAllTasksFinished() && !askAgainForMissedFrame()) {
        TaskScheduler::sSetAllTasksFinishedFunc(nullptr);
        return end();
    }
    TaskScheduler::sSetAllTasksFinishedFunc([this, end]() { endWhenAllRendered(end); });
}
