/*
 * Pins down the binary record that OutputSettings writes to and reads from a stream, and the
 * tables that turn sample formats and channel layouts into names and back. The record tests get
 * bytes from written, either through write itself or put together field by field, then parse them
 * with readBack. Handmade records must keep the field order and widths of write, or read takes one
 * field's bytes for another's. Good records are compared with expectSame; bad ones must fail with
 * a message that names the value.
 */
#include "Render/outputsettings.h"

#include "support/kelotest.h"
#include "support/streams.h"

#include <gtest/gtest.h>

namespace {

using kelotest::readFrom;
using kelotest::written;

// Parses data as a record of the current file version, so older layouts are not exercised here. A
// failure in read leaves through this function, and the caller then gets no settings at all.
OutputSettings readBack(const QByteArray& data)
{
    OutputSettings settings;
    settings.videoBitrate = 5; // every field is overwritten
    readFrom(data, FileFooter::sCurrentVersion, [&](kReadStream& s) { settings.read(s); });
    return settings;
}

// Muxers and encoders are compared by pointer: FFmpeg keeps one static descriptor for each, so
// equal pointers mean the same one. EXPECT rather than ASSERT lets one run report each field that
// differs.
void expectSame(const OutputSettings& a, const OutputSettings& b)
{
    EXPECT_EQ(a.outputFormat, b.outputFormat);
    EXPECT_EQ(a.videoEnabled, b.videoEnabled);
    EXPECT_EQ(a.videoCodec, b.videoCodec);
    EXPECT_EQ(a.videoPixelFormat, b.videoPixelFormat);
    EXPECT_EQ(a.videoBitrate, b.videoBitrate);
    EXPECT_EQ(a.audioEnabled, b.audioEnabled);
    EXPECT_EQ(a.audioCodec, b.audioCodec);
    EXPECT_EQ(a.audioSampleFormat, b.audioSampleFormat);
    EXPECT_EQ(a.audioChannelsLayout, b.audioChannelsLayout);
    EXPECT_EQ(a.audioSampleRate, b.audioSampleRate);
    EXPECT_EQ(a.audioBitrate, b.audioBitrate);
}

// The sizes add up as 4 for the name count, 1 + 4 + 4 + 4 for video and 1 + 4 + 4 + 8 + 4 + 4 for
// audio, which makes 42.
TEST(OutputSettings, DefaultRecordIsItsFortyTwoBytesAndReadsBack)
{
    // This is -1 in four bytes, written for a missing codec as well as for the NONE pixel and
    // sample formats. With all bits set it reads the same in either byte order.
    const QByteArray none = QByteArray::fromHex("ffffffff");
    const QByteArray zero4(4, '\0');
    // name count, video on, codec, pixel format, bitrate, the same for audio, layout, rate
    const QByteArray expected = zero4 + QByteArray(1, '\0') + none + none + zero4 +
                                QByteArray(1, '\0') + none + none + QByteArray(8, '\0') + zero4 +
                                zero4;
    ASSERT_EQ(expected.size(), 42);
    const QByteArray data = written([](kWriteStream& s) { OutputSettings().write(s); });
    EXPECT_EQ(data.toHex(), expected.toHex());
    expectSame(readBack(data), OutputSettings());
}

TEST(OutputSettings, WholeRecordReadsBackWithThePreferredEncoderOfItsId)
{
    OutputSettings settings;
    settings.outputFormat = av_guess_format("matroska", nullptr, nullptr);
    settings.videoEnabled = true;
    // one of several encoders of its id: the stream keeps only the id
    settings.videoCodec = avcodec_find_encoder_by_name("libx264rgb");
    settings.videoPixelFormat = AV_PIX_FMT_BGR24;
    settings.videoBitrate = 9000000;
    settings.audioEnabled = true;
    settings.audioCodec = avcodec_find_encoder_by_name("flac");
    settings.audioSampleFormat = AV_SAMPLE_FMT_S16;
    settings.audioChannelsLayout = AV_CH_LAYOUT_5POINT1;
    settings.audioSampleRate = 48000;
    settings.audioBitrate = 192000;
    // If the FFmpeg build lacked one of these, the pointer would be null and the comparison below
    // would prove little, so the test stops here.
    ASSERT_TRUE(settings.outputFormat && settings.videoCodec && settings.audioCodec);
    const QByteArray data = written([&](kWriteStream& s) { settings.write(s); });
    // The name takes two bytes a character: eight characters add 16 bytes to the 42, which gives
    // 58.
    EXPECT_EQ(data.size(), 42 + 2 * int(strlen("matroska")));
    OutputSettings expected = settings;
    // The lookup by id returns whichever H.264 encoder this build prefers, so the expectation
    // holds whatever that encoder is.
    expected.videoCodec = avcodec_find_encoder(AV_CODEC_ID_H264);
    expectSame(readBack(data), expected);
}

TEST(OutputSettings, UnknownMuxerAndCodecReadAsNone)
{
    const QByteArray data = written([](kWriteStream& s) {
        s << QString("nosuchmuxer") << true << 987654;
        const qint32 format = AV_PIX_FMT_YUV420P;
        // The enums go out as four raw bytes, through a variable because this overload of write
        // needs an address.
        s.write(&format, 4);
        s << 0 << false << -1;
        const qint32 sample = -1;
        s.write(&sample, 4);
        // The layout is a 64-bit mask, hence the suffix; a plain 0 would write four bytes and
        // leave the record short.
        s << 0ul << 0 << 0;
    });
    const OutputSettings settings = readBack(data);
    EXPECT_EQ(settings.outputFormat, nullptr);
    EXPECT_TRUE(settings.videoEnabled);
    EXPECT_EQ(settings.videoCodec, nullptr);
    // The value after the unknown codec id still arrives, so an unknown name or id does not put
    // the reader out of step.
    EXPECT_EQ(settings.videoPixelFormat, AV_PIX_FMT_YUV420P);
}

// The first row holds the outermost values that still read: -1 for both formats and a rate of
// 768000. The others go just past a limit, such as -2 or 768001, or far beyond it.
TEST(OutputSettings, FormatsAndRatesOutsideTheirRangeFailNamingTheValue)
{
    const struct
    {
        qint32 pixelFormat;
        qint32 sampleFormat;
        int rate;
        const char* failure; // empty when the record reads
    } cases[] = {
        {AV_PIX_FMT_NONE, AV_SAMPLE_FMT_NONE, OutputSettings::sMaxSampleRate, ""},
        {AV_PIX_FMT_NB, AV_SAMPLE_FMT_S16, 0, "Invalid pixel format"},
        {-2, AV_SAMPLE_FMT_S16, 0, "Invalid pixel format -2"},
        {AV_PIX_FMT_RGB24, 19532, 0, "Invalid sample format 19532"},
        {AV_PIX_FMT_RGB24, AV_SAMPLE_FMT_S16, -1, "Invalid audio sample rate -1 (0 to 768000)"},
        {AV_PIX_FMT_RGB24, AV_SAMPLE_FMT_S16, OutputSettings::sMaxSampleRate + 1,
         "Invalid audio sample rate 768001"},
    };
    for (const auto& c : cases) {
        const QByteArray data = written([&](kWriteStream& s) {
            s << QString() << true << -1;
            s.write(&c.pixelFormat, 4);
            s << 0 << true << -1;
            s.write(&c.sampleFormat, 4);
            s << 3ul << c.rate << 0;
        });
        OutputSettings settings;
        // The assignment happens only when readBack returns. After a failure the rate would still
        // be the default 0, which differs from the 768000 of the good row.
        const std::string failure = kelotest::failureOf([&]() { settings = readBack(data); });
        if (*c.failure)
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        else
            EXPECT_EQ(settings.audioSampleRate, c.rate) << failure;
    }
}

TEST(OutputSettings, NameTablesHoldFfmpegsValues)
{
    EXPECT_EQ(OutputSettings::sSampleFormatNames.size(), 12);
    EXPECT_EQ(OutputSettings::sSampleFormatNames.value(AV_SAMPLE_FMT_FLTP),
              "32 bits float, planar");
    EXPECT_EQ(OutputSettings::sChannelLayoutNames.size(), 48);
    // the table's masks are FFmpeg's own layouts
    EXPECT_EQ(OutputSettings::sGetChannelLayout("7.1(wide-side)"), AV_CH_LAYOUT_7POINT1_WIDE);
    EXPECT_EQ(OutputSettings::sGetChannelLayout("Hexadecagonal"), AV_CH_LAYOUT_HEXADECAGONAL);
    EXPECT_EQ(OutputSettings::sGetChannelLayout("Downmix"), AV_CH_LAYOUT_STEREO_DOWNMIX);
    EXPECT_EQ(OutputSettings::sGetChannelLayout("Native"), AV_CH_LAYOUT_NATIVE);
}

// The two directions are not inverse for masks without a name: 0x5 becomes "Unrecognized", and
// that name becomes stereo, 0x3. Names are matched with case, so "front left" also falls back to
// 0x3 while "Front left" gives 0x1.
TEST(OutputSettings, ChannelLayoutLookupsBothWays)
{
    const struct
    {
        uint64_t mask;
        const char* name;
    } names[] = {{0x4, "Mono"}, {0x3F, "5.1"}, {0, "Unrecognized"}, {0x5, "Unrecognized"}};
    for (const auto& c : names)
        EXPECT_EQ(OutputSettings::sGetChannelLayoutName(c.mask), c.name) << c.mask;
    const struct
    {
        const char* name;
        uint64_t mask;
    } layouts[] = {{"Quad", 0x33}, {"Stereo", 0x3},     {"Unrecognized", 0x3}, {"front left", 0x3},
                   {"", 0x3},      {"Front left", 0x1}, {"Mono", 0x4}};
    for (const auto& c : layouts)
        EXPECT_EQ(OutputSettings::sGetChannelLayout(c.name), c.mask) << c.name;
}

} // namespace
