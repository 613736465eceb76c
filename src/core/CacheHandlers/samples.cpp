#include "samples.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <cstring>

namespace {

uint8_t** allocBuffers(const int count, const qint64 size)
{
    const auto data = static_cast<uint8_t**>(av_mallocz(sizeof(uint8_t*) * size_t(count)));
    if (!data)
        RuntimeThrow("Could not allocate sample buffers");
    for (int i = 0; i < count; i++) {
        // av_malloc(0) may give null; keep every buffer a valid pointer.
        data[i] = static_cast<uint8_t*>(av_mallocz(size_t(qMax<qint64>(size, 1))));
        if (!data[i]) {
            for (int j = 0; j < i; j++)
                av_free(data[j]);
            av_free(data);
            RuntimeThrow("Could not allocate sample buffers");
        }
    }
    return data;
}

} // namespace

uint Samples::sChannelCount(const quint64 channelLayout)
{
    AVChannelLayout layout;
    if (av_channel_layout_from_mask(&layout, channelLayout) < 0)
        return 0;
    const uint count = uint(layout.nb_channels);
    av_channel_layout_uninit(&layout);
    return count;
}

Samples::Samples(uint8_t** const data, const iValueRange& sampleRange, const int sampleRate,
                 const AVSampleFormat format, const quint64 channelLayout)
    : mFormat(format), mPlanar(av_sample_fmt_is_planar(format)), mSampleRate(sampleRate),
      mBytesPerSample(uint(qMax(0, av_get_bytes_per_sample(format)))),
      mChannelLayout(channelLayout), mChannelCount(sChannelCount(channelLayout)),
      mSampleRange(sampleRange), mData(data)
{
}

Samples::~Samples()
{
    if (!mData)
        return;
    for (int i = 0; i < bufferCount(); i++)
        av_free(mData[i]);
    av_free(mData);
}

qint64 Samples::bufferSize() const
{
    const qint64 perSample = mPlanar ? mBytesPerSample : qint64(mBytesPerSample) * mChannelCount;
    return perSample * sampleCount();
}

std::shared_ptr<Samples> Samples::sCreateSilent(const iValueRange& sampleRange,
                                                const int sampleRate, const AVSampleFormat format,
                                                const quint64 channelLayout)
{
    const uint channels = sChannelCount(channelLayout);
    const bool planar = av_sample_fmt_is_planar(format);
    const qint64 bytesPerSample = qMax(0, av_get_bytes_per_sample(format));
    const qint64 count = sampleRange.isValid() ? qint64(sampleRange.max) - sampleRange.min + 1 : 0;
    const int buffers = planar ? int(channels) : 1;
    const qint64 size = bytesPerSample * count * (planar ? 1 : channels);
    const auto data = allocBuffers(buffers, size);
    return StdSelfRef::sCreate<Samples>(data, sampleRange, sampleRate, format, channelLayout);
}

void Samples::write(kWriteStream& dst) const
{
    const qint32 format = mFormat;
    dst.write(&format, sizeof(format));
    dst << mPlanar << mSampleRate << mBytesPerSample;
    dst << static_cast<unsigned long>(mChannelLayout) << mChannelCount << mSampleRange;
    const qint64 size = bufferSize();
    for (int i = 0; i < bufferCount(); i++)
        dst.write(mData[i], size);
}

std::shared_ptr<Samples> Samples::sRead(kReadStream& src)
{
    qint32 format;
    src.read(&format, sizeof(format));
    bool planar;
    int sampleRate;
    uint bytesPerSample;
    unsigned long channelLayout;
    uint channelCount;
    iValueRange range;
    src >> planar >> sampleRate >> bytesPerSample >> channelLayout >> channelCount >> range;

    const auto fmt = static_cast<AVSampleFormat>(format);
    // The buffers are sized from the record but used through the format and
    // layout; a record where they disagree is damaged.
    if (format < 0 || format >= AV_SAMPLE_FMT_NB || av_sample_fmt_is_planar(fmt) != planar ||
        uint(av_get_bytes_per_sample(fmt)) != bytesPerSample ||
        sChannelCount(channelLayout) != channelCount || channelCount == 0) {
        RuntimeThrow("Invalid sound block record");
    }
    const qint64 count = range.isValid() ? qint64(range.max) - range.min + 1 : 0;
    const qint64 size = qint64(bytesPerSample) * count * (planar ? 1 : channelCount);
    const int buffers = planar ? int(channelCount) : 1;
    src.checkAvailable(buffers, size, "sound samples");
    const auto data = allocBuffers(buffers, size);
    try {
        for (int i = 0; i < buffers; i++)
            src.read(data[i], size);
    } catch (...) {
        for (int i = 0; i < buffers; i++)
            av_free(data[i]);
        av_free(data);
        RuntimeThrow("Could not read sound samples");
    }
    return StdSelfRef::sCreate<Samples>(data, range, sampleRate, fmt, quint64(channelLayout));
}
