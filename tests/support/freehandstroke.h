#ifndef KELOTEST_FREEHANDSTROKE_H
#define KELOTEST_FREEHANDSTROKE_H

#include <QPointF>
#include <QVector>

#include <cmath>
#include <cstdint>

// A wandering hand-drawn stroke of count samples, 2.5 units apart, the same for a
// given seed on every platform (its own generator, no library distributions).
inline QVector<QPointF> freehandStroke(int count, std::uint32_t seed = 1)
{
    std::uint32_t state = seed;
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    QVector<QPointF> pts;
    pts.reserve(count);
    QPointF pos(0, 0);
    double angle = 0;
    double turn = 0;
    for (int i = 0; i < count; i++) {
        pts << pos;
        // the turn rate drifts, so the stroke bends in long arcs and wiggles
        turn = 0.9 * turn + (next() - 0.5) * 0.08;
        angle += turn;
        pos += QPointF(std::cos(angle), std::sin(angle)) * 2.5;
    }
    return pts;
}

#endif // KELOTEST_FREEHANDSTROKE_H
