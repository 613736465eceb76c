#ifndef FILERENDER_H
#define FILERENDER_H

#include "framestepper.h"

#include <QObject>
#include <QPointer>

class Document;
class RenderInstanceSettings;
class VideoEncoder;

// Renders one job at a time to its file: moves the job's scene through its frames and hands
// the encoder it was given every rendered frame and every mixed second, strictly in order.
// The scheduler's callbacks move it on; it never waits.
// Threading: GUI thread only. The scene renders on the scheduler's threads and the encoder's
// steps run on the disk thread; both reach this object only through the scheduler's
// callbacks and the encoder's signals, which arrive on the GUI thread.
class FileRender : public QObject
{
    Q_OBJECT
public:
    enum class End
    {
        finished,
        interrupted,
        failed
    };

    FileRender(Document& document, VideoEncoder& encoder, QObject* parent = nullptr);

    // The job must have a scene; a start that fails leaves the scene as it was. False, with
    // nothing changed, for a job without a scene or while a render runs; ended follows any
    // job taken, a failed start's at once.
    bool renderFromSettings(RenderInstanceSettings* job);
    // The encoder stops at once or after its running step; ended follows.
    void interrupt();
    // from the start of a render until its end is reported
    bool running() const { return mRunning; }
    RenderInstanceSettings* currentJob() const;

signals:
    void runningChanged(bool running);
    // the encoder opened the job's file
    void started();
    // once the scene is back as it was before the render
    void ended(FileRender::End end);

private:
    void nextSaveOutputFrame();
    void handOverFrames();
    void handOverSound();
    void finishEncoding();
    void encodingStopped(End end);
    // the frame and resolution the scene had before the render
    void restoreScene();
    void setRunning(bool running);

    Document& mDocument;
    VideoEncoder& mEncoder;
    FrameStepper mStepper;
    QPointer<RenderInstanceSettings> mCurrentJob;
    // the scene made visible for the job's render, until its end
    QPointer<Canvas> mKeptVisible;
    bool mRunning = false;
    int mNextEncodeFrame = 0;
    int mNextSoundSecond = 0;
    int mLastSoundSecond = -1;
    int mFirstSoundSecond = 0;
    double mSavedResolution = 1.0;
};

#endif // FILERENDER_H
