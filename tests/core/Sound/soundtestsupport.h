/*
 * Fills sound blocks sample by sample and reads them back as doubles, so a test can state its
 * values once for several sample formats. Writing and reading go through the same offset
 * calculation, so they agree on planar and interleaved layouts. A format outside the switches adds
 * a test failure and lets the run go on. A scope guard swaps the process-wide sound settings and
 * puts them back.
 */
#ifndef SOUNDTESTSUPPORT_H
#define SOUNDTESTSUPPORT_H

#include "CacheHandlers/samples.h"
#include "Sound/ksoundsettings.h"

#include <gtest/gtest.h>

#include <cstring>

// Sample access by value whatever the format, for building and checking blocks.
namespace soundtest {

// The offset counts samples, not bytes, so the plane must be cast to the sample type before
// indexing. Interleaved stereo at index 3, channel 1 gives 3 * 2 + 1 = 7 in plane 0; planar gives
// 3 in plane 1.
inline qint64 sampleOffset(const Samples& s, const qint64 index, const int channel, int& plane)
{
    if (s.planar()) {
        plane = channel;
        return index;
    }
    plane = 0;
    return index * s.channelCount() + channel;
}

inline double sampleAt(const Samples& s, const qint64 index, const int channel)
{
    int plane;
    const qint64 i = sampleOffset(s, index, channel, plane);
    const uint8_t* const d = s.data()[plane];
    // The packed equivalent folds a planar format onto its interleaved twin, so one case serves
    // both.
    switch (av_get_packed_sample_fmt(s.format())) {
    case AV_SAMPLE_FMT_U8:
        return d[i];
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const qint16*>(d)[i];
    case AV_SAMPLE_FMT_S32:
        return reinterpret_cast<const qint32*>(d)[i];
    case AV_SAMPLE_FMT_S64:
        return double(reinterpret_cast<const qint64*>(d)[i]);
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(d)[i];
    case AV_SAMPLE_FMT_DBL:
        return reinterpret_cast<const double*>(d)[i];
    default:
        ADD_FAILURE() << "no such format";
        return 0;
    }
}

inline void setSample(Samples& s, const qint64 index, const int channel, const double v)
{
    int plane;
    const qint64 i = sampleOffset(s, index, channel, plane);
    uint8_t* const d = s.data()[plane];
    switch (av_get_packed_sample_fmt(s.format())) {
    case AV_SAMPLE_FMT_U8:
        // Integer casts drop the fraction and do not clamp, so v must fit the type, here 0 to 255.
        d[i] = uint8_t(v);
        break;
    case AV_SAMPLE_FMT_S16:
        reinterpret_cast<qint16*>(d)[i] = qint16(v);
        break;
    case AV_SAMPLE_FMT_S32:
        reinterpret_cast<qint32*>(d)[i] = qint32(v);
        break;
    case AV_SAMPLE_FMT_S64:
        reinterpret_cast<qint64*>(d)[i] = qint64(v);
        break;
    case AV_SAMPLE_FMT_FLT:
        reinterpret_cast<float*>(d)[i] = float(v);
        break;
    case AV_SAMPLE_FMT_DBL:
        reinterpret_cast<double*>(d)[i] = v;
        break;
    default:
        ADD_FAILURE() << "no such format";
    }
}

// A block of the range in the format with every sample of every channel at value(index).
template <class F>
std::shared_ptr<Samples> block(const kSoundSettingsData& format, const iValueRange& range,
                               const F& value)
{
    const auto s =
        Samples::sCreateSilent(range, format.sampleRate, format.sampleFormat, format.channelLayout);
    for (qint64 i = 0; i < s->sampleCount(); i++) {
        for (int c = 0; c < format.channelCount(); c++)
            setSample(*s, i, c, value(i));
    }
    return s;
}

// The process's format while it lives; the one before afterwards.
class GlobalFormat
{
public:
    explicit GlobalFormat(const kSoundSettingsData& format) : mBefore(kSoundSettings::sData())
    {
        // mBefore was copied in the initialiser list, before this call overwrites the settings.
        kSoundSettings::sInstance->setAll(format);
    }
    ~GlobalFormat() { kSoundSettings::sInstance->setAll(mBefore); }

private:
    const kSoundSettingsData mBefore;
};

} // namespace soundtest

#endif // SOUNDTESTSUPPORT_H
