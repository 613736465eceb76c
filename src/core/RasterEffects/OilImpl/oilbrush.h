#ifndef OILBRUSH_H
#define OILBRUSH_H

#include "oilbristle.h"

#include <cstdint>
#include <vector>

// A centre carrying bristles at random offsets. It turns them towards the way its
// averaged centre moves and jitters them sideways with noise, so that painting it
// at every step of a trajectory leaves streaks.
class OilBrush
{
public:
    static const uint32_t POSITIONS_FOR_AVERAGE;
    static const float NOISE_SPEED_FACTOR;
    static const float BRISTLE_VERTICAL_NOISE;
    static const float MAX_BRISTLE_HORIZONTAL_NOISE;
    static const float MAX_BRISTLE_THICKNESS;
    static const float MAX_BRISTLE_LENGTH;

    OilBrush(const kPoint& position, float size, float thicknessFactor, float density);

    unsigned getNBristles() const;
    // The heads once a direction is known, else empty.
    std::vector<kPoint> getBristlesPositions() const;
    void resetPosition(const kPoint& newPosition);
    void updatePosition(const kPoint& newPosition, bool updateBristles);
    void paint(kCanvas& canvas, const unsigned& color) const;
    // Each bristle in its own colour, with alpha in place of the colours' own.
    void paint(kCanvas& canvas, const std::vector<unsigned>& colors, unsigned char alpha) const;

    const std::vector<kPoint>& getBristlesOffsets() const { return bristlesOffsets; }
    const std::vector<OilBristle>& getBristles() const { return bristles; }
    float getSize() const { return size; }
    float getBristleLength() const { return bristleLength; }
    float getBristleThickness() const { return bristleThickness; }
    float getBristleHorizontalNoise() const { return bristleHorizontalNoise; }

private:
    bool hasDirection() const { return positionsHistory.size() == POSITIONS_FOR_AVERAGE; }

    kPoint position;
    float size;
    float bristleLength;
    float bristleThickness;
    float bristleHorizontalNoise;
    float noiseSeed;
    // x across the stroke, y along it towards the tail
    std::vector<kPoint> bristlesOffsets;
    std::vector<kPoint> bristlesPositions;
    std::vector<OilBristle> bristles;
    kPoint averagePosition;
    // a ring of the latest centres
    std::vector<kPoint> positionsHistory;
    int updatesCounter = 0;
};

#endif // OILBRUSH_H
