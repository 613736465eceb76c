#include "mp3infotag.h"

namespace {

constexpr size_t kHeaderBytes = 4;
constexpr size_t kId3HeaderBytes = 10;
constexpr uint32_t kFramesFlag = 0x1;
constexpr uint32_t kBytesFlag = 0x2;
constexpr uint32_t kTocFlag = 0x4;
constexpr uint32_t kQualityFlag = 0x8;
constexpr size_t kTocBytes = 100;
constexpr size_t kVersionBytes = 9;
// revision, low pass, peak, two gains, flags and bitrate, between the version and the delays
constexpr size_t kToDelays = 1 + 1 + 4 + 2 + 2 + 1 + 1;

uint32_t bigEndian(const uint8_t* const at, const size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; i++)
        value = value << 8 | at[i];
    return value;
}

// Reads on through the bytes; a read past their end fails and every later one with it.
class Cursor
{
public:
    Cursor(const uint8_t* const data, const size_t size) : mData(data), mSize(size) {}

    bool skip(const size_t bytes) { return take(bytes) != nullptr; }
    bool read(const size_t bytes, uint32_t& value)
    {
        const uint8_t* const at = take(bytes);
        if (at)
            value = bigEndian(at, bytes);
        return at != nullptr;
    }
    const uint8_t* take(const size_t bytes)
    {
        if (!mData || bytes > mSize - mAt) {
            mData = nullptr;
            return nullptr;
        }
        const uint8_t* const at = mData + mAt;
        mAt += bytes;
        return at;
    }

private:
    const uint8_t* mData;
    const size_t mSize;
    size_t mAt = 0;
};

bool tagOfKnownEncoder(const uint8_t* const version)
{
    const uint32_t name = bigEndian(version, 4);
    for (const char* const known : {"LAME", "Lavf", "Lavc"}) {
        if (name == bigEndian(reinterpret_cast<const uint8_t*>(known), 4))
            return true;
    }
    return false;
}

} // namespace

bool Mp3InfoTag::countFits(const int64_t streamBytes) const
{
    if (sampleRate <= 0 || frames <= 0 || streamBytes <= 0)
        return false;
    // a layer III frame's bytes: its samples over 8 times the bitrate over the rate, and one
    // of padding; MPEG 1 runs from 32 to 320 kbps, MPEG 2 and 2.5 from 8 to 160
    const bool mpeg1 = samplesPerFrame == 1152;
    const int64_t perBitrate = samplesPerFrame / 8;
    const int64_t least = perBitrate * (mpeg1 ? 32000 : 8000) / sampleRate;
    const int64_t most = perBitrate * (mpeg1 ? 320000 : 160000) / sampleRate + 1;
    // the info frame itself is one of them, counted or not
    return frames * least <= streamBytes && (frames + 1) * most >= streamBytes;
}

int64_t Mp3InfoTag::sId3v2Length(const uint8_t* const data, const size_t size)
{
    if (size < kId3HeaderBytes || data[0] != 'I' || data[1] != 'D' || data[2] != '3' ||
        data[3] == 0xff || data[4] == 0xff)
        return 0;
    int64_t length = 0;
    for (size_t i = 6; i < kId3HeaderBytes; i++) {
        if (data[i] & 0x80)
            return 0;
        length = length << 7 | data[i];
    }
    // a footer repeats the header
    const bool footer = data[5] & 0x10;
    return length + int64_t(kId3HeaderBytes) * (footer ? 2 : 1);
}

std::optional<Mp3InfoTag> Mp3InfoTag::sRead(const uint8_t* const data, const size_t size)
{
    Cursor cursor(data, size);
    uint32_t header = 0;
    if (!cursor.read(kHeaderBytes, header) || (header & 0xffe00000) != 0xffe00000)
        return std::nullopt;
    const int version = header >> 19 & 3;
    const int layer = header >> 17 & 3;
    const int bitrate = header >> 12 & 0xf;
    const int rateIndex = header >> 10 & 3;
    // reserved version, layer III only, no free or bad bitrate, no reserved rate
    if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 0xf || rateIndex == 3)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const bool mono = (header >> 6 & 3) == 3;
    static constexpr int kRates[] = {44100, 48000, 32000};
    Mp3InfoTag tag;
    // MPEG 2 halves the rates, MPEG 2.5 quarters them
    tag.sampleRate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    tag.samplesPerFrame = mpeg1 ? 1152 : 576;
    // the side information before the tag
    const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    uint32_t name = 0;
    uint32_t flags = 0;
    if (!cursor.skip(sideInfo) || !cursor.read(4, name) || !cursor.read(4, flags))
        return std::nullopt;
    if (name != bigEndian(reinterpret_cast<const uint8_t*>("Xing"), 4) &&
        name != bigEndian(reinterpret_cast<const uint8_t*>("Info"), 4))
        return std::nullopt;
    uint32_t frames = 0;
    if (!(flags & kFramesFlag) || !cursor.read(4, frames) || frames == 0)
        return std::nullopt;
    tag.frames = frames;
    uint32_t bytes = 0;
    if (flags & kBytesFlag) {
        if (!cursor.read(4, bytes))
            return std::nullopt;
        tag.bytes = bytes;
    }
    if ((flags & kTocFlag) && !cursor.skip(kTocBytes))
        return std::nullopt;
    if ((flags & kQualityFlag) && !cursor.skip(4))
        return std::nullopt;
    const uint8_t* const encoder = cursor.take(kVersionBytes);
    uint32_t delays = 0;
    if (!encoder || !tagOfKnownEncoder(encoder) || !cursor.skip(kToDelays) ||
        !cursor.read(3, delays))
        return std::nullopt;
    tag.delay = int(delays >> 12);
    tag.padding = int(delays & 0xfff);
    return tag;
}
