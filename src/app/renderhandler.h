#ifndef RENDERHANDLER_H
#define RENDERHANDLER_H

#include <QObject>
#include <QPointer>

class Canvas;
class Document;
class MemoryHandler;
class QTimer;
class RenderInstanceSettings;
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

    bool outputRendering() const { return !mCurrentJob.isNull(); }

signals:
    void previewBeingRendered();
    void previewPaused();
    void previewBeingPlayed();
    void previewFinished();

private:
    void nextCurrentRenderFrame();
    void nextSaveOutputFrame();
    void handOverFrames();
    void finishEncoding();
    void encodingStopped();
    // the frame and resolution the scene had before the render
    void restoreScene();
    void stopPreview();

    Document& mDocument;
    VideoEncoder& mEncoder;
    QPointer<Canvas> mCurrentScene;
    QPointer<RenderInstanceSettings> mCurrentJob;
    // the scene made visible for the job's render, until its end
    QPointer<Canvas> mKeptVisible;

    int mNextEncodeFrame = 0;
    int mCurrentRenderFrame = 0;
    int mFirstRenderFrame = 0;
    int mLastRenderFrame = 0;
    int mSavedFrame = 0;
    double mSavedResolution = 1.0;
};

#endif // RENDERHANDLER_H
