#ifndef OILBRISTLE_H
#define OILBRISTLE_H

#include "Graphics/kpoint.h"

#include <vector>

class kCanvas;

// A chain of short elements whose head is dragged along and whose tail follows at
// fixed distances, drawn tapering from head to tail.
class OilBristle
{
public:
    OilBristle(const kPoint& position, float length);

    unsigned getNElements() const;
    void setElementsPositions(const kPoint& position);
    void setElementsLengths(const std::vector<float>& newLengths);
    void updatePosition(const kPoint& newPosition);
    void paint(kCanvas& canvas, const unsigned& color, float thickness) const;

    const std::vector<kPoint>& getPositions() const { return positions; }
    const std::vector<float>& getLengths() const { return lengths; }

private:
    // the joints, head first: one more than the lengths
    std::vector<kPoint> positions;
    std::vector<float> lengths;
};

#endif // OILBRISTLE_H
