#ifndef SAMPLES_H
#define SAMPLES_H

#include "framerange.h"
#include "smartPointers/stdselfref.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

class kReadStream;
class kWriteStream;

// The samples of one stretch of sound in one sample format and channel layout:
// one buffer per channel for planar formats, one interleaved buffer otherwise.
// Not changed after it is built, so any thread may read it.
class Samples : public StdSelfRef
{
    friend class StdSelfRef;

protected:
    // Takes over data: an av_malloc'ed array of av_malloc'ed buffers, one per
    // channel (planar) or one (interleaved), each holding the whole range.
    Samples(uint8_t** const data, const iValueRange& sampleRange, const int sampleRate,
            const AVSampleFormat format, const quint64 channelLayout);

public:
    ~Samples() override;
    Samples(const Samples&) = delete;
    Samples& operator=(const Samples&) = delete;

    // Buffers of zeros for the range, laid out for the format and layout.
    static std::shared_ptr<Samples> sCreateSilent(const iValueRange& sampleRange,
                                                  const int sampleRate, const AVSampleFormat format,
                                                  const quint64 channelLayout);

    void write(kWriteStream& dst) const;
    static std::shared_ptr<Samples> sRead(kReadStream& src);

    AVSampleFormat format() const { return mFormat; }
    bool planar() const { return mPlanar; }
    int sampleRate() const { return mSampleRate; }
    uint bytesPerSample() const { return mBytesPerSample; }
    quint64 channelLayout() const { return mChannelLayout; }
    uint channelCount() const { return mChannelCount; }
    const iValueRange& sampleRange() const { return mSampleRange; }
    qint64 sampleCount() const
    {
        return mSampleRange.isValid() ? qint64(mSampleRange.max) - mSampleRange.min + 1 : 0;
    }
    int bufferCount() const { return mPlanar ? int(mChannelCount) : 1; }
    // Bytes of one buffer.
    qint64 bufferSize() const;
    // Bytes of all buffers.
    qint64 byteCount() const { return bufferSize() * bufferCount(); }
    uint8_t* const* data() const { return mData; }

    static uint sChannelCount(const quint64 channelLayout);

private:
    const AVSampleFormat mFormat;
    const bool mPlanar;
    const int mSampleRate;
    const uint mBytesPerSample;
    const quint64 mChannelLayout;
    const uint mChannelCount;
    const iValueRange mSampleRange;
    uint8_t** const mData;
};

#endif // SAMPLES_H
