#ifndef FILERENDER_H
#define FILERENDER_H

#include "framestepper.h"

#include <QObject>
#include <QPointer>

#include <memory>

class Document;
class RenderInstanceSettings;
class VideoEncoder;

// Renders one job at a time to its file: moves the job's scene through its frames and hands
// the encoder it was given every rendered frame and every mixed second, strictly in order.
// The scheduler's callbacks move it on; it never waits.
// Threading: GUI thread only. The scene renders on the scheduler's threads and the encoder's
// steps run on the disk thread; both reach this object only through the scheduler's
// callbacks and the encoder's signals, which arrive on the GUI thread.
// A render runs from a job taken to the one end that reports it (ended): everything it
// changes outside this object is set before its first frame is asked for and put back
// there, whether the start was refused, the encoder failed, the render was stopped or the
// file was finished. A scene the document lets go of, or a job deleted, while it renders
// ends it at once as failed. A failure's box comes last, from the event loop, once the
// end is told.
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
    Q_ENUM(End)

    FileRender(Document& document, VideoEncoder& encoder, QObject* parent = nullptr);
    ~FileRender() override;

    // The job must have a scene; a start that fails leaves the scene as it was. False, with
    // nothing changed, for a job without a scene or while a render runs; ended follows any
    // job taken, a failed start's at once. The frames are asked for once the encoder has
    // started, which may wait for its checks; started says so.
    bool renderFromSettings(RenderInstanceSettings* job);
    // The encoder stops at once or after its running step; ended follows, interrupted
    // whatever goes away meanwhile.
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
    class Run;

    // the encoder opened the job's file: the frames are asked for
    void encodingStarted();
    void nextSaveOutputFrame();
    void handOverFrames();
    void handOverSound();
    void finishEncoding();
    // Stops the encoder; the render ends failed, saying why.
    void fail(const QString& why);
    // Fails the render when its scene or its job went away; true when it did.
    bool failIfGone();
    QString sceneDeletedText() const;
    // from the encoder's signals
    void encodingStopped(End end);
    // the one end of a render, failed when why is given
    void endRun(End end, const QString& why = QString());
    void setRunning(bool running);

    Document& mDocument;
    VideoEncoder& mEncoder;
    FrameStepper mStepper;
    QPointer<RenderInstanceSettings> mCurrentJob;
    // what the running render changed, from its start to its end
    std::unique_ptr<Run> mRun;
    // why this object stopped the running render itself
    QString mFailure;
    // the render was stopped: nothing that goes away after makes it a failure
    bool mStopping = false;
    // the scene's name as the render started, for saying which one went
    QString mSceneName;
    QMetaObject::Connection mJobGone;
    bool mRunning = false;
    // the render waits for its encoder's start
    bool mAwaitingStart = false;
    int mNextEncodeFrame = 0;
    int mNextSoundSecond = 0;
    int mLastSoundSecond = -1;
    int mFirstSoundSecond = 0;
};

#endif // FILERENDER_H
