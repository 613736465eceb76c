#ifndef RENDERHANDLER_H
#define RENDERHANDLER_H

#include <QObject>
#include <QPointer>

class AudioHandler;
class Canvas;
class Document;
class MemoryHandler;
class QTimer;
class RenderInstanceSettings;
class SoundComposition;
class VideoEncoder;

// Drives a scene through a render job's frames and feeds the encoder each rendered frame in
// order. The scheduler's callbacks move it on; it never waits. One per process.
class RenderHandler : public QObject
{
    Q_OBJECT
public:
    RenderHandler(Document& document, VideoEncoder& encoder, MemoryHandler* memory = nullptr);
    ~RenderHandler() override;

    static RenderHandler* sInstance;

    // The job must have a scene; a start that fails leaves the scene as it was.
    void renderFromSettings(RenderInstanceSettings* job);

    void setCurrentScene(Canvas* scene);
    void setFrameAction(int frame);
    // The preview's sound goes to the handler's output; none plays silently.
    void setAudioHandler(AudioHandler* audio);

    bool outputRendering() const { return !mCurrentJob.isNull(); }

    // The preview of the active scene: its frames rendered into the scene's cache, then
    // played on a timer at the scene's rate.
    // The preview operations are virtual so that a view's tests can record what it asks.
    enum class PreviewState
    {
        stopped,
        rendering,
        playing,
        paused
    };
    virtual void renderPreview();
    virtual void playPreview();
    virtual void pausePreview();
    virtual void resumePreview();
    virtual void interruptPreview();
    void stopPreview();
    virtual void setLoop(bool loop) { mLoop = loop; }
    // plays what is rendered when memory runs out while rendering
    void outOfMemory();
    virtual PreviewState previewState() const { return mPreviewState; }
    int previewInterval() const;
    int currentPreviewFrame() const { return mCurrentPreviewFrame; }

signals:
    void previewBeingRendered();
    void previewPaused();
    void previewBeingPlayed();
    void previewFinished();

private:
    void nextCurrentRenderFrame();
    void nextSaveOutputFrame();
    void handOverFrames();
    void handOverSound();
    void finishEncoding();
    void encodingStopped();
    // the frame and resolution the scene had before the render
    void restoreScene();
    void setPreviewState(PreviewState state);
    void nextPreviewRenderFrame();
    void playPreviewAfterAllTasksCompleted();
    void nextPreviewFrame();
    void interruptPreviewRendering();
    void startAudio();
    void stopAudio();
    // Fills the output's room with whole periods of the mixed sound.
    void pushToAudioOutput();

    Document& mDocument;
    VideoEncoder& mEncoder;
    QPointer<AudioHandler> mAudioHandler;
    QMetaObject::Connection mAudioNotify;
    QPointer<Canvas> mCurrentScene;
    QPointer<SoundComposition> mCurrentSoundComposition;
    QPointer<RenderInstanceSettings> mCurrentJob;
    // the scene made visible for the job's render, until its end
    QPointer<Canvas> mKeptVisible;

    QTimer* mPreviewTimer;
    bool mLoop = false;
    PreviewState mPreviewState = PreviewState::stopped;
    int mCurrentPreviewFrame = 0;
    int mMaxPreviewFrame = 0;
    int mLoopStartFrame = 0;
    int mNextEncodeFrame = 0;
    int mNextSoundSecond = 0;
    int mLastSoundSecond = -1;
    int mFirstSoundSecond = 0;
    int mCurrentRenderFrame = 0;
    int mFirstRenderFrame = 0;
    int mLastRenderFrame = 0;
    int mSavedFrame = 0;
    double mSavedResolution = 1.0;
};

#endif // RENDERHANDLER_H
