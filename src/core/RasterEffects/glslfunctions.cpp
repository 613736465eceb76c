/*
 * Stateless arithmetic on numbers and, coordinate by coordinate, on points.
 */
#include "glslfunctions.h"

#include <cmath>

double GLSL_smoothstep(const double e0, const double e1, const double x)
{
    const double t = (x - e0) / (e1 - e0);
    if (t > 1)
        return 1;
    if (t < 0)
        return 0;
    // Flat at both ends: edges 0 and 2 with x 0.5 give t 0.25 and the result 0.15625.
    return t * t * (3 - 2 * t);
}

QPointF GLSL_smoothstep(const QPointF& e0, const QPointF& e1, const QPointF& x)
{
    return QPointF(GLSL_smoothstep(e0.x(), e1.x(), x.x()), GLSL_smoothstep(e0.y(), e1.y(), x.y()));
}

QPointF GLSL_floor(const QPointF& p)
{
    return QPointF(std::floor(p.x()), std::floor(p.y()));
}

double GLSL_mix(const double a, const double b, const double t)
{
    return a * (1 - t) + b * t;
}

double GLSL_fract(const double x)
{
    // Rounds down, not toward zero, so -0.25 gives 0.75.
    return x - std::floor(x);
}

QPointF GLSL_fract(const QPointF& p)
{
    return p - GLSL_floor(p);
}

double GLSL_mod(const double a, const double b)
{
    // Takes the sign of b, unlike std::fmod: -1 and 3 give 2.
    return a - b * std::floor(a / b);
}
