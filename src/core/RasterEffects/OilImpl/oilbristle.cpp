/*
 * Keeps a chain of joints whose head is set to a new place and whose other joints are then pulled
 * after it, each to its element's length from the one before. The constructor heaps all joints on
 * one point, and paint() draws whatever shape the moves have left.
 */
#include "oilbristle.h"

#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"
#include "exceptions.h"

#include <cmath>

OilBristle::OilBristle(const kPoint& position, const float length)
{
    if (!(length > 0))
        RuntimeThrow("There bristle length should be higher than zero.");
    // Length 15 gives round(sqrt(7.5)) = 3 elements, of lengths 3, 2 and 1. Below 0.5 the count is
    // 0, and paint() then draws nothing.
    const auto n = static_cast<unsigned>(std::round(std::sqrt(0.5f * length)));
    positions.assign(n + 1, position);
    for (unsigned i = 0; i < n; i++)
        lengths.push_back(float(n - i));
}

unsigned OilBristle::getNElements() const
{
    return static_cast<unsigned>(lengths.size());
}

void OilBristle::setElementsPositions(const kPoint& position)
{
    std::fill(positions.begin(), positions.end(), position);
}

void OilBristle::setElementsLengths(const std::vector<float>& newLengths)
{
    if (newLengths.size() != lengths.size())
        RuntimeThrow("The newLengths vector should contain as many values as elements in the "
                     "bristle");
    lengths = newLengths;
}

void OilBristle::updatePosition(const kPoint& newPosition)
{
    positions[0] = newPosition;
    for (std::size_t i = 0; i < lengths.size(); i++) {
        // This joint was moved in the pass before, so the pull has to run from head to tail.
        const kPoint& joint = positions[i];
        kPoint& next = positions[i + 1];
        const float angle = std::atan2(joint.y - next.y, joint.x - next.x);
        next =
            kPoint(joint.x - lengths[i] * std::cos(angle), joint.y - lengths[i] * std::sin(angle));
    }
}

void OilBristle::paint(kCanvas& canvas, const unsigned& color, const float thickness) const
{
    const unsigned n = getNElements();
    if (n == 0)
        return;
    kPaint paint(QColor::fromRgba(color));
    paint.setAntiAlias(true);
    const float step = thickness / float(n);
    for (unsigned i = 0; i < n; i++) {
        // Thickness 6 over 3 elements gives widths 6, 4 and 2.
        paint.setStrokeWidth(thickness - float(i) * step);
        canvas.drawLine(positions[i].x, positions[i].y, positions[i + 1].x, positions[i + 1].y,
                        paint);
    }
}
