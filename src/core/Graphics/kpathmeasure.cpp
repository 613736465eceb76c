#include "kpathmeasure.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMaxDepth = 10;

double dist(double x0, double y0, double x1, double y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

bool isFlat(const double x[4], const double y[4], double tol)
{
    const double ax = (2 * x[0] + x[3]) / 3, ay = (2 * y[0] + y[3]) / 3;
    const double bx = (x[0] + 2 * x[3]) / 3, by = (y[0] + 2 * y[3]) / 3;
    return dist(x[1], y[1], ax, ay) <= tol && dist(x[2], y[2], bx, by) <= tol;
}

void halve(const double v[4], double a[4], double b[4])
{
    const double q0 = (v[0] + v[1]) * 0.5, q1 = (v[1] + v[2]) * 0.5, q2 = (v[2] + v[3]) * 0.5;
    const double r0 = (q0 + q1) * 0.5, r1 = (q1 + q2) * 0.5;
    const double s = (r0 + r1) * 0.5;
    a[0] = v[0], a[1] = q0, a[2] = r0, a[3] = s;
    b[0] = s, b[1] = r1, b[2] = q2, b[3] = v[3];
}

double cubicAt(const double v[4], double t)
{
    const double u = 1 - t;
    return u * u * u * v[0] + 3 * u * u * t * v[1] + 3 * u * t * t * v[2] + t * t * t * v[3];
}

double cubicDerivAt(const double v[4], double t)
{
    const double u = 1 - t;
    return 3 * (u * u * (v[1] - v[0]) + 2 * u * t * (v[2] - v[1]) + t * t * (v[3] - v[2]));
}
} // namespace

kPathMeasure::kPathMeasure(const kPath& path, bool forceClosed, float resScale)
{
    setPath(path, forceClosed, resScale);
}

void kPathMeasure::setPath(const kPath& path, bool forceClosed, float resScale)
{
    mContours.clear();
    mCurrent = 0;
    mTolerance = resScale > 0.f && std::isfinite(resScale) ? 0.5 / resScale : 0.5;

    std::vector<Segment> segs;
    kPoint start;
    kPoint last;
    bool closed = false;
    const auto finish = [&]() {
        if (forceClosed && last != start) {
            segs.push_back({{last.x, 0, 0, start.x}, {last.y, 0, 0, start.y}, true});
        }
        buildContour(segs, closed || forceClosed);
        segs.clear();
        closed = false;
    };

    kPath::Iter iter(path);
    kPoint p[4];
    for (;;) {
        const kPath::Verb verb = iter.next(p);
        if (verb == kPath::Verb::done)
            break;
        switch (verb) {
        case kPath::Verb::move:
            finish();
            start = last = p[0];
            break;
        case kPath::Verb::line:
            segs.push_back({{p[0].x, 0, 0, p[1].x}, {p[0].y, 0, 0, p[1].y}, true});
            last = p[1];
            break;
        case kPath::Verb::quad: {
            // A quadratic is the cubic with controls two thirds of the way to its control.
            const kPoint c1 = p[0] + (p[1] - p[0]) * (2.f / 3.f);
            const kPoint c2 = p[2] + (p[1] - p[2]) * (2.f / 3.f);
            segs.push_back({{p[0].x, c1.x, c2.x, p[2].x}, {p[0].y, c1.y, c2.y, p[2].y}, false});
            last = p[2];
            break;
        }
        case kPath::Verb::cubic:
            segs.push_back(
                {{p[0].x, p[1].x, p[2].x, p[3].x}, {p[0].y, p[1].y, p[2].y, p[3].y}, false});
            last = p[3];
            break;
        case kPath::Verb::close:
            closed = true;
            break;
        case kPath::Verb::done:
            break;
        }
    }
    finish();
}

void kPathMeasure::buildContour(std::vector<Segment>& segs, bool closed)
{
    if (segs.empty())
        return;
    Contour c;
    c.closed = closed;
    c.segments.swap(segs);
    c.pieces.reserve(c.segments.size() * 4);
    for (int i = 0; i < static_cast<int>(c.segments.size()); i++) {
        const Segment& s = c.segments[i];
        for (int j = 0; j < 4; j++) {
            if (j != 0 && j != 3 && s.line)
                continue;
            if (!std::isfinite(s.x[j]) || !std::isfinite(s.y[j]))
                return;
        }
        if (s.line) {
            const double d = dist(s.x[0], s.y[0], s.x[3], s.y[3]);
            if (d > 0) {
                c.length += d;
                c.pieces.push_back({c.length, 0, 1, i});
            }
        } else {
            flatten(c, i, s.x, s.y, 0, 1, 0);
        }
    }
    if (!(c.length > 0) || !std::isfinite(c.length))
        return;
    mContours.push_back(std::move(c));
}

void kPathMeasure::flatten(Contour& c, int seg, const double x[4], const double y[4], double t0,
                           double t1, int depth)
{
    if (depth < kMaxDepth && !isFlat(x, y, mTolerance)) {
        double ax[4], ay[4], bx[4], by[4];
        halve(x, ax, bx);
        halve(y, ay, by);
        const double tm = (t0 + t1) * 0.5;
        flatten(c, seg, ax, ay, t0, tm, depth + 1);
        flatten(c, seg, bx, by, tm, t1, depth + 1);
        return;
    }
    // The piece is nearly straight, so a few speed samples give its arc length.
    static const double gx[] = {-0.7745966692414834, 0, 0.7745966692414834};
    static const double gw[] = {0.5555555555555556, 0.8888888888888888, 0.5555555555555556};
    double d = 0;
    for (int i = 0; i < 3; i++) {
        const double t = 0.5 + 0.5 * gx[i];
        d += gw[i] * std::hypot(cubicDerivAt(x, t), cubicDerivAt(y, t));
    }
    d *= 0.5;
    if (!(d > 0))
        return;
    c.length += d;
    c.pieces.push_back({c.length, t0, t1, seg});
}

float kPathMeasure::getLength() const
{
    if (mCurrent >= contourCount())
        return 0.f;
    return static_cast<float>(mContours[mCurrent].length);
}

bool kPathMeasure::isClosed() const
{
    if (mCurrent >= contourCount())
        return false;
    return mContours[mCurrent].closed;
}

bool kPathMeasure::nextContour()
{
    if (mCurrent >= contourCount())
        return false;
    mCurrent++;
    return mCurrent < contourCount();
}

bool kPathMeasure::getPosTan(float distance, kPoint* pos, kPoint* tan) const
{
    if (mCurrent >= contourCount() || std::isnan(distance))
        return false;
    const Contour& c = mContours[mCurrent];
    const double d = std::clamp(static_cast<double>(distance), 0., c.length);
    const auto it = std::lower_bound(c.pieces.begin(), c.pieces.end(), d,
                                     [](const Piece& p, double v) { return p.distEnd < v; });
    const int idx =
        std::min(static_cast<int>(it - c.pieces.begin()), static_cast<int>(c.pieces.size()) - 1);
    const Piece& piece = c.pieces[idx];
    const double dStart = idx > 0 ? c.pieces[idx - 1].distEnd : 0;
    const double span = piece.distEnd - dStart;
    const double frac = span > 0 ? std::clamp((d - dStart) / span, 0., 1.) : 1.;
    const double t = piece.t0 + (piece.t1 - piece.t0) * frac;
    const Segment& s = c.segments[piece.segment];

    double px, py, tx, ty;
    if (s.line) {
        px = s.x[0] + (s.x[3] - s.x[0]) * t;
        py = s.y[0] + (s.y[3] - s.y[0]) * t;
        tx = s.x[3] - s.x[0];
        ty = s.y[3] - s.y[0];
    } else {
        px = cubicAt(s.x, t);
        py = cubicAt(s.y, t);
        tx = cubicDerivAt(s.x, t);
        ty = cubicDerivAt(s.y, t);
        // Controls on their node leave no derivative there: look further along.
        if (std::hypot(tx, ty) < 1e-12) {
            if (t < 0.5) {
                tx = s.x[2] - s.x[0], ty = s.y[2] - s.y[0];
            } else {
                tx = s.x[3] - s.x[1], ty = s.y[3] - s.y[1];
            }
            if (std::hypot(tx, ty) < 1e-12)
                tx = s.x[3] - s.x[0], ty = s.y[3] - s.y[0];
        }
    }
    if (pos)
        *pos = kPoint(static_cast<float>(px), static_cast<float>(py));
    if (tan) {
        const double l = std::hypot(tx, ty);
        *tan = l > 0 ? kPoint(static_cast<float>(tx / l), static_cast<float>(ty / l)) : kPoint();
    }
    return true;
}
