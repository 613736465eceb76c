#ifndef AUDIOENCODERPROBE_H
#define AUDIOENCODERPROBE_H

#include "audioencoderchoice.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Whether a sound encoder takes a choice as asked: it opens with it (AudioEncoderChoice, as a
// render opens it), keeps the bitrate, and its first packet, read by the codec's decoder,
// tells no other. libvorbis refuses to open at many rates and bitrates; AAC and AC-3 change
// the bitrate as they open; libmp3lame opens at any and writes the nearest its MPEG version
// holds. A lossless encoder is asked the rate and layout only: its bitrate follows from them.
// Each answer takes milliseconds and is kept for the run, for the dialog's lists and the
// job's start alike.
// Threading: callers on any thread; the answers are shared under a lock, the work done outside
// it. sStartAnswering asks on a background check (backgroundcheck.h).
class AudioEncoderProbe
{
public:
    struct Answer
    {
        // empty when the encoder takes the choice, else why not, in words
        QString problem;
        // it opened: a problem is then only that it writes another bitrate
        bool opened = false;
    };
    // asked now when not known
    static Answer sAnswer(const AudioEncoderChoice& choice);
    static QString sProblem(const AudioEncoderChoice& choice) { return sAnswer(choice).problem; }
    // The problem when it is known, without asking or waiting: none too while an asking
    // stores its answer. For the window's looks.
    static std::optional<QString> sKnownProblem(const AudioEncoderChoice& choice);

    // The choice the dialog's lists ask about: in the encoder's own first sample format.
    static AudioEncoderChoice sListed(const AVCodec* encoder, uint64_t layout, int rate,
                                      int bitrate);
    // Asks for each rate and bitrate of the encoder in the layout in the background, unless
    // that was begun before.
    static void sStartAnswering(const AVCodec* encoder, uint64_t layout, const QList<int>& rates,
                                const QList<int>& bitrates);
    // the askings for the encoder and layout began longer ago than OutputReadBack's bound:
    // an answer still unknown is not waited for
    static bool sOverdue(const AVCodec* encoder, uint64_t layout);

    // the encoder's stream holds every sample as it was: it takes no bitrate
    static bool sLossless(const AVCodec* encoder);
};

#endif // AUDIOENCODERPROBE_H
