/*
 * Carries one drag step to the scene and, where needed, to the pressed range itself. The
 * constructor picks a set of four Canvas functions by the pressed range's type, and start, moveBy,
 * finish and cancel each call their function of that set first. Each then asks the scene whether
 * its selected ranges hold the pressed one, and drives it directly only if they do not.
 */
#include "rangedrag.h"

#include "Timeline/timelinemovable.h"
#include "canvas.h"

// the scene's steps for every selected range of one kind
struct RangeDrag::SceneSteps
{
    void (Canvas::*start)();
    void (Canvas::*moveBy)(int);
    void (Canvas::*finish)();
    void (Canvas::*cancel)();
};

const RangeDrag::SceneSteps& RangeDrag::stepsFor(const TimelineMovable& movable)
{
    static const SceneSteps minFrame{&Canvas::startMinFramePosTransformForAllSelected,
                                     &Canvas::moveMinFrameForAllSelected,
                                     &Canvas::finishMinFramePosTransformForAllSelected,
                                     &Canvas::cancelMinFramePosTransformForAllSelected};
    static const SceneSteps maxFrame{&Canvas::startMaxFramePosTransformForAllSelected,
                                     &Canvas::moveMaxFrameForAllSelected,
                                     &Canvas::finishMaxFramePosTransformForAllSelected,
                                     &Canvas::cancelMaxFramePosTransformForAllSelected};
    static const SceneSteps whole{&Canvas::startDurationRectPosTransformForAllSelected,
                                  &Canvas::moveDurationRectForAllSelected,
                                  &Canvas::finishDurationRectPosTransformForAllSelected,
                                  &Canvas::cancelDurationRectPosTransformForAllSelected};
    switch (movable.getType()) {
    case TimelineMovable::minFrame:
        return minFrame;
    case TimelineMovable::maxFrame:
        return maxFrame;
    // A type other than the two ends moves the range as a whole.
    default:
        return whole;
    }
}

RangeDrag::RangeDrag(Canvas& scene, TimelineMovable& pressed)
    : mScene(scene), mPressed(pressed), mSteps(stepsFor(pressed))
{
}

void RangeDrag::start()
{
    (mScene.*mSteps.start)();
    // The question is asked again at each step, so its answer has to stay the same from start to
    // finish or cancel; otherwise the pressed range could be finished without having been started.
    if (!mScene.selectedRangesHold(&mPressed))
        mPressed.startPosTransform();
}

void RangeDrag::moveBy(const int frames)
{
    (mScene.*mSteps.moveBy)(frames);
    // For a selected range a step of 5 frames would otherwise add up to 10.
    if (!mScene.selectedRangesHold(&mPressed))
        mPressed.changeFramePosBy(frames);
}

void RangeDrag::finish()
{
    (mScene.*mSteps.finish)();
    if (!mScene.selectedRangesHold(&mPressed))
        mPressed.finishPosTransform();
}

void RangeDrag::cancel()
{
    (mScene.*mSteps.cancel)();
    if (!mScene.selectedRangesHold(&mPressed))
        mPressed.cancelPosTransform();
}
