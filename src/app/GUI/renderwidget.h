#ifndef RENDERWIDGET_H
#define RENDERWIDGET_H

#include <QPointer>
#include <QWidget>

class Canvas;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class RenderInstanceSettings;
class RenderInstanceWidget;
class kReadStream;
class kWriteStream;

// The render queue: the project's jobs, and the checked ones rendered one after another
// with their progress.
class RenderWidget : public QWidget
{
public:
    explicit RenderWidget(QWidget* parent = nullptr);
    ~RenderWidget() override;

    void createRenderInstanceForScene(Canvas* scene);
    void addRenderInstanceWidget(RenderInstanceWidget* widget);

    void render();
    void stopRendering();
    void clearAwaitingRender();
    // Stops a render first; the jobs go once the encoder has let go of them.
    void clearRenderQueue();
    // Deletes the jobs, stopping a render of one of them first.
    void removeRenderInstances(const QList<RenderInstanceWidget*>& widgets);

    void write(kWriteStream& dst) const;
    // Jobs the file holds, after those there; whole or none.
    void read(kReadStream& src);

    const QList<RenderInstanceWidget*>& instanceWidgets() const { return mRenderInstanceWidgets; }
    QPushButton* renderButton() const { return mStartRenderButton; }
    QPushButton* pauseButton() const { return mPauseRenderButton; }
    QPushButton* stopButton() const { return mStopRenderButton; }
    QProgressBar* progressBar() const { return mRenderProgressBar; }
    RenderInstanceSettings* currentJob() const;

private:
    void renderNextInstance();
    void renderInstance(RenderInstanceSettings* job);
    void enableButtonsForIdle();
    void enableButtonsForRendering();
    void disableButtons();
    void instanceGone(RenderInstanceWidget* widget);

    QProgressBar* mRenderProgressBar;
    QPushButton* mStartRenderButton;
    QPushButton* mPauseRenderButton;
    QPushButton* mStopRenderButton;
    QVBoxLayout* mContLayout;
    QList<RenderInstanceWidget*> mRenderInstanceWidgets;
    QList<QPointer<RenderInstanceWidget>> mAwaitingSettings;
    QPointer<RenderInstanceSettings> mCurrentRenderedSettings;
};

#endif // RENDERWIDGET_H
