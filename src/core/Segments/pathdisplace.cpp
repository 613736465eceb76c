#include "pathdisplace.h"

#include "pointhelpers.h"
#include "qcubicsegment2d.h"
#include "seededrandom.h"
#include "simplemath.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {
bool isSmoothing(float smoothness)
{
    return smoothness >= 0.001f;
}

float finiteDeviation(float maxDev)
{
    return std::isfinite(maxDev) ? maxDev : 0.f;
}

bool validSegLen(float segLen)
{
    return segLen > 0.f && std::isfinite(segLen);
}

// Adds one verb moved by d; prev is the offset of the verb added before. A curve's first
// control moves with the previous end and the rest with its own end, so tangent
// directions stay. False once the walk is done.
bool addDisplaced(kPath* dst, kPath::Verb verb, const kPoint* p, const kPoint& d,
                  const kPoint& prev)
{
    switch (verb) {
    case kPath::Verb::move:
        dst->moveTo(p[0] + d);
        return true;
    case kPath::Verb::line:
        dst->lineTo(p[1] + d);
        return true;
    case kPath::Verb::quad:
        dst->quadTo(p[1] + (prev + d) * 0.5f, p[2] + d);
        return true;
    case kPath::Verb::cubic:
        dst->cubicTo(p[1] + prev, p[2] + d, p[3] + d);
        return true;
    case kPath::Verb::close:
        dst->close();
        return true;
    case kPath::Verb::done:
        break;
    }
    return false;
}

// The end point a verb moves to; a close moves to no new point.
bool endPoint(kPath::Verb verb, const kPoint* p, kPoint* end)
{
    switch (verb) {
    case kPath::Verb::move:
        *end = p[0];
        return true;
    case kPath::Verb::line:
        *end = p[1];
        return true;
    case kPath::Verb::quad:
        *end = p[2];
        return true;
    case kPath::Verb::cubic:
        *end = p[3];
        return true;
    case kPath::Verb::close:
    case kPath::Verb::done:
        break;
    }
    return false;
}

struct Sample
{
    kPoint pos;
    kPoint tan;
    bool ok;
};

Sample sampleAt(const kPathMeasure& meas, float dist)
{
    Sample s;
    s.ok = meas.getPosTan(dist, &s.pos, &s.tan);
    return s;
}

// The sample moved along the normal by u times the max deviation; the origin when the
// measure had no position.
kPoint displaced(const Sample& s, float u, float maxDev)
{
    if (!s.ok)
        return kPoint();
    kPoint normal(s.tan.y, -s.tan.x);
    normal.setLength(u * maxDev);
    return s.pos + normal;
}

// values(samples, steps, u, count) gives u[j], the random value in [-1, 1] of sample j,
// taken at step steps[j] and at its undisplaced position. The samples are placed first
// and valued together, which lets the values share the set-up of their generators.
template <typename Values>
void genOpened(float halfLength, float remLen, int n, int sampleCount, QVector<kPoint>& pts,
               QVector<kPoint>& ctrls, const kPathMeasure& meas, float segLen, float maxDev,
               float smoothness, const Values& values)
{
    const int last = sampleCount - 1;
    std::vector<Sample> samples(sampleCount);
    std::vector<int> steps(sampleCount);
    // Mirrored samples share step i, so the displacement is symmetric in its values.
    for (int i = 0; i <= n; i++) {
        const float off = static_cast<float>(i) * segLen;
        samples[n - i] = sampleAt(meas, halfLength - off);
        steps[n - i] = i;
        if (i > 0) {
            samples[n + i] = sampleAt(meas, halfLength + off);
            steps[n + i] = i;
        }
    }
    std::vector<float> u(sampleCount);
    values(samples.data(), steps.data(), u.data(), sampleCount);
    // A short end piece follows its neighbour's displacement.
    u[0] = remLen * u[0] + (1.f - remLen) * u[1];
    u[last] = remLen * u[last] + (1.f - remLen) * u[last - 1];
    for (int k = 0; k < sampleCount; k++)
        pts[k] = displaced(samples[k], u[k], maxDev);
    if (!isSmoothing(smoothness))
        return;
    for (int k = 1; k < last; k++) {
        gGetSmoothAbsCtrlsForPtBetween(pts[k - 1], pts[k], pts[k + 1], ctrls[2 * k],
                                       ctrls[2 * k + 1], smoothness);
    }
}

template <typename Values>
void genClosed(int n, QVector<kPoint>& pts, QVector<kPoint>& ctrls, const kPathMeasure& meas,
               float segLen, float maxDev, float smoothness, const Values& values)
{
    const int placed = n - 1;
    std::vector<Sample> samples(placed);
    std::vector<int> steps(placed);
    float dist = 0.f;
    for (int i = 0; i < placed; i++) {
        dist += segLen;
        samples[i] = sampleAt(meas, dist);
        steps[i] = i;
    }
    std::vector<float> u(placed);
    values(samples.data(), steps.data(), u.data(), placed);
    const bool smooth = isSmoothing(smoothness);
    for (int i = 0; i < placed; i++) {
        pts[i] = displaced(samples[i], u[i], maxDev);
        if (smooth && i >= 2) {
            gGetSmoothAbsCtrlsForPtBetween(pts[i - 2], pts[i - 1], pts[i], ctrls[2 * i - 2],
                                           ctrls[2 * i - 1], smoothness);
        }
    }
    const int last = n - 1;
    pts[last] = pts[0];
    if (!smooth)
        return;
    // The last placed sample gets its controls too, now that the closing sample is known:
    // the long-gap blend starts from them.
    const int m = n - 2;
    gGetSmoothAbsCtrlsForPtBetween(pts[m > 0 ? m - 1 : last], pts[m], pts[last], ctrls[2 * m],
                                   ctrls[2 * m + 1], smoothness);
}

// How many steps of segLen cover the length, at most maxSteps (segLen then grows to
// fit them); 0 when none does.
int stepsOver(const float length, float& segLen, const int maxSteps)
{
    float steps = std::ceil(length / segLen);
    if (!(steps > 0.f))
        return 0;
    if (steps > maxSteps) {
        steps = maxSteps;
        segLen = length / steps;
    }
    return static_cast<int>(steps);
}

// The samples as lines, or as curves through their controls when smoothing.
void addSamples(kPath* dst, const QVector<kPoint>& pts, const QVector<kPoint>& ctrls,
                const int count, const bool smooth)
{
    dst->moveTo(pts[0]);
    for (int k = 1; k < count; k++) {
        if (smooth)
            dst->cubicTo(ctrls[2 * k - 1], ctrls[2 * k], pts[k]);
        else
            dst->lineTo(pts[k]);
    }
}

// The last placed sample sits (1 + remLen) segments before the closing one. It is pulled
// onto the curve that would join its neighbours without it, in proportion to how short
// the last piece is, and the controls around it follow.
void fitLongLastGap(int n, float remLen, QVector<kPoint>& pts, QVector<kPoint>& ctrls,
                    float smoothness)
{
    const bool smooth = isSmoothing(smoothness);
    const int m = n - 2;
    const int last = n - 1;
    int l = n - 3;
    int e = n - 4;
    if (n <= 3)
        e = 2 * n - 4;
    if (n == 2)
        l = 1;

    kPoint a0, a2, b0, b2;
    if (smooth) {
        gGetSmoothAbsCtrlsForPtBetween(pts[e], pts[l], pts[last], a0, a2, smoothness);
        gGetSmoothAbsCtrlsForPtBetween(pts[l], pts[last], pts[1], b0, b2, smoothness);
    } else {
        a2 = pts[l];
        b0 = pts[last];
    }
    const qCubicSegment2D gap(pts[l].toQPointF(), a2.toQPointF(), b0.toQPointF(),
                              pts[last].toQPointF());
    const auto halves = gap.dividedAtT(0.5 + 0.5 * (1. - remLen));
    const qCubicSegment2D& h1 = halves.first;
    const qCubicSegment2D& h2 = halves.second;
    const kPoint split = kPoint::fromQPointF(h1.p3());
    pts[m] = split * (1.f - remLen) + pts[m] * remLen;
    if (!smooth)
        return;

    const float q = 1.f - smoothness;
    const auto blend = [&](kPoint& ctrl, const kPoint& node, const kPoint& alt) {
        ctrl = node * q + (ctrl * remLen + alt * (1.f - remLen)) * smoothness;
    };
    blend(ctrls[2 * l], pts[l], a0);
    blend(ctrls[2 * l + 1], pts[l], kPoint::fromQPointF(h1.c1()));
    blend(ctrls[2 * m], pts[m], kPoint::fromQPointF(h1.c2()));
    blend(ctrls[2 * m + 1], pts[m], kPoint::fromQPointF(h2.c1()));
    blend(ctrls[2 * last], pts[last], kPoint::fromQPointF(h2.c2()));
    blend(ctrls[1], pts[last], b2);
}

// The values of the atomic filters: seed 100 i + baseSeed at step i.
auto atomicValues(double baseSeed)
{
    return [baseSeed](const Sample*, const int* steps, float* u, int count) {
        std::vector<double> seeds(count);
        for (int j = 0; j < count; j++)
            seeds[j] = static_cast<double>(100 * steps[j]) + baseSeed;
        gRandFloats(seeds.data(), u, count);
    };
}

// The values of the spatial filters: the random grid at the undisplaced position.
auto spatialValues(double baseSeed, double gridSize)
{
    return [baseSeed, gridSize](const Sample* samples, const int*, float* u, int count) {
        std::vector<QPointF> pos(count);
        for (int j = 0; j < count; j++)
            pos[j] = samples[j].pos.toQPointF();
        std::vector<double> values(count);
        gRandomGridValues(-1, 1, baseSeed, gridSize, pos.data(), values.data(), count);
        for (int j = 0; j < count; j++)
            u[j] = static_cast<float>(values[j]);
    };
}

} // namespace

namespace {
// Copies src into dst with every verb moved by offsetOf(verb, points, next verb, maxDev);
// a deviation of zero, or one that is not finite, copies src unchanged.
using VerbOffset = std::function<kPoint(kPath::Verb, const kPoint*, kPath::Verb, float)>;

void displaceVerbs(kPath* dst, const kPath& src, float maxDev, const VerbOffset& offsetOf)
{
    if (dst == &src) {
        const kPath copy(src);
        displaceVerbs(dst, copy, maxDev, offsetOf);
        return;
    }
    dst->reset();
    dst->setFillType(src.fillType());
    maxDev = finiteDeviation(maxDev);
    if (isZero4Dec(maxDev)) {
        *dst = src;
        return;
    }
    kPath::Iter iter(src);
    kPoint p[4];
    kPoint prev;
    for (;;) {
        const kPath::Verb verb = iter.next(p);
        const kPoint d = offsetOf(verb, p, iter.peek(), maxDev);
        if (!addDisplaced(dst, verb, p, d, prev))
            break;
        prev = d;
    }
}
} // namespace

void gAtomicDisplaceFilterPath(double baseSeed, kPath* dst, const kPath& src, float maxDev)
{
    // Offset of the contour's first point: its end returns there so closed stays closed.
    kPoint start;
    double contour = 0;
    int i = 0;
    displaceVerbs(
        dst, src, maxDev,
        [&](const kPath::Verb verb, const kPoint*, const kPath::Verb next, const float dev) {
            kPoint d;
            if (verb == kPath::Verb::move) {
                contour += 1000;
                if (next == kPath::Verb::close) {
                    i = 0;
                    d = start;
                } else {
                    d = randPt((0 + baseSeed) + contour, dev);
                    start = d;
                    i = 1;
                }
            } else if (next == kPath::Verb::close) {
                d = start;
            } else {
                // A close or the end moves no point: skip drawing its value.
                if (verb != kPath::Verb::close && verb != kPath::Verb::done)
                    d = randPt((i + baseSeed) + contour, dev);
                i++;
            }
            return d;
        });
}

void gSpatialDisplaceFilterPath(double baseSeed, double gridSize, kPath* dst, const kPath& src,
                                float maxDev)
{
    displaceVerbs(
        dst, src, maxDev,
        [baseSeed, gridSize](const kPath::Verb verb, const kPoint* p, kPath::Verb,
                             const float dev) {
            kPoint d;
            kPoint end;
            if (endPoint(verb, p, &end)) {
                const QPointF e = end.toQPointF();
                d.x = static_cast<float>(gRandomGridValue(-1, 1, baseSeed, gridSize, e)) * dev;
                d.y =
                    static_cast<float>(gRandomGridValue(-1, 1, baseSeed + 100, gridSize, e)) * dev;
            }
            return d;
        });
}

void genAtomicOpenedDisplData(double baseSeed, float halfLength, float remLen, int n,
                              int sampleCount, QVector<kPoint>& pts, QVector<kPoint>& ctrls,
                              const kPathMeasure& meas, float segLen, float maxDev,
                              float smoothness)
{
    genOpened(halfLength, remLen, n, sampleCount, pts, ctrls, meas, segLen, maxDev, smoothness,
              atomicValues(baseSeed));
}

void genSpatialOpenedDisplData(double baseSeed, double gridSize, float halfLength, float remLen,
                               int n, int sampleCount, QVector<kPoint>& pts, QVector<kPoint>& ctrls,
                               const kPathMeasure& meas, float segLen, float maxDev,
                               float smoothness)
{
    genOpened(halfLength, remLen, n, sampleCount, pts, ctrls, meas, segLen, maxDev, smoothness,
              spatialValues(baseSeed, gridSize));
}

void genAtomicClosedDisplData(double baseSeed, int n, QVector<kPoint>& pts, QVector<kPoint>& ctrls,
                              const kPathMeasure& meas, float segLen, float maxDev,
                              float smoothness)
{
    genClosed(n, pts, ctrls, meas, segLen, maxDev, smoothness, atomicValues(baseSeed));
}

void genSpatialClosedDisplData(double baseSeed, double gridSize, int n, QVector<kPoint>& pts,
                               QVector<kPoint>& ctrls, const kPathMeasure& meas, float segLen,
                               float maxDev, float smoothness)
{
    genClosed(n, pts, ctrls, meas, segLen, maxDev, smoothness, spatialValues(baseSeed, gridSize));
}

void displaceOpenedPath(double baseSeed, const kPathMeasure& meas, kPath* dst, float segLen,
                        float maxDev, float smoothness, const OpenDisplGen& gen)
{
    if (!validSegLen(segLen))
        return;
    const float halfLength = meas.getLength() * 0.5f;
    const int n = stepsOver(halfLength, segLen, (kMaxDisplaceSamples - 1) / 2);
    if (n == 0)
        return;
    const int count = 2 * n + 1;
    const float remLen = (halfLength - static_cast<float>(n - 1) * segLen) / segLen;
    const bool smooth = isSmoothing(smoothness);
    QVector<kPoint> pts(count);
    QVector<kPoint> ctrls(smooth ? 2 * count : 1);
    gen(baseSeed, halfLength, remLen, n, count, pts, ctrls, meas, segLen, maxDev, smoothness);
    if (smooth) {
        gGetSmoothAbsCtrlsForPtBetween(pts[0], pts[0], pts[1], ctrls[0], ctrls[1], smoothness);
        gGetSmoothAbsCtrlsForPtBetween(pts[count - 2], pts[count - 1], pts[count - 1],
                                       ctrls[2 * count - 2], ctrls[2 * count - 1], smoothness);
    }
    addSamples(dst, pts, ctrls, count, smooth);
}

void displaceClosedPath(double baseSeed, const kPathMeasure& meas, kPath* dst, float segLen,
                        float maxDev, float smoothness, const ClosedDisplGen& gen)
{
    if (!validSegLen(segLen))
        return;
    const float length = meas.getLength();
    const int n = stepsOver(length, segLen, kMaxDisplaceSamples);
    // A loop of one segment or less has nothing to resample.
    if (n < 2)
        return;
    const float remLen = (length - static_cast<float>(n - 1) * segLen) / segLen;
    const bool smooth = isSmoothing(smoothness);
    QVector<kPoint> pts(n);
    QVector<kPoint> ctrls(smooth ? 2 * n : 1);
    gen(baseSeed, n, pts, ctrls, meas, segLen, maxDev, smoothness);
    if (smooth) {
        gGetSmoothAbsCtrlsForPtBetween(pts[n - 2], pts[n - 1], pts[1], ctrls[2 * n - 2], ctrls[1],
                                       smoothness);
    }
    fitLongLastGap(n, remLen, pts, ctrls, smoothness);
    addSamples(dst, pts, ctrls, n, smooth);
    dst->close();
}

namespace {
// Resamples every contour of src into dst; contour i gets the seed seedOf(i).
void displaceResampled(kPath* dst, const kPath& src, float maxDev, float segLen, float smoothness,
                       const std::function<double(int)>& seedOf, const OpenDisplGen& openGen,
                       const ClosedDisplGen& closedGen)
{
    dst->reset();
    dst->setFillType(src.fillType());
    if (!validSegLen(segLen))
        return;
    maxDev = finiteDeviation(maxDev);
    kPathMeasure walk(src, false);
    // Without a contour the measure reports an open one of length 0, which is dropped.
    int contour = 0;
    do {
        const double seed = seedOf(contour++);
        if (walk.isClosed()) {
            displaceClosedPath(seed, walk, dst, segLen, maxDev, smoothness, closedGen);
        } else {
            displaceOpenedPath(seed, walk, dst, segLen, maxDev, smoothness, openGen);
        }
    } while (walk.nextContour());
}
} // namespace

void gAtomicDisplaceFilterPath(double baseSeed, kPath* dst, const kPath& src, float maxDev,
                               float segLen, float smoothness)
{
    if (dst == &src) {
        const kPath copy(src);
        gAtomicDisplaceFilterPath(baseSeed, dst, copy, maxDev, segLen, smoothness);
        return;
    }
    displaceResampled(
        dst, src, maxDev, segLen, smoothness,
        [baseSeed](int contour) { return 1000. * contour + baseSeed; }, genAtomicOpenedDisplData,
        genAtomicClosedDisplData);
}

void gSpatialDisplaceFilterPath(double baseSeed, double gridSize, kPath* dst, const kPath& src,
                                float maxDev, float segLen, float smoothness)
{
    if (dst == &src) {
        const kPath copy(src);
        gSpatialDisplaceFilterPath(baseSeed, gridSize, dst, copy, maxDev, segLen, smoothness);
        return;
    }
    const OpenDisplGen openGen = [gridSize](double seed, float h, float rem, int n, int count,
                                            QVector<kPoint>& pts, QVector<kPoint>& ctrls,
                                            const kPathMeasure& meas, float segLen, float maxDev,
                                            float smoothness) {
        genSpatialOpenedDisplData(seed, gridSize, h, rem, n, count, pts, ctrls, meas, segLen,
                                  maxDev, smoothness);
    };
    const ClosedDisplGen closedGen = [gridSize](double seed, int n, QVector<kPoint>& pts,
                                                QVector<kPoint>& ctrls, const kPathMeasure& meas,
                                                float segLen, float maxDev, float smoothness) {
        genSpatialClosedDisplData(seed, gridSize, n, pts, ctrls, meas, segLen, maxDev, smoothness);
    };
    displaceResampled(
        dst, src, maxDev, segLen, smoothness, [baseSeed](int) { return baseSeed; }, openGen,
        closedGen);
}
