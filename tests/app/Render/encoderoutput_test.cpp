#include "Render/encoderoutput.h"

#include <QImage>

#include <gtest/gtest.h>

extern "C" {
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

} // namespace
