#ifndef RENDERQUEUE_H
#define RENDERQUEUE_H

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class Canvas;
class RenderHandler;
class RenderInstanceSettings;
class kReadStream;
class kWriteStream;

// The project's render jobs in their order, each checked or not, and the run that renders
// the checked ones one after another through the render handler. Owns the jobs; the panel
// and its entries are views over it. A finished job is unchecked, so the next run skips it;
// a checked job without a scene fails at once, saying so.
// Threading: GUI thread only. The end of each job arrives as the file render's signal, on
// the GUI thread, after the render has put the scene back.
class RenderQueue : public QObject
{
    Q_OBJECT
public:
    // the run's state: a job being stopped lets no button act, one being started only Stop
    enum class RunState
    {
        idle,
        starting,
        rendering,
        stopping
    };

    // The handler renders the jobs; none leaves them waiting.
    explicit RenderQueue(RenderHandler* handler, QObject* parent = nullptr);
    ~RenderQueue() override;

    QList<RenderInstanceSettings*> jobs() const;
    int count() const { return int(mJobs.size()); }
    // a new checked job at the end
    RenderInstanceSettings* createJob(Canvas* scene);
    RenderInstanceSettings* addJob(std::unique_ptr<RenderInstanceSettings> job,
                                   bool checked = true);
    // a checked copy in state none at the end
    RenderInstanceSettings* duplicate(const RenderInstanceSettings& job);
    // Removes and deletes the jobs, stopping a render of one of them first. The encoder
    // and the render follow a job through guarded pointers, so a job may go while its
    // interruption is on its way.
    void removeJobs(const QList<RenderInstanceSettings*>& jobs);
    // Stops a render, then removes every job.
    void clearRenderQueue();

    bool isChecked(const RenderInstanceSettings* job) const;
    void setChecked(RenderInstanceSettings* job, bool checked);

    // Every checked job becomes waiting and joins the run, which renders them in order; one
    // without a scene fails instead. False when no job is checked.
    bool render();
    // Ends the run: the waiting jobs go back to none and the running one is interrupted.
    void stopRendering();
    void clearAwaitingRender();
    RunState runState() const { return mRunState; }
    // the job being rendered; null when none or once it is gone
    RenderInstanceSettings* currentJob() const;

    // the queue section of a project: the count, then each job and its checked byte
    void write(kWriteStream& dst) const;
    // Jobs the file holds, after those there; whole or none.
    void read(kReadStream& src);

    // The queue's part of a project read. Unless committed, its end removes the jobs the
    // read added; a commit that drops the old removes the jobs there were before.
    class ReadGuard
    {
    public:
        enum class Old
        {
            kept,
            dropped
        };
        ReadGuard(RenderQueue& queue, Old old);
        ~ReadGuard();
        Q_DISABLE_COPY(ReadGuard)
        void commit();

    private:
        QPointer<RenderQueue> mQueue;
        const Old mOld;
        QList<QPointer<RenderInstanceSettings>> mBefore;
        bool mCommitted = false;
    };

    // what a job without a scene fails with
    static const char* const sNoSceneText;

signals:
    // Jobs added, removed or checked, or a job's settings changed: what a project saves.
    // A run's own changes (states, a finished job's check) are not edits.
    void edited();
    void jobAdded(RenderInstanceSettings* job);
    // before the job is deleted
    void jobRemoved(RenderInstanceSettings* job);
    void checkedChanged(RenderInstanceSettings* job, bool checked);
    void runStateChanged(RenderQueue::RunState state);
    // the job about to be handed to the render handler; null once the run lets go of it
    void currentJobChanged(RenderInstanceSettings* job);

private:
    struct Entry
    {
        std::unique_ptr<RenderInstanceSettings> job;
        bool checked;
    };
    // -1 for a job not in the queue
    int indexOf(const RenderInstanceSettings* job) const;
    void renderNextInstance();
    void setRunState(RunState state);
    // the check without counting as an edit; false when it was so already
    bool check(int index, bool checked);
    void setCurrentJob(RenderInstanceSettings* job);
    void connectHandler();

    QPointer<RenderHandler> mHandler;
    std::vector<Entry> mJobs;
    // the run's jobs still to be rendered, in order
    QList<QPointer<RenderInstanceSettings>> mAwaiting;
    QPointer<RenderInstanceSettings> mCurrentJob;
    RunState mRunState = RunState::idle;
    // this queue handed the file render its job and has not seen the end yet
    bool mOwnRender = false;
};

#endif // RENDERQUEUE_H
