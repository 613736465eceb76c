/*
 * Queues render jobs and feeds them to the encoder one at a time. render() puts the checked
 * widgets into mAwaitingSettings, and renderNextInstance() takes the first that can still be
 * rendered and hands its settings to RenderHandler. From there the encoder's signals drive the
 * queue: a finished or failed job leads to the next one, an interruption empties the queue. The
 * awaiting entries and the current job are guarded pointers, so a job may be deleted while they
 * still refer to it.
 */
#include "renderwidget.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "renderhandler.h"
#include "renderinstancewidget.h"
#include "scrollarea.h"
#include "sizesetter.h"
#include "videoencoder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// the least of a job in a file: its state, two empty texts, the two settings records,
// an empty profile name, two ids and the checked byte
constexpr int kLeastJobRecord = 4 + 4 + 4 + 64 + 42 + 4 + 4 + 4 + 1;

} // namespace

RenderWidget::RenderWidget(QWidget* const parent)
    : QWidget(parent), mRenderProgressBar(new QProgressBar(this)),
      mStartRenderButton(new QPushButton("Render", this)),
      mPauseRenderButton(new QPushButton("Pause", this)),
      mStopRenderButton(new QPushButton("Stop", this))
{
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

    connect(mStartRenderButton, &QPushButton::pressed, this, &RenderWidget::render);
    connect(mStopRenderButton, &QPushButton::pressed, this, &RenderWidget::stopRendering);
    // nothing pauses a render: Pause stays off
    if (VideoEncoder::sInstance) {
        VideoEncoderEmitter* const e = VideoEncoder::sInstance->getEmitter();
        connect(e, &VideoEncoderEmitter::encodingStarted, this,
                &RenderWidget::enableButtonsForRendering);
        // The order matters: renderNextInstance() switches the buttons off again when it finds a
        // job, so going idle after it would leave Render enabled while that job starts.
        connect(e, &VideoEncoderEmitter::encodingFinished, this, [this] {
            enableButtonsForIdle();
            renderNextInstance();
        });
        // An interruption ends the whole run, not just the current job, so the waiting jobs lose
        // their waiting state here.
        connect(e, &VideoEncoderEmitter::encodingInterrupted, this, [this] {
            clearAwaitingRender();
            enableButtonsForIdle();
        });
        for (const auto signal :
             {&VideoEncoderEmitter::encodingFailed, &VideoEncoderEmitter::encodingStartFailed}) {
            // A failed job does not hold up the others; the queue goes on as after a finished one.
            connect(e, signal, this, [this] {
                enableButtonsForIdle();
                renderNextInstance();
            });
        }
    }
    enableButtonsForIdle();
}

// The interruption is requested while the lists and buttons still exist, so a signal the encoder
// sends from within that call can still be handled.
RenderWidget::~RenderWidget()
{
    // the jobs go with the children, after this panel's lists
    for (RenderInstanceWidget* const widget : qAsConst(mRenderInstanceWidgets))
        widget->disconnect(this);
    // a render of a job of this panel ends with it
    if (mCurrentRenderedSettings && VideoEncoder::sInstance)
        VideoEncoder::sInterruptEncoding();
}

RenderInstanceSettings* RenderWidget::currentJob() const
{
    return mCurrentRenderedSettings.data();
}

void RenderWidget::enableButtonsForIdle()
{
    mStartRenderButton->setEnabled(true);
    mPauseRenderButton->setEnabled(false);
    mStopRenderButton->setEnabled(false);
}

void RenderWidget::enableButtonsForRendering()
{
    mStartRenderButton->setEnabled(false);
    mPauseRenderButton->setEnabled(false);
    mStopRenderButton->setEnabled(true);
}

// The state between a request and the encoder's answer: neither a second start nor a stop can be
// pressed until one of the encoder's signals sets the buttons again.
void RenderWidget::disableButtons()
{
    mStartRenderButton->setEnabled(false);
    mPauseRenderButton->setEnabled(false);
    mStopRenderButton->setEnabled(false);
}

void RenderWidget::createRenderInstanceForScene(Canvas* const scene)
{
    addRenderInstanceWidget(new RenderInstanceWidget(scene, this));
}

void RenderWidget::addRenderInstanceWidget(RenderInstanceWidget* const widget)
{
    // The layout moves the widget under the scrolled content, whatever parent it was created with.
    mContLayout->addWidget(widget);
    mRenderInstanceWidgets << widget;
    // When destroyed arrives the derived part of the widget is already gone, so instanceGone() may
    // compare the pointer but must not call through it.
    connect(widget, &QObject::destroyed, this,
            [this, widget] { instanceGone(static_cast<RenderInstanceWidget*>(widget)); });
    connect(widget, &RenderInstanceWidget::duplicate, this,
            [this](RenderInstanceSettings& settings) {
                // The copy passes through this same method, so it is appended at the end and can
                // be duplicated in turn.
                addRenderInstanceWidget(new RenderInstanceWidget(settings, this));
            });
}

void RenderWidget::instanceGone(RenderInstanceWidget* const widget)
{
    mRenderInstanceWidgets.removeAll(widget);
    // Guarded pointers are cleared before destroyed is emitted, so the entry of the deleted widget
    // is found as null, not by its address.
    mAwaitingSettings.removeAll(nullptr);
}

void RenderWidget::render()
{
    for (RenderInstanceWidget* const widget : qAsConst(mRenderInstanceWidgets)) {
        if (!widget->isChecked())
            continue;
        // Jobs wait in the order of the panel's list.
        mAwaitingSettings << widget;
        widget->getSettings().setCurrentState(RenderState::waiting);
    }
    renderNextInstance();
}

void RenderWidget::renderNextInstance()
{
    while (!mAwaitingSettings.isEmpty()) {
        RenderInstanceWidget* const widget = mAwaitingSettings.takeFirst();
        // Checked again on taking, because a job can be deleted, unchecked or lose its scene while
        // others render; such a job is passed over.
        if (!widget || !widget->isChecked() || !widget->getSettings().getTargetCanvas())
            continue;
        disableButtons();
        widget->setEnabled(false);
        renderInstance(&widget->getSettings());
        // One job per call; the next call comes from an encoder signal. With nothing left to take,
        // the buttons keep the state the caller gave them.
        return;
    }
}

void RenderWidget::renderInstance(RenderInstanceSettings* const job)
{
    const RenderSettings& settings = job->getRenderSettings();
    // The range comes before the value, since QProgressBar ignores a value outside its range. For
    // frames 100 to 150 after a job of 0 to 20, setting 100 first would have no effect.
    mRenderProgressBar->setRange(settings.minFrame, settings.maxFrame);
    mRenderProgressBar->setValue(settings.minFrame);
    mCurrentRenderedSettings = job;
    // The job's signals are connected before it is handed over, so that changes reported during
    // the call below are shown too.
    connect(job, &RenderInstanceSettings::renderFrameChanged, this, [this](const int frame) {
        if (mCurrentRenderedSettings)
            mRenderProgressBar->setValue(frame);
    });
    connect(job, &RenderInstanceSettings::stateChanged, this, [this](const RenderState state) {
        if (state == RenderState::finished)
            mRenderProgressBar->setValue(mRenderProgressBar->maximum());
    });
    RenderHandler::sInstance->renderFromSettings(job);
}

void RenderWidget::stopRendering()
{
    // The buttons stay off until the encoder reports the interruption, which brings back the idle
    // state.
    disableButtons();
    // The queue is emptied before the encoder is interrupted, so whatever signal follows finds no
    // further job to start.
    clearAwaitingRender();
    VideoEncoder::sInterruptEncoding();
    if (mCurrentRenderedSettings) {
        // Late progress of the stopped job must no longer move the bar.
        mCurrentRenderedSettings->disconnect(this);
        mCurrentRenderedSettings = nullptr;
    }
}

void RenderWidget::clearAwaitingRender()
{
    for (const auto& widget : qAsConst(mAwaitingSettings)) {
        if (widget)
            widget->getSettings().setCurrentState(RenderState::none);
    }
    mAwaitingSettings.clear();
}

void RenderWidget::clearRenderQueue()
{
    // Stop is enabled only from encodingStarted on. A job handed over but not yet started is
    // caught by the comparison in removeRenderInstances() instead.
    if (mStopRenderButton->isEnabled())
        stopRendering();
    removeRenderInstances(mRenderInstanceWidgets);
    // Needed after a stop, which leaves all three buttons off.
    enableButtonsForIdle();
}

// The list may be mRenderInstanceWidgets itself, as from clearRenderQueue(), and each delete then
// shortens it through instanceGone(). Deleting from the end keeps the remaining indexes valid:
// three jobs go as 2, 1, 0.
void RenderWidget::removeRenderInstances(const QList<RenderInstanceWidget*>& widgets)
{
    for (RenderInstanceWidget* const widget : widgets) {
        if (&widget->getSettings() == mCurrentRenderedSettings)
            stopRendering();
    }
    // The encoder and the render handler follow the job through guarded pointers, so a
    // job may go while its interruption is on its way.
    for (int i = widgets.count() - 1; i >= 0; i--)
        delete widgets.at(i);
}

void RenderWidget::write(kWriteStream& dst) const
{
    dst << int(mRenderInstanceWidgets.count());
    for (const RenderInstanceWidget* const widget : mRenderInstanceWidgets)
        widget->write(dst);
}

void RenderWidget::read(kReadStream& src)
{
    // The least record adds up to 131 bytes per job.
    const int count = src.readCount(kLeastJobRecord, "render job");
    QList<RenderInstanceWidget*> read;
    try {
        for (int i = 0; i < count; i++) {
            // The widget is in the list before it reads, so one whose own read throws is deleted
            // with the rest.
            read << new RenderInstanceWidget(nullptr, this);
            read.last()->read(src);
        }
    } catch (...) {
        qDeleteAll(read);
        throw;
    }
    // Only now do the new jobs reach the layout and the queue; a failure at the third of five
    // leaves the panel's jobs as they were.
    for (RenderInstanceWidget* const widget : read)
        addRenderInstanceWidget(widget);
}
