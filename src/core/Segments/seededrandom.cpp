#include "seededrandom.h"

#include <cmath>

namespace {
constexpr int kStateSize = 624;
constexpr double kTwo32 = 4294967296.0;

// The state a one-value seed sequence gives a 32-bit Mersenne Twister.
void seedState(quint32 seed, quint32* st)
{
    constexpr int n = kStateSize;
    constexpr int t = 11;
    constexpr int p = (n - t) / 2;
    constexpr int q = p + t;
    const auto mix = [](quint32 x) { return x ^ (x >> 27); };
    for (int i = 0; i < n; i++)
        st[i] = 0x8b8b8b8bu;
    // Indices k, k + p, k + q and k - 1 modulo n, stepped without division.
    int a = 0, b = p, c = q, prev = n - 1;
    const auto step = [&]() {
        prev = a;
        if (++a == n)
            a = 0;
        if (++b == n)
            b = 0;
        if (++c == n)
            c = 0;
    };
    for (int k = 0; k < n; k++) {
        const quint32 r1 = 1664525u * mix(st[a] ^ st[b] ^ st[prev]);
        quint32 r2 = r1;
        if (k == 0)
            r2 += 1u;
        else if (k == 1)
            r2 += seed + 1u;
        else
            r2 += static_cast<quint32>(a);
        st[b] += r1;
        st[c] += r2;
        st[a] = r2;
        step();
    }
    for (int k = n; k < 2 * n; k++) {
        const quint32 r3 = 1566083941u * mix(st[a] + st[b] + st[prev]);
        const quint32 r4 = r3 - static_cast<quint32>(a);
        st[b] ^= r3;
        st[c] ^= r4;
        st[a] = r4;
        step();
    }
    // An all-zero state would stall the generator.
    bool zero = (st[0] & 0x80000000u) == 0;
    for (int i = 1; zero && i < n; i++)
        zero = st[i] == 0;
    if (zero)
        st[0] = 0x80000000u;
}

// Output i (0 or 1) of the first block; only the words it needs are twisted.
quint32 output(const quint32* st, int i)
{
    const quint32 y = (st[i] & 0x80000000u) | (st[i + 1] & 0x7fffffffu);
    quint32 x = st[i + 397] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    x ^= x >> 11;
    x ^= (x << 7) & 0x9d2c5680u;
    x ^= (x << 15) & 0xefc60000u;
    x ^= x >> 18;
    return x;
}

// A whole number as 32 bits, modulo 2^32.
quint32 wrap(double whole)
{
    double m = std::fmod(whole, kTwo32);
    if (m < 0)
        m += kTwo32;
    return static_cast<quint32>(m);
}

// The unit value at seed + offset, blending neighbouring whole seeds.
double blendedUnit(double seed, quint32 offset)
{
    if (!std::isfinite(seed))
        seed = 0;
    const double nearest = std::floor(seed + 0.5);
    if (std::abs(seed - nearest) < 0.0001)
        return gUnitRandom(offset + wrap(nearest));
    const double f = std::floor(seed);
    const double r = seed - f;
    return gUnitRandom(offset + wrap(f)) * (1 - r) + gUnitRandom(offset + wrap(f + 1)) * r;
}

double nodeValue(double baseSeed, double nx, double ny)
{
    const quint32 k = wrap(nx) * 100u + wrap(ny) * 1000u;
    return blendedUnit(baseSeed, k);
}

double computeUnitRandom(quint32 seed)
{
    quint32 st[kStateSize];
    seedState(seed, st);
    const quint64 w =
        static_cast<quint64>(output(st, 0)) | (static_cast<quint64>(output(st, 1)) << 32);
    return static_cast<double>(w >> 11) * 0x1.0p-53;
}
} // namespace

double gUnitRandom(quint32 seed)
{
    // Seeding costs a few microseconds, and displacement asks for the same seeds again
    // and again (grid nodes, neighbouring samples). The value depends on the seed alone,
    // so a per-thread memo changes nothing but the time and needs no lock.
    struct Entry
    {
        quint32 seed;
        bool valid;
        double value;
    };
    thread_local Entry tCache[4096] = {};
    Entry& e = tCache[(seed * 2654435761u) >> 20];
    if (e.valid && e.seed == seed)
        return e.value;
    const double value = computeUnitRandom(seed);
    e = {seed, true, value};
    return value;
}

float randFloat01(double seed)
{
    return static_cast<float>(blendedUnit(seed, 0));
}

float randFloat(double seed)
{
    return randFloat01(seed) * 2.f - 1.f;
}

float randFloat(double seed, float min, float max)
{
    return randFloat01(seed) * (max - min) + min;
}

kPoint randPt(double seed, const kPoint& pt, float min, float max)
{
    const float d = randFloat(seed, min, max);
    return kPoint(pt.x + d, pt.y + d);
}

kPoint randPt(double seed, const kPoint& pt, float radius)
{
    return randPt(seed, pt, -radius, radius);
}

kPoint randPt(double seed, float radius)
{
    return randPt(seed, kPoint(), radius);
}

double gRandomGridValue(double baseSeed, const QPoint& gridPoint)
{
    return nodeValue(baseSeed, gridPoint.x(), gridPoint.y());
}

double gRandomGridValue(double baseSeed, double gridSize, const QPointF& pos)
{
    if (!(gridSize > 0) || !std::isfinite(gridSize))
        return 0.5;
    const double gx = pos.x() / gridSize;
    const double gy = pos.y() / gridSize;
    if (!std::isfinite(gx) || !std::isfinite(gy))
        return 0.5;
    const double rx = std::floor(gx + 0.5);
    const double ry = std::floor(gy + 0.5);
    if (std::abs(gx - rx) < 0.0001 && std::abs(gy - ry) < 0.0001) {
        return nodeValue(baseSeed, rx, ry);
    }
    const double fx = std::floor(gx), cx = std::ceil(gx);
    const double fy = std::floor(gy), cy = std::ceil(gy);
    const double nodes[4][2] = {{cx, cy}, {fx, cy}, {cx, fy}, {fx, fy}};
    double sum = 0;
    double weights = 0;
    for (const auto& node : nodes) {
        const double d = std::hypot(pos.x() - node[0] * gridSize, pos.y() - node[1] * gridSize);
        const double w = d > gridSize ? 0 : 1 - d / gridSize;
        if (w <= 0)
            continue;
        sum += w * nodeValue(baseSeed, node[0], node[1]);
        weights += w;
    }
    // Rounding far from the origin can leave every node out of reach.
    if (!(weights > 0))
        return nodeValue(baseSeed, fx, fy);
    return sum / weights;
}

double gRandomGridValue(double minVal, double maxVal, double baseSeed, double gridSize,
                        const QPointF& pos)
{
    return minVal + gRandomGridValue(baseSeed, gridSize, pos) * (maxVal - minVal);
}
