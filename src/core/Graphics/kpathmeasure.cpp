#include "kpathmeasure.h"

#include "Segments/qcubicsegment2d.h"

#include <algorithm>
#include <cmath>

namespace {

QPointF toQ(const kPoint& p)
{
    return QPointF(p.x, p.y);
}

qCubicSegment2D lineSegment(const QPointF& a, const QPointF& b)
{
    return qCubicSegment2D(a, a + (b - a) / 3, a + (b - a) * 2 / 3, b);
}

// The speed |B'(t)| of a cubic, with the derivative's coefficients worked out once.
class Speed
{
public:
    explicit Speed(const qCubicSegment2D& s)
        : mA(3 * (s.p3() - 3 * s.c2() + 3 * s.c1() - s.p0())),
          mB(6 * (s.c2() - 2 * s.c1() + s.p0())), mC(3 * (s.c1() - s.p0()))
    {
    }

    double at(double t) const
    {
        const double x = (mA.x() * t + mB.x()) * t + mC.x();
        const double y = (mA.y() * t + mB.y()) * t + mC.y();
        return std::sqrt(x * x + y * y);
    }

    // Arc length between two parameters by five-point Gauss-Legendre quadrature.
    double length(double t0, double t1) const
    {
        static constexpr double kNodes[] = {0., -0.5384693101056831, 0.5384693101056831,
                                            -0.9061798459386640, 0.9061798459386640};
        static constexpr double kWeights[] = {0.5688888888888889, 0.4786286704993665,
                                              0.4786286704993665, 0.2369268850561891,
                                              0.2369268850561891};
        const double half = 0.5 * (t1 - t0);
        const double mid = 0.5 * (t0 + t1);
        double sum = 0;
        for (int i = 0; i < 5; i++)
            sum += kWeights[i] * at(mid + half * kNodes[i]);
        return sum * half;
    }

private:
    QPointF mA;
    QPointF mB;
    QPointF mC;
};

// A stretch of one segment between two parameters; end is the contour's arc length at t1.
struct Piece
{
    double end;
    double t0;
    double t1;
    int segment;
};

// A piece is halved until its length agrees with the sum of its halves within this
// fraction (plus as many units), at most kMaxDepth times: far below what a drawn or
// displaced point can show.
constexpr double kLengthTolerance = 1e-6;
constexpr int kMaxDepth = 10;
// Curves start as this many pieces, so that one quadrature cannot hide a loop by luck.
constexpr int kFirstPieces = 2;
// Room for the pieces most curves need; reserving more than is used costs no memory
// until written, while growing the table copies it.
constexpr int kReservedPieces = 8;
// A parameter is refined until its arc length is this close to the one asked for.
constexpr double kLocalTolerance = 1e-7;
constexpr int kMaxRefinements = 4;

// How many verbs follow each move, a bound on the segments of its contour (a close may
// add one): the contours are laid out once instead of growing.
std::vector<int> contourSizes(const kPath& path)
{
    std::vector<int> sizes;
    for (const kPath::Verb v : path.verbs()) {
        if (v == kPath::Verb::move)
            sizes.push_back(1);
        else if (!sizes.empty())
            sizes.back()++;
    }
    return sizes;
}

} // namespace

struct kPathMeasure::Contour
{
    std::vector<qCubicSegment2D> segments;
    std::vector<bool> lines; // whether each segment is a straight line
    std::vector<Piece> pieces;
    bool closed = false;

    double length() const { return pieces.empty() ? 0 : pieces.back().end; }

    void add(const qCubicSegment2D& seg, bool line)
    {
        segments.push_back(seg);
        lines.push_back(line);
    }

    void buildTable()
    {
        pieces.reserve(segments.size() * kReservedPieces);
        double total = 0;
        for (int i = 0; i < int(segments.size()); i++) {
            const Speed speed(segments[i]);
            // evenly spaced controls run at constant speed: one piece is exact
            const int first = lines[i] ? 1 : kFirstPieces;
            for (int k = 0; k < first; k++) {
                const double t0 = double(k) / first;
                const double t1 = double(k + 1) / first;
                addPieces(speed, i, t0, t1, speed.length(t0, t1), 0, total);
            }
        }
    }

    void addPieces(const Speed& speed, int segment, double t0, double t1, double len, int depth,
                   double& total)
    {
        const double mid = 0.5 * (t0 + t1);
        const double l0 = speed.length(t0, mid);
        const double l1 = speed.length(mid, t1);
        if (depth >= kMaxDepth || std::abs(l0 + l1 - len) <= kLengthTolerance * (1 + len)) {
            total += len;
            pieces.push_back({total, t0, t1, segment});
            return;
        }
        addPieces(speed, segment, t0, mid, l0, depth + 1, total);
        addPieces(speed, segment, mid, t1, l1, depth + 1, total);
    }

    // The segment and parameter at an arc length within [0, length()].
    std::pair<int, double> locate(double d) const
    {
        const auto it = std::lower_bound(pieces.begin(), pieces.end(), d,
                                         [](const Piece& p, double v) { return p.end < v; });
        const Piece& p = it == pieces.end() ? pieces.back() : *it;
        const double start = &p == &pieces.front() ? 0. : (&p - 1)->end;
        const double len = p.end - start;
        const double local = std::clamp(d - start, 0., len);
        if (len <= 0)
            return {p.segment, p.t1};
        double t = p.t0 + (p.t1 - p.t0) * (local / len);
        if (lines[p.segment])
            return {p.segment, t};
        // Newton steps on the piece's own quadrature, kept inside the piece
        const Speed speed(segments[p.segment]);
        for (int i = 0; i < kMaxRefinements; i++) {
            const double err = speed.length(p.t0, t) - local;
            if (std::abs(err) < kLocalTolerance)
                break;
            const double v = speed.at(t);
            if (!(v > 0))
                break;
            t = std::clamp(t - err / v, p.t0, p.t1);
        }
        return {p.segment, t};
    }
};

kPathMeasure::kPathMeasure() = default;

kPathMeasure::kPathMeasure(const kPath& path, bool forceClosed)
{
    setPath(path, forceClosed);
}

kPathMeasure::~kPathMeasure() = default;
kPathMeasure::kPathMeasure(kPathMeasure&&) noexcept = default;
kPathMeasure& kPathMeasure::operator=(kPathMeasure&&) noexcept = default;

void kPathMeasure::setPath(const kPath& path, bool forceClosed)
{
    mContours.clear();
    mCurrent = 0;
    std::unique_ptr<Contour> current;
    QPointF start;
    auto finish = [&](bool closed) {
        if (!current)
            return;
        if (closed && !current->segments.empty()) {
            const QPointF last = current->segments.back().p3();
            if (last != start)
                current->add(lineSegment(last, start), true);
        }
        current->closed = closed;
        current->buildTable();
        // Contours of no length have nothing to measure.
        if (current->length() > 0)
            mContours.push_back(std::move(current));
        current.reset();
    };
    kPath::Iter it(path);
    kPoint pts[4];
    const std::vector<int> sizes = contourSizes(path);
    int contour = 0;
    for (auto v = it.next(pts); v != kPath::Verb::done; v = it.next(pts)) {
        switch (v) {
        case kPath::Verb::move:
            finish(forceClosed);
            current = std::make_unique<Contour>();
            current->segments.reserve(sizes[contour++]);
            start = toQ(pts[0]);
            break;
        case kPath::Verb::line:
            current->add(lineSegment(toQ(pts[0]), toQ(pts[1])), true);
            break;
        case kPath::Verb::quad: {
            const QPointF p0 = toQ(pts[0]), q = toQ(pts[1]), p2 = toQ(pts[2]);
            current->add(qCubicSegment2D(p0, p0 + (q - p0) * 2 / 3, p2 + (q - p2) * 2 / 3, p2),
                         false);
            break;
        }
        case kPath::Verb::cubic:
            current->add(qCubicSegment2D(toQ(pts[0]), toQ(pts[1]), toQ(pts[2]), toQ(pts[3])),
                         false);
            break;
        case kPath::Verb::close:
            finish(true);
            break;
        default:
            break;
        }
    }
    finish(forceClosed);
}

bool kPathMeasure::nextContour()
{
    if (mCurrent >= int(mContours.size()))
        return false;
    mCurrent++;
    return mCurrent < int(mContours.size());
}

float kPathMeasure::getLength() const
{
    if (mCurrent >= int(mContours.size()))
        return 0.f;
    return static_cast<float>(mContours[mCurrent]->length());
}

bool kPathMeasure::isClosed() const
{
    return mCurrent < int(mContours.size()) && mContours[mCurrent]->closed;
}

bool kPathMeasure::getPosTan(float distance, kPoint* position, kPoint* tangent) const
{
    if (mCurrent >= int(mContours.size()) || std::isnan(distance))
        return false;
    const Contour& c = *mContours[mCurrent];
    const auto at = c.locate(std::clamp(double(distance), 0.0, c.length()));
    const qCubicSegment2D& seg = c.segments[at.first];
    const double t = at.second;
    if (position)
        *position = kPoint::fromQPointF(seg.posAtT(t));
    if (tangent) {
        kPoint tan = kPoint::fromQPointF(seg.tanAtT(t));
        // A control point on an end gives no direction there: look a little inside.
        if (!tan.setLength(1.f)) {
            tan = kPoint::fromQPointF(seg.tanAtT(std::clamp(t, 1e-3, 1 - 1e-3)));
            tan.setLength(1.f);
        }
        *tangent = tan;
    }
    return true;
}

bool kPathMeasure::getSegment(float startD, float stopD, kPath* dst, bool startWithMoveTo) const
{
    if (!dst || mCurrent >= int(mContours.size()))
        return false;
    const Contour& c = *mContours[mCurrent];
    const double from = std::max(0.0, double(startD));
    const double to = std::min(c.length(), double(stopD));
    if (!(from <= to))
        return false;
    const auto first = c.locate(from);
    const auto last = c.locate(to);
    for (int i = first.first; i <= last.first; i++) {
        const qCubicSegment2D& seg = c.segments[i];
        const double a = i == first.first ? first.second : 0.0;
        const double b = i == last.first ? last.second : 1.0;
        const qCubicSegment2D part = seg.tFragment(a, b);
        if (i == first.first) {
            const kPoint p = kPoint::fromQPointF(part.p0());
            kPoint lastPt;
            if (startWithMoveTo)
                dst->moveTo(p);
            else if (!dst->lastPoint(&lastPt) || lastPt != p)
                dst->lineTo(p);
        }
        if (c.lines[i]) {
            dst->lineTo(kPoint::fromQPointF(part.p3()));
        } else {
            dst->cubicTo(kPoint::fromQPointF(part.c1()), kPoint::fromQPointF(part.c2()),
                         kPoint::fromQPointF(part.p3()));
        }
    }
    return true;
}
