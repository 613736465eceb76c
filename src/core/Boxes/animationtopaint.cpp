#include "animationtopaint.h"

#include "CacheHandlers/imagecachecontainer.h"
#include "FileCacheHandlers/animationframehandler.h"
#include "Paint/animatedsurface.h"
#include "Private/Tasks/kcustomcputask.h"
#include "Private/Tasks/taskscheduler.h"
#include "animationbox.h"
#include "containerbox.h"
#include "document.h"
#include "paintbox.h"

#include <functional>
#include <memory>
#include <utility>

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

namespace {

// The paint boxes of one "Create Paint Object...", inserted together once every copy has
// ended, so that the user takes them back as one step.
struct PaintObjectBatch
{
    // in the boxes' order; an empty one for a copy cancelled
    QList<std::function<void()>> inserts;
    int running = 0;
    bool later = false;

    void ended(const int index, const bool copied)
    {
        if (!copied && index < inserts.count())
            inserts[index] = nullptr;
        if (--running == 0)
            insertAll();
    }
    void insertAll()
    {
        // the inserts hold the boxes: let them go once in
        const QList<std::function<void()>> all = std::exchange(inserts, {});
        for (const auto& insert : all) {
            if (insert)
                insert();
        }
        // after the menu's action ended: a step of its own, not part of what comes next
        if (later && Document::sInstance)
            Document::sInstance->actionFinished();
    }
};

} // namespace

void AnimationBox::sCreatePaintObjects(const QList<AnimationBox*>& boxes, const int firstFrame,
                                       const int lastFrame, const int increment)
{
    const auto batch = std::make_shared<PaintObjectBatch>();
    // held by the batch until all are started, so that none inserts before
    batch->running = 1;
    for (AnimationBox* const box : boxes) {
        ContainerBox* const parent = box->getParentGroup();
        if (!parent)
            continue;
        const auto paintBox = SelfRef::sCreate<PaintBox>();
        box->copyBoundingBoxDataTo(paintBox.get());
        // the surface takes its frame from the box
        const auto moveTo = [](PaintBox* const target, const int absFrame) {
            target->anim_setAbsFrame(absFrame);
            target->getSurface()->anim_setAbsFrame(absFrame);
        };
        moveTo(paintBox.get(), firstFrame);
        paintBox->getSurface()->anim_setRecording(true);
        const QPointer<AnimationFrameHandler> source = box->mSource.get();
        const QPointer<PaintBox> target = paintBox.get();
        const auto copy = [source, target, moveTo](const int sourceFrame, const int absFrame) {
            ImageCacheContainer* const frame =
                source ? source->getFrameAtFrame(sourceFrame) : nullptr;
            if (!target || !frame || !frame->storesDataInMemory())
                return;
            moveTo(target, absFrame);
            target->getSurface()->loadPixmap(frame->getImage());
        };
        const QSharedPointer<AnimationToPaint> task(
            new AnimationToPaint(box, firstFrame, lastFrame, increment, copy),
            &QObject::deleteLater);
        const QPointer<ContainerBox> container = parent;
        const int index = batch->inserts.count();
        batch->inserts << [container, paintBox]() {
            if (container)
                container->addContained(paintBox);
        };
        task->nextStep();
        if (task->done() || task->getValue() >= task->finishValue() || !TaskScheduler::sInstance)
            continue;
        batch->running++;
        QObject::connect(task.get(), &ComplexTask::finishedAll, paintBox.get(),
                         [batch, index]() { batch->ended(index, true); });
        QObject::connect(task.get(), &ComplexTask::canceled, paintBox.get(),
                         [batch, index]() { batch->ended(index, false); });
        TaskScheduler::sInstance->addComplexTask(task);
    }
    // all inserted now, within the menu's action, when none had to wait
    batch->later = batch->running > 1;
    batch->ended(-1, true);
}
