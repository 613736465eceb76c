#include "kpathmeasure.h"

#include "Segments/qcubicsegment2d.h"

#include <QVector>

#include <algorithm>
#include <cmath>

struct kPathMeasure::Contour
{
    QVector<qCubicSegment2D> segments;
    QVector<bool> lines;  // whether each segment is a straight line
    QVector<double> ends; // arc length at the end of each segment
    bool closed = false;
    double length() const { return ends.isEmpty() ? 0 : ends.last(); }
};

namespace {

QPointF toQ(const kPoint& p)
{
    return QPointF(p.x, p.y);
}

qCubicSegment2D lineSegment(const QPointF& a, const QPointF& b)
{
    return qCubicSegment2D(a, a + (b - a) / 3, a + (b - a) * 2 / 3, b);
}

// The segment index holding an arc length and the length within it.
int locate(const QVector<double>& ends, double d, double* local)
{
    const int i = std::min(int(std::lower_bound(ends.begin(), ends.end(), d) - ends.begin()),
                           ends.count() - 1);
    *local = d - (i > 0 ? ends.at(i - 1) : 0.0);
    return i;
}

} // namespace

kPathMeasure::kPathMeasure() = default;

kPathMeasure::kPathMeasure(const kPath& path, bool forceClosed)
{
    setPath(path, forceClosed);
}

kPathMeasure::~kPathMeasure()
{
    qDeleteAll(mContours);
}

void kPathMeasure::setPath(const kPath& path, bool forceClosed)
{
    qDeleteAll(mContours);
    mContours.clear();
    mCurrent = 0;
    Contour* current = nullptr;
    QPointF start;
    auto finish = [&](bool closed) {
        if (!current)
            return;
        if (closed && !current->segments.isEmpty()) {
            const QPointF last = current->segments.last().p3();
            if (last != start) {
                current->segments << lineSegment(last, start);
                current->lines << true;
            }
        }
        current->closed = closed;
        double total = 0;
        for (const auto& s : current->segments) {
            total += s.length();
            current->ends << total;
        }
        // Contours of no length have nothing to measure.
        if (total > 0)
            mContours << current;
        else
            delete current;
        current = nullptr;
    };
    kPath::Iter it(path);
    kPoint pts[4];
    for (auto v = it.next(pts); v != kPath::Verb::done; v = it.next(pts)) {
        switch (v) {
        case kPath::Verb::move:
            finish(forceClosed);
            current = new Contour;
            start = toQ(pts[0]);
            break;
        case kPath::Verb::line:
            current->segments << lineSegment(toQ(pts[0]), toQ(pts[1]));
            current->lines << true;
            break;
        case kPath::Verb::quad: {
            const QPointF p0 = toQ(pts[0]), q = toQ(pts[1]), p2 = toQ(pts[2]);
            current->segments << qCubicSegment2D(p0, p0 + (q - p0) * 2 / 3, p2 + (q - p2) * 2 / 3,
                                                 p2);
            current->lines << false;
            break;
        }
        case kPath::Verb::cubic:
            current->segments << qCubicSegment2D(toQ(pts[0]), toQ(pts[1]), toQ(pts[2]),
                                                 toQ(pts[3]));
            current->lines << false;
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
    if (mCurrent >= mContours.count())
        return false;
    mCurrent++;
    return mCurrent < mContours.count();
}

float kPathMeasure::getLength() const
{
    if (mCurrent >= mContours.count())
        return 0.f;
    return static_cast<float>(mContours.at(mCurrent)->length());
}

bool kPathMeasure::isClosed() const
{
    return mCurrent < mContours.count() && mContours.at(mCurrent)->closed;
}

bool kPathMeasure::getPosTan(float distance, kPoint* position, kPoint* tangent) const
{
    if (mCurrent >= mContours.count() || std::isnan(distance))
        return false;
    const Contour& c = *mContours.at(mCurrent);
    const double d = std::clamp(double(distance), 0.0, c.length());
    double local = 0;
    const qCubicSegment2D& seg = c.segments.at(locate(c.ends, d, &local));
    const double t = seg.tAtLength(std::clamp(local, 0.0, seg.length()));
    const auto pt = seg.posAndTanAtT(t);
    if (position)
        *position = kPoint::fromQPointF(pt.first);
    if (tangent) {
        kPoint tan = kPoint::fromQPointF(pt.second);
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
    if (!dst || mCurrent >= mContours.count())
        return false;
    const Contour& c = *mContours.at(mCurrent);
    const double length = c.length();
    double from = std::max(0.0, double(startD));
    double to = std::min(length, double(stopD));
    if (!(from <= to))
        return false;
    double localFrom = 0, localTo = 0;
    const int first = locate(c.ends, from, &localFrom);
    const int last = locate(c.ends, to, &localTo);
    for (int i = first; i <= last; i++) {
        const qCubicSegment2D& seg = c.segments.at(i);
        const double segLen = seg.length();
        const double a = i == first ? std::clamp(localFrom, 0.0, segLen) : 0.0;
        const double b = i == last ? std::clamp(localTo, 0.0, segLen) : segLen;
        const qCubicSegment2D part = seg.tFragment(seg.tAtLength(a), seg.tAtLength(b));
        if (i == first) {
            const kPoint p = kPoint::fromQPointF(part.p0());
            kPoint lastPt;
            if (startWithMoveTo)
                dst->moveTo(p);
            else if (!dst->lastPoint(&lastPt) || lastPt != p)
                dst->lineTo(p);
        }
        if (c.lines.at(i)) {
            dst->lineTo(kPoint::fromQPointF(part.p3()));
        } else {
            dst->cubicTo(kPoint::fromQPointF(part.c1()), kPoint::fromQPointF(part.c2()),
                         kPoint::fromQPointF(part.p3()));
        }
    }
    return true;
}
