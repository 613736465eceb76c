#ifndef VIDEOENCODER_H
#define VIDEOENCODER_H

#include "Private/Tasks/khddtask.h"
#include "encoderoutput.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class RenderInstanceSettings;
class SceneFrameContainer;

// The encoder's signals: the task itself is no Qt object.
class VideoEncoderEmitter : public QObject
{
    Q_OBJECT
signals:
    void encodingStarted();
    void encodingFinished();
    void encodingInterrupted();
    void encodingStartFailed();
    void encodingFailed();
};

// Writes one render job at a time to its file. Rendered frames come in on the GUI thread;
// each step converts and encodes them on the disk thread, and the last step drains the
// encoders and puts the file in place. One per process, reached through the static calls.
class VideoEncoder : public kHddTask
{
public:
    VideoEncoder();
    ~VideoEncoder() override;

    static VideoEncoder* sInstance;

    // False, with the job in the error state and the failure reported, when no encoding
    // could be opened; false without a change while one is open.
    static bool sStartEncoding(RenderInstanceSettings* job);
    static void sAddContainer(const std::shared_ptr<SceneFrameContainer>& container);
    static void sAllAudioProvided();
    // The file is finished once every frame handed in is written.
    static void sFinishEncoding();
    // Stops at once, or after the running step; the file is removed.
    static void sInterruptEncoding();
    static bool sEncodeAudio();
    static bool sEncoding();

    VideoEncoderEmitter* getEmitter() { return &mEmitter; }
    // the job being written; null once it is gone
    RenderInstanceSettings* currentJob() const;

protected:
    void beforeProcessing(const Hardware hardware) override;
    void process() override;
    void afterProcessing() override;
    bool handleException() override;

private:
    // a rendered picture and how many frames of the job it stands for
    struct PendingFrame
    {
        std::shared_ptr<SceneFrameContainer> container;
        QImage image;
        int repeat;
    };

    bool startNewEncoding(RenderInstanceSettings* job);
    void addContainer(const std::shared_ptr<SceneFrameContainer>& container);
    void queIfIdle();
    bool idle() const;
    void interruptEncodingNow();
    void failEncoding(const std::exception& e);
    void closeEncoding();
    QString stoppedText(const QString& what) const;

    VideoEncoderEmitter mEmitter;
    EncoderOutput mOutput;
    QPointer<RenderInstanceSettings> mJob;
    RenderSettings mRenderSettings;
    OutputSettings mOutputSettings;
    bool mEncoding = false;
    bool mFinishRequested = false;
    // read by the disk step between frames, so that a stop need not wait for the step
    std::atomic<bool> mInterruptRequested{false};
    bool mAllAudioProvided = false;

    // GUI thread only
    QList<PendingFrame> mPendingFrames;
    // the disk step's, handed over while the task is idle
    QList<PendingFrame> mStepFrames;
    int mStepWritten = 0;
    int mFrameRepeat = 0;
    bool mStepFinish = false;
    bool mFinished = false;
};

#endif // VIDEOENCODER_H
