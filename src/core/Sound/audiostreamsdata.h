#ifndef AUDIOSTREAMSDATA_H
#define AUDIOSTREAMSDATA_H

#include "ksoundsettings.h"

#include <QObject>

#include <cstdint>

#include <memory>
#include <vector>

class kTask;
struct AVChannelLayout;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

// One opened audio input: the demuxer, the decoder of the file's first audio stream and a
// resampler to the global format. Opened and configured on the GUI thread; a second reader
// decodes through it on the disk thread while it holds it in use.
class AudioStreamsData : public QObject
{
public:
    // limits on what a file may claim, checked when it opens
    static constexpr int sMinSampleRate = 1000;
    static constexpr int sMaxSampleRate = 768000;
    static constexpr int sMaxChannels = 64;
    // sample positions are 32-bit: twelve hours stay within them up to 48 kHz
    static constexpr double sMaxDurationSeconds = 12 * 3600;

    AudioStreamsData();
    ~AudioStreamsData() override;

    static std::shared_ptr<AudioStreamsData> sOpen(const QString& path);
    static std::shared_ptr<AudioStreamsData> sOpen(const QString& path,
                                                   AVFormatContext* formatContext);
    static void sDestroy(AudioStreamsData* data);

    void open(const QString& path);
    void open(const QString& path, AVFormatContext* formatContext);
    void open();
    void open(const char* path);
    void open(AVFormatContext* formatContext);
    // rebuilds the resampler for the global format, later while a reader holds the stream
    void updateSwrContext();
    void close();

    // Disk thread, while held in use: a resampler to these settings, fresh, its input
    // starting anew. Throws when it cannot be made.
    void resetResampler(const kSoundSettingsData& settings);
    // Disk thread: true when the resampler reads frames of this frame's layout, format and
    // rate. A decoder may change them mid-stream.
    bool resamplerTakes(const AVFrame& frame) const;
    // Disk thread: a resampler to the same format for what this frame holds; the position
    // and what waits in carry stay. Throws on a frame beyond the limits or when the
    // resampler cannot be made.
    void refitResampler(const AVFrame& frame);
    // The stream's time 0 in its time base, where its sound begins: an encoder's delay that
    // the container declares lies before it.
    int64_t startTimestamp() const;
    // The samples at the frame's end that the encoder added as padding; none where the
    // stream's header is damaged, as the demuxer places the padding by it.
    int paddingOf(const AVFrame& frame) const;

    QString path;
    bool opened = false;
    double durationSec = 0;
    AVFormatContext* formatContext = nullptr;
    int audioStreamIndex = -1;
    AVStream* audioStream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decodedFrame = nullptr;
    AVCodecContext* codecContext = nullptr;
    SwrContext* swrContext = nullptr;
    // the format the resampler gives
    kSoundSettingsData swrSettings;
    // Position at the global rate of the next sample the resampler gives; -1 when the
    // next read must seek. Samples converted past a read's second wait in carry, from
    // carryStart, for the read of the next second.
    qint64 readPosition = -1;
    qint64 carryStart = 0;
    std::vector<std::vector<uint8_t>> carry;
    // the decoder and resampler are drained: nothing follows readPosition
    bool atEnd = false;
    // readers holding the stream; the resampler is rebuilt only when none does
    int inUse = 0;
    bool resamplerUpdatePending = false;
    // a read failure is reported once per stream
    bool failureReported = false;
    // the last reader queued on the stream; the next one waits for it
    std::weak_ptr<kTask> lastReader;
    // The header counts frames the file cannot hold, or far fewer than it holds: the demuxer's
    // duration and padding come from that count, the length from the frames read.
    bool damagedHeader = false;

private:
    // What an MP3's info frame and LAME tag say of its length, read at the file's start.
    struct InfoTagLength
    {
        // 0 for another file or one whose tag the demuxer did not read alike
        double seconds = 0;
        bool damaged = false;
    };
    InfoTagLength infoTagLength() const;
    // How long the stream's packets last, read through from where the demuxer stands to the
    // end without decoding, less the delay of the encoder; 0 when none is placed.
    double packetSeconds();
    // How long the sound the decoder gives lasts, less the delay and padding of its encoder;
    // 0 when its end cannot be read. Reads the stream's last seconds: the first read seeks.
    double decodedSeconds();
    void buildResampler(const kSoundSettingsData& settings);
    void makeResampler(const kSoundSettingsData& settings, AVChannelLayout& in, int inFormat,
                       int inRate);
};

#endif // AUDIOSTREAMSDATA_H
