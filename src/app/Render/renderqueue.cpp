/*
 * Holds the render jobs as owned entries and renders the checked ones one at a time. render()
 * collects them in mAwaiting, renderNextInstance() hands the first usable one to the handler, and
 * the file render's ended signal calls it again until the list is empty or the run is interrupted.
 * mOwnRender ties the two halves together: it is set while a job of this queue is with the
 * handler, so signals of other renders are ignored. Reading a project appends jobs, and a
 * ReadGuard around the read takes back either the new ones or the old ones.
 */
#include "renderqueue.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "renderhandler.h"
#include "renderinstancesettings.h"

namespace {

// the least of a job in a file: its state, two empty texts, the two settings records,
// an empty profile name, two ids and the checked byte
constexpr int kLeastJobRecord = 4 + 4 + 4 + 64 + 42 + 4 + 4 + 4 + 1;

} // namespace

const char* const RenderQueue::sNoSceneText =
    "No scene to render: choose one in the job's render settings";

RenderQueue::RenderQueue(RenderHandler* const handler, QObject* const parent)
    : QObject(parent), mHandler(handler)
{
    connectHandler();
}

RenderQueue::~RenderQueue()
{
    // Disconnected before the interruption below, so that its ended signal cannot start another
    // job or change states while the queue is being destroyed.
    if (mHandler)
        disconnect(&mHandler->fileRender(), nullptr, this, nullptr);
    mAwaiting.clear();
    // a render of one of these jobs ends with them
    if (mOwnRender && mHandler)
        mHandler->fileRender().interrupt();
    while (!mJobs.empty()) {
        // Sent while the job still exists, so views can let go of it.
        emit jobRemoved(mJobs.back().job.get());
        mJobs.pop_back();
    }
}

void RenderQueue::connectHandler()
{
    if (!mHandler)
        return;
    FileRender* const render = &mHandler->fileRender();
    // The file render also serves callers outside the queue, so both slots test mOwnRender before
    // they act.
    connect(render, &FileRender::started, this, [this] {
        if (mOwnRender)
            setRunState(RunState::rendering);
    });
    connect(render, &FileRender::ended, this, [this](const FileRender::End end) {
        // another caller's render is none of this run's business
        if (!mOwnRender)
            return;
        mOwnRender = false;
        setCurrentJob(nullptr);
        if (end == FileRender::End::interrupted) {
            clearAwaitingRender();
            setRunState(RunState::idle);
            return;
        }
        // Listeners see idle between two jobs as well: a run of two goes starting, rendering,
        // idle, starting, rendering, idle. Any end but an interruption moves on to the next job.
        setRunState(RunState::idle);
        renderNextInstance();
    });
}

QList<RenderInstanceSettings*> RenderQueue::jobs() const
{
    QList<RenderInstanceSettings*> jobs;
    for (const Entry& e : mJobs)
        jobs << e.job.get();
    return jobs;
}

// Compares addresses only and never follows the pointer, so a null or already deleted job is
// simply not found.
int RenderQueue::indexOf(const RenderInstanceSettings* const job) const
{
    for (size_t i = 0; i < mJobs.size(); i++) {
        if (mJobs[i].job.get() == job)
            return int(i);
    }
    return -1;
}

RenderInstanceSettings* RenderQueue::createJob(Canvas* const scene)
{
    return addJob(std::make_unique<RenderInstanceSettings>(scene));
}

RenderInstanceSettings* RenderQueue::duplicate(const RenderInstanceSettings& job)
{
    return addJob(std::make_unique<RenderInstanceSettings>(job));
}

RenderInstanceSettings* RenderQueue::addJob(std::unique_ptr<RenderInstanceSettings> job,
                                            const bool checked)
{
    // Taken before the move, which leaves the unique pointer null.
    RenderInstanceSettings* const added = job.get();
    mJobs.push_back({std::move(job), checked});
    // The index is looked up when the signal comes, as removals shift the entries. check() is used
    // instead of setChecked() because a finished job losing its check must not count as an edit.
    connect(added, &RenderInstanceSettings::stateChanged, this,
            [this, added](const RenderState state) {
                if (state == RenderState::finished)
                    check(indexOf(added), false);
            });
    connect(added, &RenderInstanceSettings::settingsChanged, this, &RenderQueue::edited);
    emit jobAdded(added);
    emit edited();
    return added;
}

// Jobs not in the queue, and a job listed twice, are skipped through indexOf(). If the current job
// is among them the whole run stops, not just that job. However many go, edited is sent once.
void RenderQueue::removeJobs(const QList<RenderInstanceSettings*>& jobs)
{
    if (mCurrentJob && jobs.contains(mCurrentJob.data()))
        stopRendering();
    bool removed = false;
    for (int i = jobs.count() - 1; i >= 0; i--) {
        RenderInstanceSettings* const job = jobs.at(i);
        const int index = indexOf(job);
        if (index < 0)
            continue;
        emit jobRemoved(job);
        // the entry leaves the list before the job goes, so that nothing reached from the
        // job's end finds it there
        const std::unique_ptr<RenderInstanceSettings> gone = std::move(mJobs[index].job);
        mJobs.erase(mJobs.begin() + index);
        removed = true;
    }
    // The deleted jobs have turned their guarded pointers null; this takes them out of the waiting
    // list.
    mAwaiting.removeAll(nullptr);
    if (removed)
        emit edited();
}

void RenderQueue::clearRenderQueue()
{
    // Remembered first, since stopping may clear mOwnRender at once. When a render was running,
    // its end sets the idle state, so it is not forced here.
    const bool running = mOwnRender;
    if (running)
        stopRendering();
    removeJobs(jobs());
    if (!running)
        setRunState(RunState::idle);
}

bool RenderQueue::isChecked(const RenderInstanceSettings* const job) const
{
    const int index = indexOf(job);
    return index >= 0 && mJobs[index].checked;
}

void RenderQueue::setChecked(RenderInstanceSettings* const job, const bool checked)
{
    if (check(indexOf(job), checked))
        emit edited();
}

// Accepts the -1 of indexOf(), so callers need not test for an unknown job themselves.
bool RenderQueue::check(const int index, const bool checked)
{
    if (index < 0 || mJobs[index].checked == checked)
        return false;
    mJobs[index].checked = checked;
    emit checkedChanged(mJobs[index].job.get(), checked);
    return true;
}

void RenderQueue::setRunState(const RunState state)
{
    if (mRunState == state)
        return;
    mRunState = state;
    emit runStateChanged(state);
}

void RenderQueue::setCurrentJob(RenderInstanceSettings* const job)
{
    // The guarded pointer turns null by itself when its job is deleted, and clearing it afterwards
    // sends no signal. Hence removeJobs() stops the run before it deletes the current job.
    if (mCurrentJob == job)
        return;
    mCurrentJob = job;
    emit currentJobChanged(job);
}

RenderInstanceSettings* RenderQueue::currentJob() const
{
    return mCurrentJob.data();
}

// The result tells whether a job was checked, not whether one started: it is true even if each of
// them failed for want of a scene.
bool RenderQueue::render()
{
    bool any = false;
    for (const Entry& e : mJobs) {
        if (!e.checked)
            continue;
        any = true;
        if (!e.job->getTargetCanvas()) {
            e.job->setCurrentState(RenderState::error, sNoSceneText);
            continue;
        }
        mAwaiting << e.job.get();
        e.job->setCurrentState(RenderState::waiting);
    }
    // During a render the jobs only join the list; the ended signal gets to them.
    if (!mOwnRender)
        renderNextInstance();
    return any;
}

// Hands over at most one job per call; the loop goes round only to pass over jobs that cannot
// render.
void RenderQueue::renderNextInstance()
{
    while (!mAwaiting.isEmpty() && mHandler) {
        RenderInstanceSettings* const job = mAwaiting.takeFirst();
        if (!job)
            continue;
        // checked off, or its scene deleted, while it waited: it says so rather than wait on
        if (!isChecked(job)) {
            job->setCurrentState(RenderState::none);
            continue;
        }
        if (!job->getTargetCanvas()) {
            job->setCurrentState(RenderState::error, sNoSceneText);
            continue;
        }
        setRunState(RunState::starting);
        setCurrentJob(job);
        // Set before the call, so that a started or ended signal sent from inside it is already
        // taken as this queue's.
        mOwnRender = true;
        // a job the handler does not take (another render runs) ends the run
        if (!mHandler->renderFromSettings(job)) {
            mOwnRender = false;
            setCurrentJob(nullptr);
            // The refused job goes back in front so that it is reset with the others: with A
            // refused while B and C wait, all three return to none.
            mAwaiting.prepend(job);
            clearAwaitingRender();
            setRunState(RunState::idle);
        }
        return;
    }
}

void RenderQueue::stopRendering()
{
    // Emptied before the interruption, so that the ended signal finds no job to start.
    clearAwaitingRender();
    setCurrentJob(nullptr);
    if (!mOwnRender || !mHandler) {
        setRunState(RunState::idle);
        return;
    }
    // the render's end brings the run back to idle, now or after the encoder's step
    setRunState(RunState::stopping);
    // Must follow the stopping state: if the end arrives within this call, idle has to be the last
    // state set.
    mHandler->fileRender().interrupt();
}

void RenderQueue::clearAwaitingRender()
{
    for (const auto& job : qAsConst(mAwaiting)) {
        if (job)
            job->setCurrentState(RenderState::none);
    }
    mAwaiting.clear();
}

// Only the jobs and their checks are saved, in the order read() takes them; the run is not.
void RenderQueue::write(kWriteStream& dst) const
{
    dst << int(mJobs.size());
    for (const Entry& e : mJobs) {
        e.job->write(dst);
        dst << e.checked;
    }
}

void RenderQueue::read(kReadStream& src)
{
    const int count = src.readCount(kLeastJobRecord, "render job");
    // Jobs gather here first. If reading one throws, they are dropped with this list and the queue
    // has neither changed nor sent a signal.
    std::vector<Entry> read;
    for (int i = 0; i < count; i++) {
        auto job = std::make_unique<RenderInstanceSettings>();
        job->read(src);
        bool checked;
        src >> checked;
        read.push_back({std::move(job), checked});
    }
    for (Entry& e : read)
        addJob(std::move(e.job), e.checked);
}

// Must be made before the read: the jobs present now are what tells old from new later. Guarded
// pointers let a job deleted in between drop out.
RenderQueue::ReadGuard::ReadGuard(RenderQueue& queue, const Old old) : mQueue(&queue), mOld(old)
{
    for (RenderInstanceSettings* const job : queue.jobs())
        mBefore << job;
}

RenderQueue::ReadGuard::~ReadGuard()
{
    if (mCommitted || !mQueue)
        return;
    // Whatever joined since the guard was made counts as added: with A and B before and A, B, C, D
    // now, C and D are removed.
    QList<RenderInstanceSettings*> added = mQueue->jobs();
    for (const auto& job : qAsConst(mBefore))
        added.removeAll(job.data());
    mQueue->removeJobs(added);
}

void RenderQueue::ReadGuard::commit()
{
    // Set whichever way the old jobs go, since it is what keeps the destructor from removing the
    // new ones.
    mCommitted = true;
    if (mOld == Old::kept || !mQueue)
        return;
    QList<RenderInstanceSettings*> old;
    for (const auto& job : qAsConst(mBefore)) {
        if (job)
            old << job.data();
    }
    mQueue->removeJobs(old);
}
