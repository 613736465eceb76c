/*
 * Shows a render queue as a column of entries and passes the user's actions on to it. The path is
 * a loop: a button or entry calls the queue, the queue signals what changed, and only then do the
 * slots here add or drop entries, set buttons or move the progress bar. Entries and jobs are
 * matched by the job's address. The queue is either made here or passed in, and both are used
 * through the same guarded pointer. Preview signals from the render handler also feed the button
 * state.
 */
#include "renderwidget.h"

#include "GUI/scrollarea.h"
#include "Render/renderhandler.h"
#include "Render/renderqueue.h"
#include "dialogsinterface.h"
#include "renderinstancewidget.h"
#include "sizesetter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

const char* const RenderWidget::sNothingCheckedText = "No job is checked: check the jobs to render";

RenderWidget::RenderWidget(QWidget* const parent, RenderQueue* const queue)
    : QWidget(parent), mRenderProgressBar(new QProgressBar(this)),
      mStartRenderButton(new QPushButton("Render", this)),
      mPauseRenderButton(new QPushButton("Pause", this)),
      mStopRenderButton(new QPushButton("Stop", this))
{
    // Both cases end with mQueue set, which the connecting code below relies on.
    if (!queue) {
        mOwnQueue = std::make_unique<RenderQueue>(RenderHandler::sInstance);
        mQueue = mOwnQueue.get();
    } else {
        mQueue = queue;
    }
    const auto mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mRenderProgressBar->setStyleSheet("border-top: 0;border-right: 0;border-left: 0;");
    mRenderProgressBar->setFixedHeight(8);
    mRenderProgressBar->setValue(0);
    mainLayout->addWidget(mRenderProgressBar);

    const auto bar = new QHBoxLayout;
    const int half = kSizesUI::widget.get() / 2;
    bar->setContentsMargins(half, half, half, half);
    kSizesUI::widget.addHalfSpacing(bar);
    const auto title = new QLabel("Current Render", this);
    title->setStyleSheet("background: rgb(30, 30, 30);font-weight: bold;padding-left: 10px;");
    bar->addWidget(title);
    for (QPushButton* const button : {mStartRenderButton, mPauseRenderButton, mStopRenderButton}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        bar->addWidget(button, 2);
    }
    kSizesUI::widget.addHalfSpacing(bar);
    mainLayout->addLayout(bar);

    const auto scroll = new ScrollArea(this);
    const auto content = new QWidget(scroll);
    mContLayout = new QVBoxLayout(content);
    mContLayout->setAlignment(Qt::AlignTop);
    mContLayout->setContentsMargins(0, 0, 0, 0);
    mContLayout->setSpacing(0);
    scroll->setWidget(content);
    mainLayout->addWidget(scroll);

    // The buttons act on pressed, so the action starts when the mouse goes down and not on
    // release.
    connect(mStartRenderButton, &QPushButton::pressed, this, &RenderWidget::render);
    connect(mStopRenderButton, &QPushButton::pressed, this, &RenderWidget::stopRendering);
    // nothing pauses a render: Pause stays off
    connectQueue();
    connectPreview();
    updateButtons();
}

RenderWidget::~RenderWidget()
{
    // the entries go with the children, after the queue they show
    if (mQueue)
        mQueue->disconnect(this);
    // Does nothing for a queue that was passed in, as mOwnQueue is empty then and that queue stays
    // with its owner.
    mOwnQueue.reset();
}

void RenderWidget::connectQueue()
{
    // Jobs already in the queue get their entries through the same slot as later ones. Nothing
    // runs between this loop and the connections below, so no job is missed or shown twice.
    for (RenderInstanceSettings* const job : mQueue->jobs())
        jobAdded(job);
    connect(mQueue, &RenderQueue::jobAdded, this, &RenderWidget::jobAdded);
    connect(mQueue, &RenderQueue::jobRemoved, this, &RenderWidget::jobRemoved);
    connect(mQueue, &RenderQueue::checkedChanged, this,
            [this](RenderInstanceSettings* const job, const bool checked) {
                if (RenderInstanceWidget* const view = viewOf(job))
                    view->setChecked(checked);
            });
    connect(mQueue, &RenderQueue::runStateChanged, this, &RenderWidget::updateButtons);
    connect(mQueue, &RenderQueue::currentJobChanged, this, &RenderWidget::followJob);
}

void RenderWidget::connectPreview()
{
    RenderHandler* const handler = RenderHandler::sInstance;
    if (!handler)
        return;
    // A preview may be under way before the panel exists. Its start signal has passed by then, so
    // the state is read once here and followed by signals afterwards.
    mPreviewRunning = handler->previewState() != RenderHandler::PreviewState::stopped;
    // Builds a slot for a fixed value, so that four signals share one body. The inner lambda
    // copies the value, as it outlives this call.
    const auto running = [this](const bool on) {
        return [this, on] {
            mPreviewRunning = on;
            updateButtons();
        };
    };
    connect(handler, &RenderHandler::previewBeingRendered, this, running(true));
    connect(handler, &RenderHandler::previewBeingPlayed, this, running(true));
    connect(handler, &RenderHandler::previewPaused, this, running(true));
    connect(handler, &RenderHandler::previewFinished, this, running(false));
}

void RenderWidget::updateButtons()
{
    // A queue that has been destroyed counts as idle, since mQueue turns null by itself.
    const auto state = mQueue ? mQueue->runState() : RenderQueue::RunState::idle;
    mStartRenderButton->setEnabled(state == RenderQueue::RunState::idle && !mPreviewRunning);
    mPauseRenderButton->setEnabled(false);
    // a start that waits for its checks is stopped as a render is
    mStopRenderButton->setEnabled(state == RenderQueue::RunState::starting ||
                                  state == RenderQueue::RunState::rendering);
}

// Needs a live queue: unlike currentJob, it does not check the pointer.
RenderQueue& RenderWidget::queue() const
{
    return *mQueue;
}

RenderInstanceSettings* RenderWidget::currentJob() const
{
    return mQueue ? mQueue->currentJob() : nullptr;
}

// Compares addresses, so two jobs with equal settings still find their own entries. Gives null for
// a job that has no entry.
RenderInstanceWidget* RenderWidget::viewOf(const RenderInstanceSettings* const job) const
{
    for (RenderInstanceWidget* const view : mRenderInstanceWidgets) {
        if (&view->getSettings() == job)
            return view;
    }
    return nullptr;
}

void RenderWidget::createRenderInstanceForScene(Canvas* const scene)
{
    mQueue->createJob(scene);
}

void RenderWidget::addRenderInstanceWidget(RenderInstanceWidget* const widget)
{
    std::unique_ptr<RenderInstanceSettings> job = widget->takeJob();
    // a view over a job has none of its own to hand over
    Q_ASSERT(job);
    if (!job)
        return;
    // Set before addJob because jobAdded reads it while the queue announces the job, and puts this
    // entry in the list instead of making a second one. It is cleared at once so that later jobs
    // get new entries.
    mAdopting = widget;
    mQueue->addJob(std::move(job), widget->isChecked());
    mAdopting = nullptr;
}

void RenderWidget::jobAdded(RenderInstanceSettings* const job)
{
    // The job is compared as well, so another job announced during the handover still gets an
    // entry of its own.
    RenderInstanceWidget* const view = mAdopting && &mAdopting->getSettings() == job
                                           ? mAdopting
                                           : new RenderInstanceWidget(*job, this);
    view->setChecked(mQueue->isChecked(job));
    mContLayout->addWidget(view);
    mRenderInstanceWidgets << view;
    // Connected after the first setChecked, so showing the queue's state does not send it back as
    // a user's choice. With the queue as context object, the connection ends with the queue and
    // the captured pointer is not used after that.
    connect(view->checkBox(), &QCheckBox::toggled, mQueue,
            [queue = mQueue.data(), job](const bool checked) { queue->setChecked(job, checked); });
    connect(view, &RenderInstanceWidget::duplicate, mQueue, &RenderQueue::duplicate);
    connect(view, &RenderInstanceWidget::removeRequested, mQueue,
            [queue = mQueue.data()](RenderInstanceSettings& removed) {
                queue->removeJobs({&removed});
            });
}

void RenderWidget::jobRemoved(RenderInstanceSettings* const job)
{
    RenderInstanceWidget* const view = viewOf(job);
    if (!view)
        return;
    // Taken off the list first, so that viewOf no longer finds an entry about to go.
    mRenderInstanceWidgets.removeAll(view);
    // it may be the one whose menu asked for this
    view->disconnect();
    // Hidden now because deleteLater waits for the event loop, and the entry would stay visible
    // until then.
    view->hide();
    view->deleteLater();
}

void RenderWidget::followJob(RenderInstanceSettings* const job)
{
    // Cuts the links to the job followed before, or its frames would keep moving the bar. The
    // guarded pointer covers a job already deleted.
    if (mFollowed)
        mFollowed->disconnect(this);
    mFollowed = job;
    if (!job)
        return;
    if (RenderInstanceWidget* const view = viewOf(job))
        view->setEnabled(false);
    const RenderSettings& settings = job->getRenderSettings();
    // The bar counts in frames: for frames 10 to 110 it is half full at frame 60. The range comes
    // before the value because QProgressBar ignores a value outside its current range.
    mRenderProgressBar->setRange(settings.minFrame, settings.maxFrame);
    mRenderProgressBar->setValue(settings.minFrame);
    connect(job, &RenderInstanceSettings::renderFrameChanged, this,
            [this](const int frame) { mRenderProgressBar->setValue(frame); });
    // Fills the bar at the end whatever frame was reported last.
    connect(job, &RenderInstanceSettings::stateChanged, this, [this](const RenderState state) {
        if (state == RenderState::finished)
            mRenderProgressBar->setValue(mRenderProgressBar->maximum());
    });
}

void RenderWidget::render()
{
    if (mQueue->render())
        return;
    // Without a dialogs interface the refusal passes silently.
    if (const auto dialogs = DialogsInterface::instance())
        dialogs->displayMessageToUser(sNothingCheckedText);
}

void RenderWidget::stopRendering()
{
    mQueue->stopRendering();
}

void RenderWidget::clearAwaitingRender()
{
    mQueue->clearAwaitingRender();
}

void RenderWidget::clearRenderQueue()
{
    mQueue->clearRenderQueue();
}

void RenderWidget::removeRenderInstances(const QList<RenderInstanceWidget*>& widgets)
{
    // The jobs are collected before any is removed. The caller may pass the panel's own list by
    // reference, and jobRemoved shrinks that list.
    QList<RenderInstanceSettings*> jobs;
    for (RenderInstanceWidget* const widget : widgets)
        jobs << &widget->getSettings();
    mQueue->removeJobs(jobs);
}

void RenderWidget::write(kWriteStream& dst) const
{
    mQueue->write(dst);
}

void RenderWidget::read(kReadStream& src)
{
    mQueue->read(src);
}
