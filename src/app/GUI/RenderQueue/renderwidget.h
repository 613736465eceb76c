#ifndef RENDERWIDGET_H
#define RENDERWIDGET_H

#include <QPointer>
#include <QWidget>

#include <memory>

class Canvas;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class RenderInstanceSettings;
class RenderInstanceWidget;
class RenderQueue;
class kReadStream;
class kWriteStream;

// The render queue's panel: one entry per job of the queue, in its order, and the run's
// buttons and progress. A view: the jobs, their order, checks and the run are the
// queue's. Render is off while a preview runs.
class RenderWidget : public QWidget
{
public:
    // Without a queue the panel makes its own, on the process's render handler.
    explicit RenderWidget(QWidget* parent = nullptr, RenderQueue* queue = nullptr);
    ~RenderWidget() override;

    RenderQueue& queue() const;

    void createRenderInstanceForScene(Canvas* scene);
    // hands the entry's job to the queue and shows it there
    void addRenderInstanceWidget(RenderInstanceWidget* widget);

    // Renders the checked jobs; with none checked it tells the user so.
    void render();
    void stopRendering();
    void clearAwaitingRender();
    // Stops a render first; the jobs go once the encoder has let go of them.
    void clearRenderQueue();
    // Deletes the jobs, stopping a render of one of them first.
    void removeRenderInstances(const QList<RenderInstanceWidget*>& widgets);

    // the queue's section of a project, as the queue writes and reads it
    void write(kWriteStream& dst) const;
    void read(kReadStream& src);

    const QList<RenderInstanceWidget*>& instanceWidgets() const { return mRenderInstanceWidgets; }
    QPushButton* renderButton() const { return mStartRenderButton; }
    QPushButton* pauseButton() const { return mPauseRenderButton; }
    QPushButton* stopButton() const { return mStopRenderButton; }
    QProgressBar* progressBar() const { return mRenderProgressBar; }
    RenderInstanceSettings* currentJob() const;

    // what Render says when no job is checked
    static const char* const sNothingCheckedText;

private:
    void connectQueue();
    void connectPreview();
    void jobAdded(RenderInstanceSettings* job);
    void jobRemoved(RenderInstanceSettings* job);
    RenderInstanceWidget* viewOf(const RenderInstanceSettings* job) const;
    void followJob(RenderInstanceSettings* job);
    void updateButtons();

    QProgressBar* mRenderProgressBar;
    QPushButton* mStartRenderButton;
    QPushButton* mPauseRenderButton;
    QPushButton* mStopRenderButton;
    QVBoxLayout* mContLayout;
    std::unique_ptr<RenderQueue> mOwnQueue;
    QPointer<RenderQueue> mQueue;
    QList<RenderInstanceWidget*> mRenderInstanceWidgets;
    // the entry whose own job is being handed to the queue
    RenderInstanceWidget* mAdopting = nullptr;
    QPointer<RenderInstanceSettings> mFollowed;
    bool mPreviewRunning = false;
};

#endif // RENDERWIDGET_H
