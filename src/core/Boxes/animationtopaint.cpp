#include "animationtopaint.h"

#include "CacheHandlers/imagecachecontainer.h"
#include "FileCacheHandlers/animationframehandler.h"
#include "Paint/animatedsurface.h"
#include "Private/Tasks/kcustomcputask.h"
#include "Private/Tasks/taskscheduler.h"
#include "animationbox.h"
#include "containerbox.h"
#include "paintbox.h"

AnimationToPaint::AnimationToPaint(AnimationBox* const box, const int firstAbsFrame,
                                   const int lastAbsFrame, const int increment,
                                   const CopyFrame& copy)
    : ComplexTask(lastAbsFrame - firstAbsFrame, "Video to Paint"), mFirstFrame(firstAbsFrame),
      mFirstRelFrame(box->prp_absFrameToRelFrame(firstAbsFrame)), mIncrement(qMax(1, increment)),
      mBox(box), mSource(box->getAnimationFramesHandler()), mCopy(copy)
{
}

void AnimationToPaint::nextStep()
{
    if (!mBox || !mSource)
        return cancel();
    if (setValue(qMin(mStep, finishValue())) || done())
        return;
    const int source = mBox->getAnimationFrameForRelFrame(mFirstRelFrame + mStep);
    const int frame = mFirstFrame + mStep;
    const QPointer<AnimationToPaint> self = this;
    const auto copy = [self, source, frame]() {
        if (self)
            self->mCopy(source, frame);
    };
    mStep += mIncrement;
    // the copy runs before the next step, which the group adds behind it
    if (const auto load = mSource->scheduleFrameLoad(source)) {
        load->addDependent({copy, nullptr});
        addTask(load->ref<kTask>());
    } else {
        // queued behind the tasks queued so far, so the steps keep their order
        const auto empty = StdSelfRef::sCreate<kCustomCpuTask>(nullptr, nullptr, copy, nullptr);
        empty->queTask();
        addTask(empty);
    }
}

void AnimationBox::createPaintObject(const int firstFrame, const int lastFrame, const int increment)
{
    ContainerBox* const parent = getParentGroup();
    if (!parent)
        return;
    const auto paintBox = SelfRef::sCreate<PaintBox>();
    copyBoundingBoxDataTo(paintBox.get());
    // the surface takes its frame from the box
    const auto moveTo = [](PaintBox* const box, const int absFrame) {
        box->anim_setAbsFrame(absFrame);
        box->getSurface()->anim_setAbsFrame(absFrame);
    };
    moveTo(paintBox.get(), firstFrame);
    paintBox->getSurface()->anim_setRecording(true);
    const QPointer<AnimationFrameHandler> source = mSource.get();
    const QPointer<PaintBox> target = paintBox.get();
    const auto copy = [source, target, moveTo](const int sourceFrame, const int absFrame) {
        ImageCacheContainer* const frame = source ? source->getFrameAtFrame(sourceFrame) : nullptr;
        if (!target || !frame || !frame->storesDataInMemory())
            return;
        moveTo(target, absFrame);
        target->getSurface()->loadPixmap(frame->getImage());
    };
    const QSharedPointer<AnimationToPaint> task(
        new AnimationToPaint(this, firstFrame, lastFrame, increment, copy), &QObject::deleteLater);
    const QPointer<ContainerBox> container = parent;
    const auto insert = [container, paintBox]() {
        if (container)
            container->addContained(paintBox);
    };
    task->nextStep();
    if (task->done() || task->getValue() >= task->finishValue() || !TaskScheduler::sInstance)
        return insert();
    QObject::connect(task.get(), &ComplexTask::finishedAll, paintBox.get(), insert);
    TaskScheduler::sInstance->addComplexTask(task);
}
