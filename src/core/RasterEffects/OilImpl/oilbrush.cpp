/*
 * Moves a group of bristles along a path and draws them once the path shows a direction. Each
 * updatePosition() adds a centre to a short history, takes the heading from how the history's
 * average shifted and puts every bristle's head at its rotated, jittered offset. The bristles are
 * pulled to those heads on request, and paint() draws them where they lie. A path is painted by
 * alternating the two calls; resetPosition() starts a new one.
 */
#include "oilbrush.h"

#include "exceptions.h"
#include "oilhelpers.h"
#include "simplemath.h"

#include <algorithm>
#include <cmath>

const uint32_t OilBrush::POSITIONS_FOR_AVERAGE = 4;
const float OilBrush::NOISE_SPEED_FACTOR = 0.04f;
const float OilBrush::BRISTLE_VERTICAL_NOISE = 8;
const float OilBrush::MAX_BRISTLE_HORIZONTAL_NOISE = 4;
const float OilBrush::MAX_BRISTLE_THICKNESS = 5;
const float OilBrush::MAX_BRISTLE_LENGTH = 15;

OilBrush::OilBrush(const kPoint& position, const float size, const float thicknessFactor,
                   const float density)
    : position(position), size(size), bristleLength(std::min(size, MAX_BRISTLE_LENGTH)),
      bristleThickness(std::min(thicknessFactor * bristleLength, MAX_BRISTLE_THICKNESS)),
      bristleHorizontalNoise(std::min(0.3f * size, MAX_BRISTLE_HORIZONTAL_NOISE)),
      averagePosition(position), positionsHistory{position}
{
    // the draws keep this order
    noiseSeed = gSkRandF(0, 1000);
    // Size 20 with density 1 gives 32 to 38 bristles.
    const auto count = static_cast<unsigned>(
        std::floor(size * gSkRandF(float(1.6 * double(density)), float(1.9 * double(density)))));
    bristlesOffsets.assign(count, kPoint());
    bristlesPositions.assign(count, kPoint());
    for (kPoint& offset : bristlesOffsets) {
        const float a = gSkRandF(-0.5f, 0.5f);
        const float b = gSkRandF(-0.5f, 0.5f);
        offset = kPoint(b * size, a * BRISTLE_VERTICAL_NOISE);
    }
}

unsigned OilBrush::getNBristles() const
{
    return static_cast<unsigned>(bristlesOffsets.size());
}

std::vector<kPoint> OilBrush::getBristlesPositions() const
{
    return hasDirection() ? bristlesPositions : std::vector<kPoint>();
}

void OilBrush::resetPosition(const kPoint& newPosition)
{
    // With one centre left and the counter at 0, the next centres fill slots 1, 2 and 3, and the
    // fourth update wraps to slot 0, the oldest. Resetting only one of the two would break that
    // match.
    positionsHistory.assign(1, newPosition);
    position = newPosition;
    averagePosition = newPosition;
    updatesCounter = 0;
}

void OilBrush::updatePosition(const kPoint& newPosition, const bool updateBristles)
{
    position = newPosition;
    updatesCounter++;
    if (positionsHistory.size() >= POSITIONS_FOR_AVERAGE)
        positionsHistory[std::size_t(updatesCounter) % POSITIONS_FOR_AVERAGE] = newPosition;
    else
        positionsHistory.push_back(newPosition);

    const kPoint previous = averagePosition;
    kPoint sum;
    for (const kPoint& p : positionsHistory) {
        sum.x += p.x;
        sum.y += p.y;
    }
    const float count = float(positionsHistory.size());
    averagePosition = kPoint(sum.x / count, sum.y / count);
    // no direction from two positions
    if (positionsHistory.size() < POSITIONS_FOR_AVERAGE - 1)
        return;

    // The quarter turn lays an offset's x across the heading. Moving right, theta is pi/2, so an
    // offset of (3, 2) without jitter lands at (x - 2, y + 3): 2 behind the centre and 3 to the
    // side.
    const float theta =
        float(double(std::atan2(averagePosition.y - previous.y, averagePosition.x - previous.x)) +
              M_PI / 2);
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const float noisePos = float(updatesCounter) * NOISE_SPEED_FACTOR + noiseSeed;
    for (std::size_t i = 0; i < bristlesOffsets.size(); i++) {
        const kPoint& offset = bristlesOffsets[i];
        // Neighbouring bristles read the noise 0.1 apart and each update moves on by 0.04, so the
        // jitter drifts rather than jumps. It reaches at most half of bristleHorizontalNoise to
        // either side.
        const float noise = OilHelpers::ofNoise(float(double(noisePos) + 0.1 * double(i)));
        const float t = offset.x + float(double(bristleHorizontalNoise) * (double(noise) - 0.5));
        bristlesPositions[i] =
            kPoint(position.x + t * c - offset.y * s, position.y + t * s + offset.y * c);
    }

    if (!updateBristles)
        return;
    if (bristles.empty())
        bristles.assign(bristlesOffsets.size(), OilBristle(kPoint(), bristleLength));
    // the first step with a direction gathers the bristles onto their heads
    const bool collapse = positionsHistory.size() == POSITIONS_FOR_AVERAGE - 1;
    for (std::size_t i = 0; i < bristles.size(); i++) {
        if (collapse)
            bristles[i].setElementsPositions(bristlesPositions[i]);
        else
            bristles[i].updatePosition(bristlesPositions[i]);
    }
}

void OilBrush::paint(kCanvas& canvas, const unsigned& color) const
{
    if (!hasDirection())
        return;
    for (const OilBristle& bristle : bristles)
        bristle.paint(canvas, color, bristleThickness);
}

void OilBrush::paint(kCanvas& canvas, const std::vector<unsigned>& colors,
                     const unsigned char alpha) const
{
    // Tested before the direction, so a wrong count throws even while there is nothing to draw
    // yet.
    if (colors.size() != bristlesOffsets.size())
        RuntimeThrow("There should be one color for each bristle in the brush.");
    if (!hasDirection())
        return;
    for (std::size_t i = 0; i < bristles.size(); i++) {
        const unsigned color = (unsigned(alpha) << 24) | (colors[i] & 0x00ffffffu);
        bristles[i].paint(canvas, color, bristleThickness);
    }
}
