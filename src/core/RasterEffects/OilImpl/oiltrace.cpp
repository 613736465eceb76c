/*
 * Lays out one brush stroke as a wandering path with fading alpha, works out the colour of each
 * bristle at each step, and paints it in one go or step by step. Data runs from the path to the
 * bristle positions, then to the image and painted colours under them, and on to the average and
 * the bristle colours. The last two fill in the sampled colours they need when these are empty and
 * otherwise reuse them. A new brush size empties all the results. Painting throws until the
 * bristle colours exist, and the brush returns to the path's start after the last step.
 */
#include "oiltrace.h"

#include "exceptions.h"
#include "oilhelpers.h"
#include "simplemath.h"

#include <QColor>

#include <algorithm>
#include <cmath>

const float OilTrace::MIX_STRENGTH = 0.012f;
const uint32_t OilTrace::TYPICAL_MIX_STARTING_STEP = 5;
const float OilTrace::BRIGHTNESS_RELATIVE_CHANGE = 0.09f;
// Steps fainter than this add nothing to the average colour, pick up no paint and are left out of
// the canvas buffer. In a 20-step stroke the alpha falls by 12.75 a step, from 255 to 12, so just
// the last step is skipped.
const unsigned char OilTrace::MIN_ALPHA = 20;
const float OilTrace::NOISE_FACTOR = 0.007f;

namespace {

unsigned alphaOf(const unsigned color)
{
    return color >> 24;
}

// the unpremultiplied colour of a premultiplied image
unsigned colorAt(const QImage& image, const int x, const int y)
{
    return qUnpremultiply(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
}

} // namespace

OilTrace::OilTrace(const kPoint& startPosition, const unsigned nSteps, const float speed)
    : brush(kPoint(), 5, 0.8f, 1)
{
    // a stroke shorter than one step still paints its point
    const unsigned steps = std::max(1u, nSteps);
    const float initialAngle = gSkRandF(0, 6.2831855f);
    const float noiseSeed = gSkRandF(0, 1000);
    const double perStep = 255.0 / steps;
    // The drop is capped at 25, so short strokes end while still strong: 4 steps give 255, 230,
    // 205 and 180. From 11 steps on it is 255 / steps, which keeps the last alpha above zero.
    const float alphaDecrement = perStep < 25 ? float(perStep) : 25.f;
    trajectoryPositions.push_back(startPosition);
    trajectoryAlphas.push_back(255);
    for (unsigned i = 1; i < steps; i++) {
        // The noise input moves by just 0.007 a step, so the heading turns gradually instead of
        // jumping. The random seed picks another stretch of noise for each stroke.
        const float noise = OilHelpers::ofNoise(NOISE_FACTOR * float(i) + noiseSeed);
        const float angle = float(initialAngle + (double(noise) - 0.5) * 2 * M_PI);
        const kPoint& last = trajectoryPositions.back();
        // Both coordinates are computed before the vector grows, so last may refer into it even if
        // this call reallocates.
        trajectoryPositions.emplace_back(last.x + speed * std::cos(angle),
                                         last.y + speed * std::sin(angle));
        const float alpha = 255.f - float(i) * alphaDecrement;
        trajectoryAlphas.push_back(static_cast<unsigned char>(static_cast<int>(alpha)));
    }
}

OilTrace::OilTrace(const std::vector<kPoint>& positions, const std::vector<unsigned char>& alphas)
    : brush(kPoint(), 5, 0.8f, 1)
{
    // The first position is read without a check when the brush is set up or reset, so an empty
    // path is refused here. The alphas are indexed by step alongside the positions, hence the
    // equal sizes.
    if (positions.empty())
        RuntimeThrow("The trace should have at least one step.");
    if (alphas.size() != positions.size())
        RuntimeThrow("The _positions and _alphas vectors should have the same size.");
    trajectoryPositions = positions;
    trajectoryAlphas = alphas;
}

void OilTrace::setBrushSize(const float brushSize, const float thicknessFactor, const float density)
{
    brush = OilBrush(trajectoryPositions.front(), brushSize, thicknessFactor, density);
    // Everything below depends on the number or place of the bristles, so none of it outlives a
    // brush change. The average has to be set or calculated again before the bristle colours.
    averageColor = 0;
    bristlePositions.clear();
    bristleImageColors.clear();
    bristlePaintedColors.clear();
    bristleColors.clear();
}

void OilTrace::setAverageColor(const unsigned& color)
{
    averageColor = color;
    // Only the bristle colours derive from the average; the positions and the sampled colours stay
    // valid and are kept.
    bristleColors.clear();
}

// Runs the brush along the whole path without painting and records where its bristles lie at each
// step. The brush carries state between steps, so it is put back at the start for the painting to
// come.
void OilTrace::calculateBristlePositions()
{
    bristlePositions.clear();
    for (const kPoint& p : trajectoryPositions) {
        brush.updatePosition(p, false);
        bristlePositions.push_back(brush.getBristlesPositions());
    }
    brush.resetPosition(trajectoryPositions.front());
}

std::vector<std::vector<unsigned>> OilTrace::colorsUnderHeads(const QImage& image) const
{
    std::vector<std::vector<unsigned>> result;
    for (const auto& heads : bristlePositions) {
        std::vector<unsigned> colors;
        for (const kPoint& head : heads) {
            const int x = static_cast<int>(head.x);
            const int y = static_cast<int>(head.y);
            const bool inside = x >= 0 && x < image.width() && y >= 0 && y < image.height();
            colors.push_back(inside ? colorAt(image, x, y) : 0u);
        }
        result.push_back(std::move(colors));
    }
    return result;
}

void OilTrace::calculateBristleImageColors(const QImage& image)
{
    if (bristlePositions.empty())
        calculateBristlePositions();
    bristleImageColors = colorsUnderHeads(image);
}

// Averages the image colours under the bristles over the steps that are opaque enough. Transparent
// pixels and heads outside the image have alpha 0 and are not counted. With nothing to count the
// average is 0, otherwise it is opaque. The image is read only if no image colours are held yet.
void OilTrace::calculateAverageColor(const QImage& image)
{
    if (bristleImageColors.empty())
        calculateBristleImageColors(image);
    float red = 0, green = 0, blue = 0;
    int count = 0;
    for (std::size_t s = 0; s < bristleImageColors.size(); s++) {
        if (trajectoryAlphas[s] < MIN_ALPHA)
            continue;
        for (const unsigned color : bristleImageColors[s]) {
            if (alphaOf(color) == 0)
                continue;
            count++;
            red += float(qRed(color));
            green += float(qGreen(color));
            blue += float(qBlue(color));
        }
    }
    averageColor = count == 0 ? 0u
                              : qRgba(int(red / float(count)), int(green / float(count)),
                                      int(blue / float(count)), 255);
    bristleColors.clear();
}

void OilTrace::calculateBristlePaintedColors(const QImage& paintedPixels,
                                             const unsigned& backgroundColor)
{
    if (bristlePositions.empty())
        calculateBristlePositions();
    bristlePaintedColors = colorsUnderHeads(paintedPixels);
    // Background and transparent pixels both become 0, the mark by which the colour mixing knows
    // there is no paint to pick up.
    for (auto& colors : bristlePaintedColors)
        for (unsigned& color : colors)
            if (color == backgroundColor || alphaOf(color) == 0)
                color = 0;
}

// Gives each bristle its own brightness of the average colour, then lets it pick up paint already
// on the picture. The average is used as it stands, so it must be set first: 0 gives black
// bristles.
void OilTrace::calculateBristleColors(const QImage& paintedPixels, const unsigned& backgroundColor)
{
    const unsigned n = getNSteps();
    const unsigned b = getNBristles();
    if (bristlePaintedColors.empty())
        calculateBristlePaintedColors(paintedPixels, backgroundColor);

    const float seed = gSkRandF(0, 1000);
    const QColor average = QColor::fromRgb(averageColor);
    // QColor reports a hue of -1 for greys; 0 replaces it, and as their saturation is 0 the hue
    // has no effect.
    const float h = average.hsvHueF() < 0 ? 0.f : float(average.hsvHueF()) * 360.f;
    const float s = float(average.hsvSaturationF());
    float v = float(average.valueF());
    std::vector<unsigned> initial;
    for (unsigned i = 0; i < b; i++) {
        // A noise of 0.5 leaves the brightness as it is. With a brightness of 0.8 a noise of 1
        // adds 0.5 * 0.8 * 0.09 = 0.036. The change is taken back after each bristle, so they
        // don't drift away from the average.
        const float delta = float((double(OilHelpers::ofNoise(float(0.4 * i + seed))) - 0.5) *
                                  double(v * BRIGHTNESS_RELATIVE_CHANGE));
        v += delta;
        initial.push_back(
            QColor::fromHsvF(qreal(h / 360.f), qreal(s), qreal(qBound(0.f, v, 1.f))).rgb());
        v -= delta;
    }

    unsigned mixStart = std::min(n, TYPICAL_MIX_STARTING_STEP);
    if (mixStart == 0)
        mixStart = 1;
    bristleColors.assign(mixStart, initial);
    // The running colours stay fractional between steps. Paint of 250 under a bristle of 200 adds
    // 0.6 a step, which whole numbers would cut off each time, so the bristle would never change.
    std::vector<float> red(b), green(b), blue(b);
    for (unsigned i = 0; i < b; i++) {
        red[i] = float(qRed(initial[i]));
        green[i] = float(qGreen(initial[i]));
        blue[i] = float(qBlue(initial[i]));
    }
    const float keep = 1 - MIX_STRENGTH;
    for (unsigned step = mixStart; step < n; step++) {
        // Each step starts as a copy of the one before, so a faint step or a bristle over bare
        // canvas keeps its last colour.
        bristleColors.push_back(bristleColors.back());
        const auto& painted = bristlePaintedColors[step];
        if (trajectoryAlphas[step] < MIN_ALPHA || painted.empty() || b == 0)
            continue;
        auto& colors = bristleColors.back();
        for (unsigned i = 0; i < b; i++) {
            const unsigned p = painted[i];
            if (alphaOf(p) == 0)
                continue;
            red[i] = MIX_STRENGTH * float(qRed(p)) + keep * red[i];
            green[i] = MIX_STRENGTH * float(qGreen(p)) + keep * green[i];
            blue[i] = MIX_STRENGTH * float(qBlue(p)) + keep * blue[i];
            colors[i] = qRgba(int(red[i]), int(green[i]), int(blue[i]), 255);
        }
    }
}

void OilTrace::paintOneStep(kCanvas& canvas, const unsigned step, kCanvas* const canvasBuffer)
{
    brush.updatePosition(trajectoryPositions[step], true);
    brush.paint(canvas, bristleColors[step], trajectoryAlphas[step]);
    // The buffer gets the same bristles at full opacity, whatever the step's alpha on the canvas.
    if (canvasBuffer && trajectoryAlphas[step] >= MIN_ALPHA)
        brush.paint(*canvasBuffer, bristleColors[step], 255);
}

void OilTrace::paint(kCanvas& canvas)
{
    paintAll(canvas, nullptr);
}

void OilTrace::paint(kCanvas& canvas, kCanvas& canvasBuffer)
{
    paintAll(canvas, &canvasBuffer);
}

void OilTrace::paintAll(kCanvas& canvas, kCanvas* const canvasBuffer)
{
    if (bristleColors.empty())
        RuntimeThrow("Please, run calculateBristleColors method before paint.");
    for (unsigned i = 0; i < getNSteps(); i++)
        paintOneStep(canvas, i, canvasBuffer);
    brush.resetPosition(trajectoryPositions.front());
}

void OilTrace::paintStep(kCanvas& canvas, const unsigned step)
{
    paintStepOf(canvas, step, nullptr);
}

void OilTrace::paintStep(kCanvas& canvas, const unsigned step, kCanvas& canvasBuffer)
{
    paintStepOf(canvas, step, &canvasBuffer);
}

// Steps go in order, once each: the brush carries its state from one to the next.
void OilTrace::paintStepOf(kCanvas& canvas, const unsigned step, kCanvas* const canvasBuffer)
{
    if (bristleColors.empty())
        RuntimeThrow("Please, run calculateBristleColors method before paint.");
    if (step >= getNSteps())
        return;
    paintOneStep(canvas, step, canvasBuffer);
    // Only the last step resets the brush, which makes the stroke ready to be painted again from
    // its start.
    if (step == getNSteps() - 1)
        brush.resetPosition(trajectoryPositions.front());
}
