#ifndef KEXTENDEDBOX_H
#define KEXTENDEDBOX_H

#include <cmath>

// One of `passes` equal box filters whose repeated application approximates a Gaussian:
// an odd integer box widened by a fractional weight on the two taps just outside it, so
// that the variances of the passes add up to sigma squared exactly.
struct kExtendedBox
{
    int radius;
    float endWeight; // weight of the two taps just outside the radius, relative to the rest
    float scale;     // 1 / total weight

    // How far one pass reaches: the radius and the two end taps.
    int reach() const { return radius + 1; }

    static kExtendedBox sFor(float sigma, int passes)
    {
        const double s2 = double(sigma) * sigma / passes;
        const int r = static_cast<int>(std::floor(0.5 * std::sqrt(12 * s2 + 1) - 0.5));
        const double a = (2 * r + 1) * (r * (r + 1) - 3 * s2) / (6 * (s2 - (r + 1) * (r + 1)));
        return kExtendedBox{r, static_cast<float>(a), static_cast<float>(1 / (2 * a + 2 * r + 1))};
    }
};

#endif // KEXTENDEDBOX_H
