/*
 * Mixes one second of a scene's sound in sample frames. SoundMerger::process makes a block of
 * silence, then mergeSound works out where each sound's source block falls on the scene, cuts it
 * to the audible part, and reverses or resamples a temporary copy if needed. mergeData picks the
 * sample type from the format, and the templates below it add the samples run by run under a
 * volume that is linear within each run. Sounds must be added before process runs. The result, or
 * null after a cancel, goes to the composition through secondFinished.
 */
#include "soundmerger.h"

#include "CacheHandlers/samples.h"
#include "simplemath.h"
#include "soundcomposition.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Halves go up on both sides of zero, so -2.5 gives -2 where std::round would give -3. Adding a
// whole number to x therefore shifts the result by just that number.
qint64 nearest(const double x)
{
    return qint64(std::floor(x + 0.5));
}

template <typename T> T clampRounded(const double value)
{
    // halves away from zero, as lround does
    const double r = std::round(value);
    // As a double, the largest 64-bit value rounds up to 2^63, which the type cannot hold. The
    // bounds are therefore tested with <= and >=, and the cast below is reached only by values
    // strictly between them.
    constexpr double lo = double(std::numeric_limits<T>::min());
    constexpr double hi = double(std::numeric_limits<T>::max());
    if (r <= lo)
        return std::numeric_limits<T>::min();
    if (r >= hi)
        return std::numeric_limits<T>::max();
    return T(r);
}

// The volume is read every this many sample positions and is a straight line between.
constexpr int sVolumeStep = 1000;

// The volume factor run by run: the iterator is read at its own sample points only, and
// within a run the factor is the straight line it would give sample by sample.
class VolumeRuns
{
public:
    // The iterator is kept by reference and moved by next, so it must outlive this object and be
    // read by nothing else meanwhile. Offsets count from where it stood at construction.
    explicit VolumeRuns(QrealSnapshot::Iterator& it) : mIt(it) {}

    // The length of the next run, at most max samples, with its first factor and its change
    // per sample. A run cut short by max must be the last one read.
    int next(const int max, double& first, double& slope)
    {
        // A volume that does not change needs no runs: everything left is handed out at once with
        // a slope of zero.
        if (mIt.staticValue()) {
            // a negative progress reads without moving
            first = mIt.getValueAndProgress(-1);
            slope = 0;
            return max;
        }
        // the run ends on the first sample point at or after its start
        const qint64 end =
            qMax<qint64>(sVolumeStep, (mOffset + sVolumeStep - 1) / sVolumeStep * sVolumeStep);
        // The first run spans offsets 0 to 1000, which is 1001 samples. The next starts at 1001
        // and ends at 2000, which is 1000 samples, and so on. Both ends belong to the run, hence
        // span + 1 below.
        const qint64 span = end - mOffset;
        first = mIt.getValueAndProgress(qreal(span));
        const double last = mIt.getValueAndProgress(0);
        slope = span > 0 ? (last - first) / double(span) : 0;
        // past the sample point the iterator takes its next pair
        mIt.getValueAndProgress(1);
        // The offset moves by the whole run even if max cut the returned length, as the iterator
        // has already moved that far. This is why nothing may be read after a cut run.
        mOffset = end + 1;
        return int(qMin<qint64>(max, span + 1));
    }

private:
    QrealSnapshot::Iterator& mIt;
    qint64 mOffset = 0;
};

// How one sample of type T takes another added to it.
template <typename T> struct Adder
{
    // Floating-point sums are left unclamped, so they may pass full scale while sounds are added.
    // Integer sums are rounded and clamped at every addition: for 16 bits, 30000 plus 10000 at
    // volume 0.5 is 35000 and is stored as 32767.
    static T add(const T dst, const T src, const double volume)
    {
        if constexpr (std::is_same_v<T, float>)
            return dst + src * float(volume);
        else if constexpr (std::is_same_v<T, double>)
            return dst + src * volume;
        else if constexpr (std::is_same_v<T, unsigned char>)
            // centred on 127.5; halves go up, so silence added to silence stays 127
            return T(qBound(0.0, std::floor(dst + (src - 127.5) * volume + 0.5), 255.0));
        else
            return clampRounded<T>(double(src) * volume + double(dst));
    }
};

// Float runs, the usual format, in float throughout: loops the compiler vectorizes.
template <bool planar>
void mergeFloatRun(const uint8_t* const* src, const qint64 srcFirst, uint8_t* const* dst,
                   const qint64 dstFirst, const int count, const float first, const float slope,
                   const int channels)
{
    // Values per sample frame within one plane: one if planar, otherwise one per channel. Frame 10
    // of interleaved stereo thus starts at float 20.
    const int lanes = planar ? 1 : channels;
    for (int c = 0; c < (planar ? channels : 1); c++) {
        // The __restrict qualifiers promise that source and destination do not overlap, so a block
        // must not be mixed into itself.
        const float* __restrict const s =
            reinterpret_cast<const float*>(src[c]) + (srcFirst * lanes);
        float* __restrict const d = reinterpret_cast<float*>(dst[c]) + (dstFirst * lanes);
        // One and two lanes get loops of their own with fixed strides; other interleaved channel
        // counts take the general inner loop.
        if (lanes == 1) {
            for (int i = 0; i < count; i++)
                d[i] += s[i] * (first + float(i) * slope);
        } else if (lanes == 2) {
            for (int i = 0; i < count; i++) {
                const float v = first + float(i) * slope;
                d[2 * i] += s[2 * i] * v;
                d[2 * i + 1] += s[2 * i + 1] * v;
            }
        } else {
            for (int i = 0; i < count; i++) {
                const float v = first + float(i) * slope;
                for (int l = 0; l < lanes; l++)
                    d[i * lanes + l] += s[i * lanes + l] * v;
            }
        }
    }
}

// One run of samples under a straight volume line, every channel.
template <typename T, bool planar>
void mergeRun(const uint8_t* const* src, const qint64 srcFirst, uint8_t* const* dst,
              const qint64 dstFirst, const int count, const double first, const double slope,
              const int channels)
{
    if constexpr (std::is_same_v<T, float>) {
        // The line is narrowed to float once per run. The factor is computed from the index within
        // the run rather than summed up, so rounding errors do not build up from sample to sample.
        mergeFloatRun<planar>(src, srcFirst, dst, dstFirst, count, float(first), float(slope),
                              channels);
    } else if constexpr (planar) {
        for (int c = 0; c < channels; c++) {
            const T* const s = reinterpret_cast<const T*>(src[c]) + srcFirst;
            T* const d = reinterpret_cast<T*>(dst[c]) + dstFirst;
            for (int i = 0; i < count; i++)
                d[i] = Adder<T>::add(d[i], s[i], first + i * slope);
        }
    } else if (channels == 2) {
        const T* const s = reinterpret_cast<const T*>(src[0]) + srcFirst * 2;
        T* const d = reinterpret_cast<T*>(dst[0]) + dstFirst * 2;
        for (int i = 0; i < count; i++) {
            // One factor serves the whole frame, so the channels keep their balance.
            const double v = first + i * slope;
            d[2 * i] = Adder<T>::add(d[2 * i], s[2 * i], v);
            d[2 * i + 1] = Adder<T>::add(d[2 * i + 1], s[2 * i + 1], v);
        }
    } else {
        const T* const s = reinterpret_cast<const T*>(src[0]) + srcFirst * channels;
        T* const d = reinterpret_cast<T*>(dst[0]) + dstFirst * channels;
        for (int i = 0; i < count; i++) {
            const double v = first + i * slope;
            for (int c = 0; c < channels; c++)
                d[i * channels + c] = Adder<T>::add(d[i * channels + c], s[i * channels + c], v);
        }
    }
}

template <typename T>
void mergeTyped(const uint8_t* const* src, const int srcFirst, uint8_t* const* dst,
                const int dstFirst, const int count, QrealSnapshot::Iterator& volumeIt,
                const bool planar, const int channels)
{
    // One VolumeRuns serves the whole merge, as its offset must keep step with the iterator. It is
    // asked for exactly what is left, so a run cut short by that limit also ends the loop.
    VolumeRuns volume(volumeIt);
    for (int done = 0; done < count;) {
        double first;
        double slope;
        const int run = volume.next(count - done, first, slope);
        if (planar)
            mergeRun<T, true>(src, srcFirst + done, dst, dstFirst + done, run, first, slope,
                              channels);
        else
            mergeRun<T, false>(src, srcFirst + done, dst, dstFirst + done, run, first, slope,
                               channels);
        done += run;
    }
}

// Both ends are included, so 5 to 9 is five samples. An invalid or backwards range counts as
// empty.
int rangeLength(const iValueRange& range)
{
    return range.isValid() ? qMax(0, range.max - range.min + 1) : 0;
}

// The block's samples in reverse order, for a sound that plays backwards.
std::shared_ptr<Samples> reversed(const Samples& src)
{
    // The copy supplies a block of the same range and layout whose contents are then overwritten.
    // The source stays untouched, as other mixes may be reading it.
    const auto dst = gCopySamples(src);
    const qint64 count = src.sampleCount();
    // The unit moved is a whole frame of one buffer. Interleaved stereo L0 R0 L1 R1 becomes L1 R1
    // L0 R0, so the channels do not swap.
    const qint64 frame =
        src.planar() ? src.bytesPerSample() : qint64(src.bytesPerSample()) * src.channelCount();
    for (int b = 0; b < src.bufferCount(); b++) {
        const uint8_t* const s = src.data()[b];
        uint8_t* const d = dst->data()[b];
        for (qint64 i = 0; i < count; i++)
            std::memcpy(d + i * frame, s + (count - 1 - i) * frame, size_t(frame));
    }
    return dst;
}

struct SwrDeleter
{
    // swr_free wants the address of a pointer to clear; the by-value parameter provides one.
    void operator()(SwrContext* swr) const { swr_free(&swr); }
};

// Buffers from av_samples_alloc_array_and_samples.
struct SampleBuffers
{
    // Two allocations hang on this pointer: the array of plane pointers, and the sample memory its
    // first entry points to. The destructor frees the samples first, while the array can still be
    // read. A copy would free both twice, so copying is deleted.
    uint8_t** data = nullptr;
    int count = 0;
    SampleBuffers() = default;
    SampleBuffers(const SampleBuffers&) = delete;
    SampleBuffers& operator=(const SampleBuffers&) = delete;
    ~SampleBuffers()
    {
        if (data)
            av_freep(&data[0]);
        av_freep(&data);
    }
};

// The block at another rate, so that it lasts stretch times as long; the filter's tail is
// drained, as it belongs to the block too.
void stretched(const Samples& src, const kSoundSettingsData& settings, const double stretch,
               SampleBuffers& out)
{
    // The output is resampled to this rate but played at the settings' rate. At 48000 and a
    // stretch of 2 the resampler makes 96000 samples per source second, which last two seconds.
    const int outRate = int(nearest(settings.sampleRate * stretch));
    AVChannelLayout layout{};
    if (av_channel_layout_from_mask(&layout, settings.channelLayout) < 0)
        RuntimeThrow("Resampler has not been properly initialized");
    SwrContext* raw = nullptr;
    const int set = swr_alloc_set_opts2(&raw, &layout, settings.sampleFormat, outRate, &layout,
                                        settings.sampleFormat, settings.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    // Ownership is taken before the result is checked, so the throw below also frees a context
    // that was only partly set up.
    const std::unique_ptr<SwrContext, SwrDeleter> swr(raw);
    if (set < 0 || !swr || swr_init(swr.get()) < 0 || !swr_is_initialized(swr.get()))
        RuntimeThrow("Resampler has not been properly initialized");
    const int inCount = int(src.sampleCount());
    // Must hold both the converted samples and the drained tail, since both calls write into the
    // same buffer.
    const int capacity =
        int(swr_get_out_samples(swr.get(), inCount)) + int(std::ceil(inCount * stretch)) + 256;
    const int channels = settings.channelCount();
    if (av_samples_alloc_array_and_samples(&out.data, nullptr, channels, capacity,
                                           settings.sampleFormat, 0) < 0)
        RuntimeThrow("Resampling output buffer alloc failed");
    const int converted = swr_convert(swr.get(), out.data, capacity,
                                      const_cast<const uint8_t**>(src.data()), inCount);
    if (converted < 0)
        RuntimeThrow("Resampling failed");
    // Pointers just past the samples already written, one per plane, so that the tail follows them
    // without a gap.
    uint8_t* tail[AV_NUM_DATA_POINTERS > 64 ? AV_NUM_DATA_POINTERS : 64];
    const int bytes = settings.bytesPerSample();
    const int planes = settings.planar() ? channels : 1;
    const int step = settings.planar() ? bytes : bytes * channels;
    for (int p = 0; p < planes && p < 64; p++)
        tail[p] = out.data[p] + qint64(converted) * step;
    // A null input tells the resampler to give out what it still holds. A failure here counts as
    // no tail and keeps the samples converted so far.
    const int flushed = swr_convert(swr.get(), tail, capacity - converted, nullptr, 0);
    out.count = converted + qMax(0, flushed);
}

} // namespace

std::shared_ptr<Samples> gCopySamples(const Samples& src)
{
    const auto copy = Samples::sCreateSilent(src.sampleRange(), src.sampleRate(), src.format(),
                                             src.channelLayout());
    // The size is that of one buffer, so it is copied once per buffer.
    const qint64 size = src.bufferSize();
    for (int b = 0; b < src.bufferCount(); b++)
        std::memcpy(copy->data()[b], src.data()[b], size_t(size));
    return copy;
}

void mergeData(const uint8_t* const* src, const iValueRange& srcRange, uint8_t* const* dst,
               const iValueRange& dstRange, const int limit, const QrealSnapshot& volumeSnap,
               const qreal volumeStart, const AVSampleFormat format, const int channelCount)
{
    QrealSnapshot::Iterator volume(volumeStart, sVolumeStep, &volumeSnap);
    // A negative limit counts as zero. With no samples to add, the format is still checked below
    // and an unsupported one still throws.
    const int count = qMin(qMin(rangeLength(srcRange), rangeLength(dstRange)), qMax(0, limit));
    const bool planar = av_sample_fmt_is_planar(format);
    // The argument only carries the sample type into the lambda; its value is not used.
    const auto run = [&](auto sample) {
        using T = decltype(sample);
        if (count > 0)
            mergeTyped<T>(src, srcRange.min, dst, dstRange.min, count, volume, planar,
                          channelCount);
    };
    // The packed form stands for both layouts, so planar float also lands in the FLT case; the
    // planar flag read above keeps them apart.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
        return run(float());
    case AV_SAMPLE_FMT_DBL:
        return run(double());
    case AV_SAMPLE_FMT_U8:
        return run((unsigned char)(0));
    case AV_SAMPLE_FMT_S16:
        return run(short());
    case AV_SAMPLE_FMT_S32:
        return run(int());
    case AV_SAMPLE_FMT_S64:
        return run((long long)(0));
    default:
        break;
    }
    const char* const name = av_get_sample_fmt_name(format);
    RuntimeThrow(std::string("Unsupported format ") + (name ? name : "none"));
}

// The sound settings are copied here, so the block's format stays the same however the global
// settings change before the mix runs.
SoundMerger::SoundMerger(const int second, const iValueRange& sampleRange,
                         SoundComposition* const composition)
    : mSecond(second), mSampleRange(sampleRange), mComposition(composition),
      mSettings(kSoundSettings::sData())
{
}

void SoundMerger::process()
{
    // checked before the silence is made, so an unusable format leaves no block
    if (av_get_packed_sample_fmt(mSettings.sampleFormat) == AV_SAMPLE_FMT_NONE ||
        mSettings.bytesPerSample() == 0) {
        const char* const name = av_get_sample_fmt_name(mSettings.sampleFormat);
        RuntimeThrow(std::string("Unsupported format ") + (name ? name : "none"));
    }
    const auto samples = Samples::sCreateSilent(mSampleRange, mSettings.sampleRate,
                                                mSettings.sampleFormat, mSettings.channelLayout);
    // Unsigned samples rest at mid-scale, not at zero. 127 is the value the adder keeps unchanged
    // when silence is added to it.
    if (av_get_packed_sample_fmt(mSettings.sampleFormat) == AV_SAMPLE_FMT_U8) {
        for (int b = 0; b < samples->bufferCount(); b++)
            std::memset(samples->data()[b], 127, size_t(samples->bufferSize()));
    }
    // mergeSound writes straight into mSamples, so it has to be set before the loop.
    mSamples = samples;
    for (const auto& sound : mSounds)
        mergeSound(sound);
}

void SoundMerger::mergeSound(const SingleSoundData& sound)
{
    // A reader passes on a null block when it has none for the second; the other sounds are still
    // mixed.
    if (!sound.samples)
        return;
    const Samples& block = *sound.samples;
    // a block made in another format than this mix's would be read as garbage
    if (block.format() != mSettings.sampleFormat || block.sampleRate() != mSettings.sampleRate ||
        block.channelLayout() != mSettings.channelLayout || !block.sampleRange().isValid())
        return;
    const double absStretch = std::abs(sound.stretch);
    // a sound squeezed into no time at all is not heard
    if (absStretch < 0.000001)
        return;
    const bool reverse = sound.stretch < 0;
    const iValueRange& b = block.sampleRange();
    // source positions as they play: mirrored for a reversed sound
    const qint64 first = reverse ? sound.mirrorEnd - 1 - b.max : b.min;
    const qint64 last = reverse ? sound.mirrorEnd - 1 - b.min : b.max;
    const qint64 s0 = nearest(double(first) * absStretch);
    const qint64 s1 = nearest(double(last) * absStretch);
    const qint64 placedMin = s0 + sound.sampleShift;
    const qint64 placedMax = s1 + sound.sampleShift;
    // Scene positions that lie in the placed block, the sound's audible range and this second at
    // once. A block of 0 to 47999 shifted by 1000 lies at 1000 to 48999; in the second 0 to 47999,
    // 1000 to 47999 remains. That reads source 0 to 46999 into destination 1000 to 47999.
    const qint64 visMin =
        qMax(placedMin, qMax(qint64(sound.sampleRange.min), qint64(mSampleRange.min)));
    const qint64 visMax =
        qMin(placedMax, qMin(qint64(sound.sampleRange.max), qint64(mSampleRange.max)));
    if (!sound.sampleRange.isValid() || visMin > visMax)
        return;
    const iValueRange srcRange{int(visMin - placedMin), int(visMax - placedMin)};
    const iValueRange dstRange{int(visMin - mSampleRange.min), int(visMax - mSampleRange.min)};
    // The volume is looked up at the stretched position without the scene shift, so it moves along
    // with the sound. For a reversed sound this is the mirrored position.
    const qreal volumeStart = qreal(visMin - sound.sampleShift);
    const int channels = mSettings.channelCount();

    // Declared out here so that the reversed copy lives as long as source points into it.
    std::shared_ptr<Samples> reversedBlock;
    const Samples* source = &block;
    if (reverse) {
        reversedBlock = reversed(block);
        source = reversedBlock.get();
    }
    // A stretch that counts as one is mixed directly, sparing the resampler and its buffer.
    if (isOne4Dec(absStretch)) {
        mergeData(source->data(), srcRange, mSamples->data(), dstRange,
                  qMin(rangeLength(srcRange), rangeLength(dstRange)), sound.volume, volumeStart,
                  mSettings.sampleFormat, channels);
        return;
    }
    SampleBuffers converted;
    stretched(*source, mSettings, absStretch, converted);
    // only as many as the resampler gave
    const iValueRange inBuffer{srcRange.min, qMin(srcRange.max, converted.count - 1)};
    // If the resampler gave fewer samples than the visible range wants, the remaining positions
    // keep what was mixed there before. If it gave none of the wanted ones, the range is empty and
    // nothing is added.
    mergeData(converted.data, inBuffer, mSamples->data(), dstRange, converted.count, sound.volume,
              volumeStart, mSettings.sampleFormat, channels);
}

void SoundMerger::afterProcessing()
{
    // The pointer is null if the composition was deleted meanwhile; the block is then not handed
    // on.
    if (mComposition)
        mComposition->secondFinished(mSecond, mSamples);
}

void SoundMerger::afterCanceled()
{
    // frees the second to be mixed again
    if (mComposition)
        mComposition->secondFinished(mSecond, nullptr);
}
