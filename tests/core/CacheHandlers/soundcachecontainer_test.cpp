/*
 * Checks blocks of audio samples, their byte records and the cache container that holds them. The
 * record tests fill a block with known bytes, write it to memory and read it back, for packed and
 * planar formats, then damage single header bytes to see that reading fails. The container test
 * checks that the memory counted and freed matches the block and that a container without data
 * leaves its handler.
 */
#include "CacheHandlers/hddcachablecachehandler.h"
#include "CacheHandlers/samples.h"
#include "CacheHandlers/soundcachecontainer.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::shared_ptr<Samples> filledBlock(const iValueRange& range, const AVSampleFormat format,
                                     const quint64 layout)
{
    const auto samples = Samples::sCreateSilent(range, 44100, format, layout);
    // The counter runs on across buffers, so channels differ and a swap would be noticed: with two
    // planes of 40 bytes the second starts at 41. Past 255 the cast wraps to 0.
    int v = 1;
    for (int b = 0; b < samples->bufferCount(); b++) {
        for (qint64 i = 0; i < samples->bufferSize(); i++)
            samples->data()[b][i] = uint8_t(v++);
    }
    return samples;
}

QByteArray writeRecord(const Samples& samples)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        kWriteStream dst(&buffer);
        samples.write(dst);
        dst.flush();
    }
    return bytes;
}

// The block outlives bytes and buffer, so it has to hold its own samples.
std::shared_ptr<Samples> readRecord(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream src(&buffer);
    return Samples::sRead(src);
}

struct BlockCase
{
    iValueRange range;
    AVSampleFormat format;
    quint64 layout;
    qint64 byteCount;
    int recordSize;
};

TEST(SamplesTest, RecordsRoundTripWithExactSizes)
{
    // Ranges include both ends, so {0, 9} is 10 samples x 2 channels x 4 bytes = 80, and {0, 3} in
    // 5.1 doubles is 4 x 6 x 8 = 192. The range {5, 4} is empty and leaves just the 33-byte
    // header.
    const BlockCase cases[] = {
        {{0, 9}, AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO, 80, 33 + 80},
        {{0, 9}, AV_SAMPLE_FMT_FLTP, AV_CH_LAYOUT_STEREO, 80, 33 + 80},
        {{100, 104}, AV_SAMPLE_FMT_S16, AV_CH_LAYOUT_MONO, 10, 33 + 10},
        {{0, 3}, AV_SAMPLE_FMT_DBLP, AV_CH_LAYOUT_5POINT1, 192, 33 + 192},
        {{5, 4}, AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO, 0, 33},
    };
    for (const auto& c : cases) {
        const auto block = filledBlock(c.range, c.format, c.layout);
        EXPECT_EQ(block->byteCount(), c.byteCount);
        const QByteArray bytes = writeRecord(*block);
        ASSERT_EQ(bytes.size(), c.recordSize) << "format " << int(c.format);
        const auto back = readRecord(bytes);
        EXPECT_EQ(back->format(), c.format);
        EXPECT_EQ(back->planar(), block->planar());
        EXPECT_EQ(back->sampleRate(), 44100);
        EXPECT_EQ(back->channelLayout(), c.layout);
        EXPECT_EQ(back->channelCount(), block->channelCount());
        EXPECT_EQ(back->sampleRange(), c.range);
        ASSERT_EQ(back->bufferCount(), block->bufferCount());
        for (int b = 0; b < block->bufferCount(); b++) {
            // A planar block has one buffer per channel and a packed one has a single buffer, so
            // the comparison goes buffer by buffer.
            EXPECT_EQ(std::memcmp(back->data()[b], block->data()[b], block->bufferSize()), 0);
        }
    }
}

TEST(SamplesTest, PlanarRecordWritesOneRunPerChannel)
{
    const auto block = filledBlock({0, 9}, AV_SAMPLE_FMT_FLTP, AV_CH_LAYOUT_STEREO);
    const QByteArray bytes = writeRecord(*block);
    // Ten floats make 40 bytes per channel, so the first run starts after the header at 33 and the
    // second at 73.
    EXPECT_EQ(bytes.mid(33, 40), QByteArray(reinterpret_cast<char*>(block->data()[0]), 40));
    EXPECT_EQ(bytes.mid(73, 40), QByteArray(reinterpret_cast<char*>(block->data()[1]), 40));
    int first;
    int last;
    // The range ends fill the last eight header bytes. Copying them out avoids reading an int at
    // an unaligned address.
    std::memcpy(&first, bytes.constData() + 25, 4);
    std::memcpy(&last, bytes.constData() + 29, 4);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 9);
}

TEST(SamplesTest, DamagedRecordsFail)
{
    const auto block = filledBlock({0, 9}, AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO);
    const QByteArray good = writeRecord(*block);
    QByteArray badBytesPerSample = good;
    // A float sample has 4 bytes, so 8 contradicts the format, just as 6 channels below contradict
    // a stereo layout.
    badBytesPerSample[9] = 8;
    QByteArray badChannels = good;
    badChannels[21] = 6;
    QByteArray badFormat = good;
    badFormat[0] = 99;
    QByteArray truncated = good;
    truncated.chop(1);
    QByteArray hugeRange = good;
    // Byte 32 is the high byte of the last sample number, turning 9 into 2130706441 while the
    // record still carries 80 bytes of samples.
    hugeRange[32] = 0x7f;
    for (const auto& bytes : {badBytesPerSample, badChannels, badFormat, truncated, hugeRange}) {
        EXPECT_THROW(readRecord(bytes), std::runtime_error);
    }
}

TEST(SoundCacheContainerTest, CountsChannelsTimesBytesPerSample)
{
    HddCachableCacheHandler handler;
    const auto second =
        Samples::sCreateSilent({0, 44099}, 44100, AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO);
    // The container's range {0, 0} is its place in the cache and is separate from the block's own
    // sample range.
    const auto cont = StdSelfRef::sCreate<SoundCacheContainer>(second, iValueRange{0, 0}, &handler);
    ASSERT_TRUE(handler.addContainer(cont));
    EXPECT_TRUE(cont->storesDataInMemory());
    EXPECT_EQ(cont->getByteCount(), 44100 * 2 * 4);
    EXPECT_EQ(cont->getSamples(), second);
    // Freeing returns the 352800 bytes released and takes the container out of the handler. The
    // local pointer keeps it alive for the checks that follow.
    EXPECT_EQ(cont->free_RAM_k(), 44100 * 2 * 4);
    EXPECT_FALSE(cont->storesDataInMemory());
    EXPECT_EQ(cont->getSamples(), nullptr);
    EXPECT_TRUE(handler.isEmpty());
}

} // namespace
