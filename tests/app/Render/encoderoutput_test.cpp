#include "Render/encoderend.h"
#include "Render/encoderoutput.h"
#include "support/kelotest.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

// Half-transparent orange, premultiplied
const QRgb kOrange = qRgba(100, 50, 0, 128);

// Orange and transparent pixels by turns, or orange only.
QImage picture(int width, bool uniform)
{
    QImage image(width, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < width; x++)
        image.setPixel(x, 0, uniform || x % 2 == 0 ? kOrange : qRgba(0, 0, 0, 0));
    return image;
}

struct PackedCase
{
    AVPixelFormat format;
    // the first pixel's bytes in memory
    uint8_t bytes[4];
};

// Straight colour lands in each packed order's own bytes, whether it is written into the
// frame or scaled into it.
TEST(FrameConverterTest, PackedFormatsTakeStraightColourInTheirByteOrder)
{
    // 100 / (128 / 255) and 50 / (128 / 255), rounded
    const PackedCase cases[] = {
        {AV_PIX_FMT_RGBA, {199, 100, 0, 128}},
        {AV_PIX_FMT_BGRA, {0, 100, 199, 128}},
        {AV_PIX_FMT_ARGB, {128, 199, 100, 0}},
        {AV_PIX_FMT_ABGR, {128, 0, 100, 199}},
    };
    const auto scalers = std::make_shared<ScalerPool>();
    for (const PackedCase& c : cases) {
        for (const int width : {2, 4}) {
            SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.format)) + " from width " +
                         std::to_string(width));
            // a picture of another size than the frame's is scaled
            const bool scaled = width != 2;
            FrameConverter converter(c.format, 2, 1, scalers);
            const std::shared_ptr<AVFrame> frame = converter.convert(picture(width, scaled), 0);
            ASSERT_TRUE(frame);
            for (int i = 0; i < 4; i++)
                EXPECT_NEAR(frame->data[0][i], c.bytes[i], 1) << "byte " << i;
            for (int i = 4; i < 8; i++)
                EXPECT_NEAR(frame->data[0][i], scaled ? c.bytes[i - 4] : 0, 1) << "byte " << i;
        }
    }
}

// A format with alpha that is not a packed order is scaled from straight colour.
TEST(FrameConverterTest, PlanarFormatWithAlphaTakesStraightColour)
{
    FrameConverter converter(AV_PIX_FMT_GBRAP, 2, 1, std::make_shared<ScalerPool>());
    const std::shared_ptr<AVFrame> frame = converter.convert(picture(2, false), 0);
    ASSERT_TRUE(frame);
    // planes green, blue, red, alpha
    EXPECT_NEAR(frame->data[0][0], 100, 1);
    EXPECT_NEAR(frame->data[1][0], 0, 1);
    EXPECT_NEAR(frame->data[2][0], 199, 1);
    EXPECT_NEAR(frame->data[3][0], 128, 1);
}

// Contexts go back to the pool when a picture is done, and the next converter takes them.
TEST(FrameConverterTest, ScalingContextsOutliveTheirConverter)
{
    const auto scalers = std::make_shared<ScalerPool>();
    {
        FrameConverter converter(AV_PIX_FMT_YUV420P, 2, 2, scalers);
        QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        converter.convert(image, 0);
    }
    SwsContext* const kept = scalers->take();
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(scalers->take(), nullptr);
    scalers->giveBack(kept);
}

// A subtitle encoder named as the sound's, as a profile or a project of an earlier build held
// it: the output is refused before any encoder opens, and a subtitle encoder opened for sound
// is freed without a frame. Opened and refused by MP4, the end sent it a blank frame, which
// its own callback took for subtitles: a crash.
TEST(EncoderOutputTest, AnEncoderOfAnotherKindIsRefusedAndEndedWithoutAFrame)
{
    for (const char* const name : {"xsub", "dvdsub"}) {
        SCOPED_TRACE(name);
        const AVCodec* const codec = avcodec_find_encoder_by_name(name);
        ASSERT_TRUE(codec);
        OutputSettings output;
        output.outputFormat = av_guess_format("mp4", nullptr, nullptr);
        output.audioEnabled = true;
        output.audioCodec = codec;
        output.audioSampleFormat = AV_SAMPLE_FMT_FLTP;
        output.audioChannelsLayout = AV_CH_LAYOUT_STEREO;
        output.audioSampleRate = 44100;
        output.audioBitrate = 64000;
        const QTemporaryDir dir;
        EncoderOutput file;
        const std::string failure = kelotest::failureChainOf(
            [&] { file.open(output, RenderSettings(), dir.filePath("sound.mp4"), true); });
        EXPECT_NE(failure.find("encodes subtitles, not sound"), std::string::npos) << failure;
        EXPECT_TRUE(
            QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

        AVCodecContext* context = avcodec_alloc_context3(codec);
        ASSERT_TRUE(context);
        context->sample_fmt = output.audioSampleFormat;
        av_channel_layout_from_mask(&context->ch_layout, output.audioChannelsLayout);
        context->sample_rate = output.audioSampleRate;
        context->time_base = {1, output.audioSampleRate};
        ASSERT_GE(avcodec_open2(context, codec, nullptr), 0);
        gEndEncoder(context, false);
        EXPECT_EQ(context, nullptr);
    }
}

} // namespace
