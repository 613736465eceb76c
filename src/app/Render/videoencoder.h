#ifndef VIDEOENCODER_H
#define VIDEOENCODER_H

#include "Private/Tasks/khddtask.h"
#include "encoderoutput.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>

class RenderInstanceSettings;
class Samples;
class SceneFrameContainer;
struct AVFrame;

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
// A start whose streams' read-back checks (OutputReadBack) have not answered yet waits for
// them on their own threads, looked at from the GUI thread's event loop, until each is done
// or past its bound (OutputReadBack::sTimeoutMs from its beginning, which may be an earlier
// start's): it then opens, or fails saying why, or is stopped. The file
// and its encoders are opened by the job's first step and closed by its last, on the disk
// thread, since an encoder may take seconds for either (SVT-AV1): the GUI thread only asks
// and hears the answer. A stop while the encoders open ends the job once they are open.
class VideoEncoder : public kHddTask
{
public:
    VideoEncoder();
    ~VideoEncoder() override;

    static VideoEncoder* sInstance;

    // False, with the job in the error state and the failure reported, when no encoding
    // could be opened; false without a change while one is open. Else true while it waits
    // for its checks and its file's opening (starting): encodingStarted or
    // encodingStartFailed follows, or encodingInterrupted after a stop.
    static bool sStartEncoding(RenderInstanceSettings* job);
    static void sAddContainer(const std::shared_ptr<SceneFrameContainer>& container);
    // Sound in the stream's format, from the block's sample first (counted from its start) on.
    static void sAddSamples(const std::shared_ptr<Samples>& samples, qint64 first = 0);
    static void sAllAudioProvided();
    // The file is finished once every frame handed in is written.
    static void sFinishEncoding();
    // Stops at once while the start waits for its checks, else by a step that closes the file
    // and removes it.
    static void sInterruptEncoding();
    static bool sEncodeAudio();
    static bool sEncoding();

    // The same on this encoder, for a caller that was given it.
    bool startNewEncoding(RenderInstanceSettings* job);
    void addContainer(const std::shared_ptr<SceneFrameContainer>& container);
    void addSamples(const std::shared_ptr<Samples>& samples, qint64 first = 0);
    void allAudioProvided();
    void finishEncoding();
    void interruptEncoding();
    bool encodeAudio() const;
    bool encoding() const { return mEncoding; }
    // encoding, and waiting for the checks of its start or its file's opening
    bool starting() const { return mStarting; }

    VideoEncoderEmitter* getEmitter() { return &mEmitter; }
    // the job being written; null once it is gone
    RenderInstanceSettings* currentJob() const;
    // where the time of the encoding, or the last one, went
    EncodingTimes times() const;

protected:
    void beforeProcessing(const Hardware hardware) override;
    void process() override;
    void afterProcessing() override;
    bool handleException() override;

private:
    // A picture's conversion into the encoder's format, run on the CPU threads; the disk
    // step takes it once done is set, in the job's order.
    struct Conversion
    {
        std::shared_ptr<AVFrame> frame;
        std::exception_ptr failure;
        std::atomic<bool> done{false};
    };

    // a rendered picture and how many frames of the job it stands for
    struct PendingFrame
    {
        std::shared_ptr<SceneFrameContainer> container;
        std::shared_ptr<Conversion> conversion;
        int repeat;
    };

    // sound handed in and the sample it starts at
    struct PendingSamples
    {
        std::shared_ptr<Samples> samples;
        qint64 first;
    };

    // checks what can be checked at once and begins the read-back checks; throws
    void checkOutput(RenderInstanceSettings* job);
    // has the file opened once the checks answered, or fails the start
    void continueStart();
    // the first step opened the file: the job renders
    void opened();
    void failStart(const std::exception_ptr& failure);
    void queConversion(const QImage& image, const std::shared_ptr<Conversion>& conversion);
    void conversionDone();
    // the step's next picture is converted
    bool nextFrameConverted() const;
    // what the next write of the step is
    enum class Next
    {
        video,
        audio,
        none
    };
    Next nextWrite() const;
    // the disk step's writing of what was handed in
    void writeStep();
    void writeVideoFrame();
    void queIfIdle();
    bool idle() const;
    void interruptEncodingNow();
    void failEncoding(const std::exception_ptr& failure);
    void closeEncoding();
    void restoreSoundFormat();
    QString stoppedText(const QString& what) const;

    VideoEncoderEmitter mEmitter;
    EncoderOutput mOutput;
    QPointer<RenderInstanceSettings> mJob;
    RenderSettings mRenderSettings;
    OutputSettings mOutputSettings;
    QString mDestination;
    bool mEncoding = false;
    // the start waits for mChecks, looked at by mCheckTimer until each answers or is past its
    // bound, then for the step that opens the file
    bool mStarting = false;
    bool mOpenRequested = false;
    bool mAudioWanted = false;
    QList<EncoderOutput::PlaybackCheck> mChecks;
    QTimer mCheckTimer;
    bool mFinishRequested = false;
    // read by the disk step between frames, so that a stop need not wait for the step
    std::atomic<bool> mInterruptRequested{false};
    bool mAllAudioProvided = false;
    // the global sound format was switched to the output's for this job
    bool mSwitchedFormat = false;
    // What the open file takes, from its opening to the job's end: the GUI thread's own, as a
    // step that fails closes mOutput on the disk thread while pictures still come in. The
    // converter is there when the file takes pictures.
    bool mTakesAudio = false;
    std::shared_ptr<FrameConverter> mConverter;

    // GUI thread only
    QList<PendingFrame> mPendingFrames;
    QList<PendingSamples> mPendingSamples;
    // the disk step's, handed over while the task is idle
    QList<PendingFrame> mStepFrames;
    QList<PendingSamples> mStepSamples;
    bool mStepAllAudioProvided = false;
    int mStepWritten = 0;
    // pictures handed in this encoding, and conversions ended: at the start of the step too
    int mFramesAdded = 0;
    int mConversionsDone = 0;
    int mStepConversionsDone = 0;
    QElapsedTimer mStarted;
    qint64 mRenderedNs = 0;
    int mFrameRepeat = 0;
    bool mStepFinish = false;
    bool mStepOpen = false;
    bool mFinished = false;
};

#endif // VIDEOENCODER_H
