#include "seededrandom.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int kStateSize = 624;
// The first two outputs read state words 0 to 2, 397 and 398; the second seeding round
// leaves words 0 to 398 final once it has passed word 398.
constexpr int kWordsRead = 399;
constexpr double kTwo32 = 4294967296.0;

// Eight generators set up side by side: each step is one instruction for all of them
// where the processor has eight-word vectors, two otherwise. The helpers are inlined into
// the function that runs the lanes, so it builds once for each instruction set.
using Lanes = quint32 __attribute__((vector_size(32)));
constexpr int kLanes = sizeof(Lanes) / sizeof(quint32);
#define KELO_INLINE inline __attribute__((always_inline))
// Lanes pass between the helpers by address only: a vector passed or returned by value
// would take a calling convention of its own in each clone, which compilers refuse
// (or warn about) for helpers built without the clone's instruction set.

template <typename Word> KELO_INLINE void mix(const Word& x, Word& out)
{
    out = x ^ (x >> 27);
}

// The state a one-value seed sequence gives a 32-bit Mersenne Twister, for a plain word
// or for Lanes. With words == kWordsRead only the words the first outputs read are final.
template <typename Word>
KELO_INLINE void seedState(const Word& seed, Word* st, int words = kStateSize)
{
    constexpr int n = kStateSize;
    constexpr int t = 11;
    constexpr int p = (n - t) / 2;
    constexpr int q = p + t;
    for (int i = 0; i < n; i++)
        st[i] = Word{} + 0x8b8b8b8bu;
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
        Word r1;
        mix(st[a] ^ st[b] ^ st[prev], r1);
        r1 *= 1664525u;
        Word r2 = r1;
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
    for (int k = n; k < n + words; k++) {
        Word r3;
        mix(st[a] + st[b] + st[prev], r3);
        r3 *= 1566083941u;
        const Word r4 = r3 - static_cast<quint32>(a);
        st[b] ^= r3;
        st[c] ^= r4;
        st[a] = r4;
        step();
    }
}

// An all-zero state (the top bit of word 0 aside) would stall the generator, which then
// sets that bit. Word 1 is final early, and almost never zero.
bool stalls(const quint32* st)
{
    bool zero = (st[0] & 0x80000000u) == 0;
    for (int i = 1; zero && i < kStateSize; i++)
        zero = st[i] == 0;
    return zero;
}

// Output i (0 or 1) of the first block; only the words it needs are twisted.
template <typename Word> KELO_INLINE void output(const Word* st, int i, Word& x)
{
    const Word y = (st[i] & 0x80000000u) | (st[i + 1] & 0x7fffffffu);
    x = st[i + 397] ^ (y >> 1) ^ ((Word{} - (y & 1u)) & 0x9908b0dfu);
    x ^= x >> 11;
    x ^= (x << 7) & 0x9d2c5680u;
    x ^= (x << 15) & 0xefc60000u;
    x ^= x >> 18;
}

double unitOf(quint32 w1, quint32 w2)
{
    const quint64 w = static_cast<quint64>(w1) | (static_cast<quint64>(w2) << 32);
    return static_cast<double>(w >> 11) * 0x1.0p-53;
}

double computeUnitRandom(quint32 seed)
{
    quint32 st[kStateSize];
    seedState(seed, st, kWordsRead);
    if (st[1] == 0) {
        seedState(seed, st);
        if (stalls(st))
            st[0] = 0x80000000u;
    }
    quint32 w1;
    quint32 w2;
    output(st, 0, w1);
    output(st, 1, w2);
    return unitOf(w1, w2);
}

// Up to kLanes seeds at once.
__attribute__((target_clones("avx2", "default"))) void computeUnitRandoms(const quint32* seeds,
                                                                          double* values, int count)
{
    Lanes seed{};
    for (int l = 0; l < count; l++)
        seed[l] = seeds[l];
    Lanes st[kStateSize];
    seedState(seed, st, kWordsRead);
    Lanes w1;
    Lanes w2;
    output(st, 0, w1);
    output(st, 1, w2);
    for (int l = 0; l < count; l++) {
        // A possible stall needs the whole state: set that seed up alone.
        values[l] = st[1][l] == 0 ? computeUnitRandom(seeds[l]) : unitOf(w1[l], w2[l]);
    }
}

// A whole number as 32 bits, modulo 2^32.
quint32 wrap(double whole)
{
    double m = std::fmod(whole, kTwo32);
    if (m < 0)
        m += kTwo32;
    return static_cast<quint32>(m);
}

// The unit value at seed + offset, blending neighbouring whole seeds; unit(s) gives the
// unit random number of a whole seed.
template <typename Unit> double blendedUnit(double seed, quint32 offset, const Unit& unit)
{
    if (!std::isfinite(seed))
        seed = 0;
    const double nearest = std::floor(seed + 0.5);
    if (std::abs(seed - nearest) < 0.0001)
        return unit(offset + wrap(nearest));
    const double f = std::floor(seed);
    const double r = seed - f;
    return unit(offset + wrap(f)) * (1 - r) + unit(offset + wrap(f + 1)) * r;
}

template <typename Unit> double nodeValue(double baseSeed, double nx, double ny, const Unit& unit)
{
    const quint32 k = wrap(nx) * 100u + wrap(ny) * 1000u;
    return blendedUnit(baseSeed, k, unit);
}

template <typename Unit>
double gridValue(double baseSeed, double gridSize, const QPointF& pos, const Unit& unit)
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
        return nodeValue(baseSeed, rx, ry, unit);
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
        sum += w * nodeValue(baseSeed, node[0], node[1], unit);
        weights += w;
    }
    // Rounding far from the origin can leave every node out of reach.
    if (!(weights > 0))
        return nodeValue(baseSeed, fx, fy, unit);
    return sum / weights;
}

// One seed at a time, remembering recent ones.
double memoUnit(quint32 seed)
{
    return gUnitRandom(seed);
}

// The unit numbers of many values' seeds: a first walk over the values notes the seeds,
// they are computed together, and a second walk reads them back.
class SeedTable
{
public:
    SeedTable() : mSlots(1024, kEmpty) {}

    // The unit source of the first walk.
    auto noter()
    {
        return [this](quint32 seed) {
            qint32& slot = mSlots[find(seed)];
            if (slot == kEmpty) {
                slot = static_cast<qint32>(mSeeds.size());
                mSeeds.push_back(seed);
                if (2 * mSeeds.size() > mSlots.size())
                    grow();
            }
            return 0.;
        };
    }
    void compute()
    {
        mValues.resize(mSeeds.size());
        gUnitRandoms(mSeeds.data(), mValues.data(), static_cast<int>(mSeeds.size()));
    }
    // The unit source of the second walk, for noted seeds only.
    auto reader() const
    {
        return [this](quint32 seed) { return mValues[static_cast<size_t>(mSlots[find(seed)])]; };
    }

private:
    static constexpr qint32 kEmpty = -1;

    // The slot holding seed, or the empty one where it would go.
    size_t find(quint32 seed) const
    {
        const size_t mask = mSlots.size() - 1;
        quint32 h = seed * 0x9e3779b1u;
        size_t i = (h ^ (h >> 16)) & mask;
        while (mSlots[i] != kEmpty && mSeeds[static_cast<size_t>(mSlots[i])] != seed)
            i = (i + 1) & mask;
        return i;
    }
    void grow()
    {
        mSlots.assign(2 * mSlots.size(), kEmpty);
        for (size_t j = 0; j < mSeeds.size(); j++)
            mSlots[find(mSeeds[j])] = static_cast<qint32>(j);
    }

    // Open addressing over a power-of-two table, at most half full.
    std::vector<qint32> mSlots;
    std::vector<quint32> mSeeds;
    std::vector<double> mValues;
};

// out[i] = valueOf(i, unit) for i < count, with the seeds computed together.
template <typename Out, typename ValueOf> void batched(Out* out, int count, const ValueOf& valueOf)
{
    SeedTable table;
    const auto noter = table.noter();
    for (int i = 0; i < count; i++)
        valueOf(i, noter);
    table.compute();
    const auto reader = table.reader();
    for (int i = 0; i < count; i++)
        out[i] = valueOf(i, reader);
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

void gUnitRandoms(const quint32* seeds, double* values, int count)
{
    for (int i = 0; i < count; i += kLanes)
        computeUnitRandoms(seeds + i, values + i, std::min(kLanes, count - i));
}

float randFloat01(double seed)
{
    return static_cast<float>(blendedUnit(seed, 0, memoUnit));
}

float randFloat(double seed)
{
    return randFloat01(seed) * 2.f - 1.f;
}

void gRandFloats(const double* seeds, float* values, int count)
{
    batched(values, count, [seeds](int i, const auto& unit) {
        return static_cast<float>(blendedUnit(seeds[i], 0, unit)) * 2.f - 1.f;
    });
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
    return nodeValue(baseSeed, gridPoint.x(), gridPoint.y(), memoUnit);
}

double gRandomGridValue(double baseSeed, double gridSize, const QPointF& pos)
{
    return gridValue(baseSeed, gridSize, pos, memoUnit);
}

double gRandomGridValue(double minVal, double maxVal, double baseSeed, double gridSize,
                        const QPointF& pos)
{
    return minVal + gRandomGridValue(baseSeed, gridSize, pos) * (maxVal - minVal);
}

void gRandomGridValues(double minVal, double maxVal, double baseSeed, double gridSize,
                       const QPointF* pos, double* values, int count)
{
    batched(values, count, [&](int i, const auto& unit) {
        return minVal + gridValue(baseSeed, gridSize, pos[i], unit) * (maxVal - minVal);
    });
}
