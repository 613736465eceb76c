/*
 * Float arithmetic on a coordinate pair, with conversion from and to Qt's points. The compound
 * operators change a point in place, and the binary ones apply them to a by-value copy of an
 * operand, so the caller's points stay as they are. Overflow and NaN pass through the arithmetic
 * unchecked; isFinite tests for them.
 */
#ifndef KPOINT_H
#define KPOINT_H

#include <QPointF>

#include <cmath>

// A point in single precision: the coordinate type of paths and drawing.
struct kPoint
{
    float x = 0.f;
    float y = 0.f;

    constexpr kPoint() = default;
    constexpr kPoint(float px, float py) : x(px), y(py) {}
    // Narrows to float, so a trip through here and back by toQPointF can lose digits.
    static kPoint fromQPointF(const QPointF& p)
    {
        return kPoint(static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
    QPointF toQPointF() const { return QPointF(x, y); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Scales to the given length; a zero vector stays zero and false is returned.
    bool setLength(float len)
    {
        const float l = length();
        // The negated test also catches a NaN length, and an overflowing x * x shows up as
        // infinity. Otherwise (3, 4) set to 10 has l = 5 and s = 2, giving (6, 8).
        if (!(l > 0.f) || !std::isfinite(l)) {
            x = y = 0.f;
            return false;
        }
        const float s = len / l;
        x *= s;
        y *= s;
        return true;
    }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }

    float dot(const kPoint& o) const { return x * o.x + y * o.y; }
    float cross(const kPoint& o) const { return x * o.y - y * o.x; }

    kPoint& operator+=(const kPoint& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    kPoint& operator-=(const kPoint& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    kPoint& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    friend kPoint operator+(kPoint a, const kPoint& b) { return a += b; }
    friend kPoint operator-(kPoint a, const kPoint& b) { return a -= b; }
    friend kPoint operator-(const kPoint& a) { return kPoint(-a.x, -a.y); }
    friend kPoint operator*(kPoint a, float s) { return a *= s; }
    friend kPoint operator*(float s, kPoint a) { return a *= s; }
    // Exact comparison without tolerance; a point holding NaN does not even equal itself.
    friend bool operator==(const kPoint& a, const kPoint& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const kPoint& a, const kPoint& b) { return !(a == b); }
};

inline float kDistance(const kPoint& a, const kPoint& b)
{
    return (a - b).length();
}

#endif // KPOINT_H
