#include "Animators/updatepaintsettings.h"
#include "Graphics/kcanvas.h"

#include <gtest/gtest.h>

namespace {

// draws a 10 pixels high band of the given width with the snapshot's paint
QImage drawBand(const UpdatePaintSettings& settings, int width, float opacity)
{
    QImage image(width, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    kCanvas canvas(&image);
    kPaint paint;
    settings.applyPainterSettingsSk(paint, opacity);
    canvas.drawRect(kRect(0, 0, width, 10), paint);
    return image;
}

// on the top row, which runs through the gradient's centre line
int redAt(const QImage& image, int x)
{
    return qRed(image.pixel(x, 0));
}

const QGradientStops sBlackToWhite{{0, Qt::black}, {1, Qt::white}};

TEST(PaintSnapshot, ScalingGradientTransformKeepsThePointsWhereTheHandlesAre)
{
    QMatrix scale;
    scale.scale(2, 2);
    struct Case
    {
        GradientType type;
        // x in box units: black where the gradient starts, grey halfway, white past the end
        int blackX;
        int greyX;
        int whiteX;
    };
    // linear from (10, 0) to (110, 0); radial about (10, 0) with radius 100
    const Case cases[] = {{GradientType::linear, 10, 60, 115}, {GradientType::radial, 10, 60, 115}};
    for (const auto& c : cases) {
        UpdatePaintSettings settings(Qt::black, PaintType::gradient);
        settings.updateGradient(sBlackToWhite, {10, 0}, {110, 0}, c.type, scale);
        const auto image = drawBand(settings, 130, 1);
        const auto type = static_cast<int>(c.type);
        EXPECT_LE(redAt(image, c.blackX), 6) << type;
        EXPECT_NEAR(redAt(image, c.greyX), 128, 6) << type;
        EXPECT_EQ(redAt(image, c.whiteX), 255) << type;
    }
}

TEST(PaintSnapshot, OpacityAndPaintTypeDecideThePixel)
{
    UpdatePaintSettings oneStop(Qt::black, PaintType::gradient);
    oneStop.updateGradient({{0, Qt::red}}, {0, 0}, {10, 0}, GradientType::linear, QMatrix());
    UpdatePaintSettings noStops(Qt::red, PaintType::gradient);
    noStops.updateGradient({}, {0, 0}, {10, 0}, GradientType::linear, QMatrix());
    struct Case
    {
        const char* name;
        UpdatePaintSettings settings;
        float opacity;
        QRgb expected;
    };
    const Case cases[] = {
        // no gradient built: the paint's own opaque black, scaled by the opacity
        {"gradient without one", UpdatePaintSettings(Qt::red, PaintType::gradient), 0.5f,
         qRgba(0, 0, 0, 128)},
        {"flat alpha 128 at half opacity",
         UpdatePaintSettings(QColor(0, 0, 255, 128), PaintType::flat), 0.5f, qRgba(0, 0, 64, 64)},
        {"one stop", oneStop, 1.f, qRgba(255, 0, 0, 255)},
        {"gradient of no stops", noStops, 0.5f, qRgba(0, 0, 0, 128)},
        {"none", UpdatePaintSettings(Qt::red, PaintType::none), 1.f, qRgba(0, 0, 0, 0)},
        {"brush", UpdatePaintSettings(Qt::red, PaintType::brush), 1.f, qRgba(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const auto image = drawBand(c.settings, 20, c.opacity);
        const QRgb pixel = image.pixel(10, 5);
        EXPECT_NEAR(qAlpha(pixel), qAlpha(c.expected), 1) << c.name;
        EXPECT_NEAR(qRed(pixel), qRed(c.expected), 1) << c.name;
        EXPECT_NEAR(qBlue(pixel), qBlue(c.expected), 1) << c.name;
    }
}

TEST(PaintSnapshot, StopsAreSpreadEvenlyWhateverTheirPositions)
{
    UpdatePaintSettings settings(Qt::black, PaintType::gradient);
    // the given positions are ignored: three stops sit at 0, 0.5 and 1
    settings.updateGradient({{0, Qt::black}, {0.9, Qt::white}, {1, Qt::black}}, {0, 0}, {100, 0},
                            GradientType::linear, QMatrix());
    const auto stops = settings.fGradient.gradient()->stops();
    ASSERT_EQ(stops.count(), 3);
    EXPECT_DOUBLE_EQ(stops.at(1).first, 0.5);
    const auto image = drawBand(settings, 101, 1);
    EXPECT_GE(redAt(image, 50), 250);
}

} // namespace
