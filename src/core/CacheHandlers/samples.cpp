#include "samples.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Buffers of blocks that went, kept for blocks of the same size. Seconds of sound are made
// and dropped all the time, on every worker: fresh memory costs each of them page faults,
// and memory given back to the system makes every thread of the process flush its mappings.
// Bounded, so that it never holds much that the caches have let go.
class BufferPool
{
public:
    static BufferPool& sInstance()
    {
        // never destroyed: blocks may go after the statics
        static BufferPool* const sPool = new BufferPool;
        return *sPool;
    }
    // a buffer of exactly size bytes, zeroed, or null
    uint8_t* take(const size_t size)
    {
        uint8_t* buffer = nullptr;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (size_t i = 0; i < mFree.size(); i++) {
                if (mFree[i].first != size)
                    continue;
                buffer = mFree[i].second;
                mFree[i] = mFree.back();
                mFree.pop_back();
                mBytes -= size;
                break;
            }
        }
        if (buffer)
            std::memset(buffer, 0, size);
        return buffer;
    }
    // false when the pool is full: the caller frees the buffer
    bool give(uint8_t* const buffer, const size_t size)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mBytes + size > sMaxBytes)
            return false;
        mFree.emplace_back(size, buffer);
        mBytes += size;
        return true;
    }

private:
    static constexpr size_t sMaxBytes = size_t(32) << 20;
    std::mutex mMutex;
    std::vector<std::pair<size_t, uint8_t*>> mFree;
    size_t mBytes = 0;
};

size_t allocatedSize(const qint64 size)
{
    // av_malloc(0) may give null; keep every buffer a valid pointer.
    return size_t(qMax<qint64>(size, 1));
}

uint8_t** allocBuffers(const int count, const qint64 size)
{
    const auto data = static_cast<uint8_t**>(av_mallocz(sizeof(uint8_t*) * size_t(count)));
    if (!data)
        RuntimeThrow("Could not allocate sample buffers");
    for (int i = 0; i < count; i++) {
        data[i] = BufferPool::sInstance().take(allocatedSize(size));
        if (!data[i])
            data[i] = static_cast<uint8_t*>(av_mallocz(allocatedSize(size)));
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
    AVChannelLayout layout{};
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
    const size_t size = allocatedSize(bufferSize());
    for (int i = 0; i < bufferCount(); i++) {
        if (!BufferPool::sInstance().give(mData[i], size))
            av_free(mData[i]);
    }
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
