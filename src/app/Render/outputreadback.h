#ifndef OUTPUTREADBACK_H
#define OUTPUTREADBACK_H

#include "audioencoderchoice.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Whether a file the muxer writes with a stream of the encoder plays back through FFmpeg's
// own readers. A muxer may take a codec it has a tag for and still write what no reader
// decodes: AAC in WAV is written whole, and its reader decodes its first frame only. So a
// short stream is written to a temporary file, found by its name and content as a player
// finds it, and decoded; at least half of it must come back. A picture stream is checked in
// one pixel format, made from pictures as a render makes them.
// Threading: each check runs on a background thread of its own (backgroundcheck.h), started
// by the first caller that asks for it and shared by all who ask while it runs; callers on
// any thread. A check that never ends (an encoder caught inside its library) holds only its
// thread: callers look at it, and give up on it sTimeoutMs after it began. The codec's own
// answer is kept for the run; a failure of the machine (no temporary folder, a write that
// failed) is not, and the next caller checks again.
class OutputReadBack
{
public:
    // One stream's check, done once and then for good.
    // The lookers never wait for a lock: a check's thread that lost its core on a busy
    // machine holding it would hold the window too. What the check
    // found is written once, before it is told done.
    class Check
    {
    public:
        bool done() const;
        // true once done, waiting at most the time
        bool waitFor(int ms) const;
        // not done sTimeoutMs after it began: whoever waits for it gives up
        bool overdue() const;
        // empty when the file plays back, else why not; empty while the check runs
        QString problem() const;
        // the problem was the machine's (no temporary folder, a failed write), not the codec's
        bool machineFailed() const;
        // the problem was the encoder's: it did not open, or failed to encode
        bool encoderFailed() const;

    private:
        friend class OutputReadBack;
        void finish(const QString& problem, bool machine, bool encoder);

        // for waitFor only
        mutable std::mutex mMutex;
        mutable std::condition_variable mEnded;
        const std::chrono::steady_clock::time_point mBegun = std::chrono::steady_clock::now();
        std::atomic<bool> mDone{false};
        bool mMachine = false;
        bool mEncoder = false;
        QString mProblem;
    };

    // The check of the stream, begun unless it ran or runs. A video encoder is checked in the
    // pixel format, or its first one for none; a sound encoder in a choice it lists.
    static std::shared_ptr<const Check> sStart(const AVOutputFormat* muxer, const AVCodec* encoder,
                                               AVPixelFormat format = AV_PIX_FMT_NONE);
    // The check of a sound stream of the choice, begun unless it ran or runs.
    static std::shared_ptr<const Check> sStartSound(const AVOutputFormat* muxer,
                                                    const AudioEncoderChoice& choice);
    // how long a caller waits for a check: a few frames of a small picture take well under
    // a second, on a busy machine too
    static constexpr int sTimeoutMs = 20000;
    static QString sTimedOutText();

    // Checks begun while held wait, as an encoder caught inside its library would, until
    // released; the sound encoders' answers too (AudioEncoderProbe). A seam for tests.
    static void sHoldChecks(bool hold);

private:
    static std::shared_ptr<const Check> sBegin(const AVOutputFormat* muxer, const AVCodec* encoder,
                                               AVPixelFormat format,
                                               const AudioEncoderChoice& sound);
};

#endif // OUTPUTREADBACK_H
