/*
 * Stores a path as a list of verbs and a list of the points they consume in order, and builds,
 * maps, bounds, hit-tests and converts it. The builders keep one rule: a contour begins with a
 * move, which injectMoveIfNeeded supplies when the caller left it out. Readers rely on that rule,
 * taking a segment's start from the point before it. Some readers step a point index by verb
 * themselves; others use Iter, which also reports the line that a close implies. mLastMove and
 * mOpenContour are building state that decides where the next segment starts.
 */
#include "kpath.h"

#include "Segments/qcubicsegment2d.h"

#include <QPainterPath>

#include <2geom/bezier-curve.h>
#include <2geom/path-sink.h>
#include <2geom/pathvector.h>
#include <2geom/sbasis-to-bezier.h>

#include <algorithm>
#include <cmath>

void kPath::setFillType(int code)
{
    mFillType = code >= 0 && code <= 3 ? static_cast<FillType>(code) : FillType::winding;
}

bool kPath::isInverseFillType() const
{
    return mFillType == FillType::inverseWinding || mFillType == FillType::inverseEvenOdd;
}

void kPath::toggleInverseFillType()
{
    // Relies on each inverse code being its plain code plus 2: the flip turns 0 into 2 and 1 into
    // 3, and back again.
    mFillType = static_cast<FillType>(static_cast<int>(mFillType) ^ 2);
}

bool kPath::lastPoint(kPoint* pt) const
{
    // On an empty path pt is left untouched; a null pt only asks whether there is a point.
    if (mPoints.isEmpty())
        return false;
    if (pt)
        *pt = mPoints.last();
    return true;
}

void kPath::reset()
{
    // clearing shared storage would copy it first
    if (mVerbs.isDetached())
        mVerbs.clear();
    else
        mVerbs = QVector<Verb>();
    if (mPoints.isDetached())
        mPoints.clear();
    else
        mPoints = QVector<kPoint>();
    // Without this a segment added next would look up the start of a contour that is gone.
    mLastMove = -1;
    mOpenContour = false;
}

void kPath::swap(kPath& other) noexcept
{
    mVerbs.swap(other.mVerbs);
    mPoints.swap(other.mPoints);
    std::swap(mFillType, other.mFillType);
    std::swap(mLastMove, other.mLastMove);
    std::swap(mOpenContour, other.mOpenContour);
}

kPath& kPath::moveTo(const kPoint& p)
{
    // Taken before the append, so it is the index of the new point. Moves in a row are not merged;
    // each adds its own verb and point.
    mLastMove = mPoints.count();
    mVerbs.append(Verb::move);
    mPoints.append(p);
    mOpenContour = true;
    return *this;
}

// A segment after a close, or on an empty path, continues from the last contour's start.
void kPath::injectMoveIfNeeded()
{
    if (mOpenContour)
        return;
    // The start is repeated as a real move with its own point, so readers need no special case for
    // a segment that follows a close.
    moveTo(mLastMove >= 0 ? mPoints.at(mLastMove) : kPoint());
}

kPath& kPath::lineTo(const kPoint& p)
{
    injectMoveIfNeeded();
    mVerbs.append(Verb::line);
    mPoints.append(p);
    return *this;
}

kPath& kPath::quadTo(const kPoint& c, const kPoint& p)
{
    injectMoveIfNeeded();
    mVerbs.append(Verb::quad);
    mPoints.append(c);
    mPoints.append(p);
    return *this;
}

kPath& kPath::cubicTo(const kPoint& c1, const kPoint& c2, const kPoint& p)
{
    // copies first: the arguments may lie in this path's own points
    const kPoint points[] = {c1, c2, p};
    injectMoveIfNeeded();
    mVerbs.append(Verb::cubic);
    // one capacity check for the three: long paths are built of little else
    const int count = mPoints.count();
    // The count was read after injectMoveIfNeeded, which may itself have added a point, so the
    // three new ones land behind it.
    mPoints.resize(count + 3);
    std::copy(points, points + 3, mPoints.data() + count);
    return *this;
}

namespace {
// A rational quadratic whose end points have weight 1; only the weight of the control point p1 is
// stored.
struct Conic
{
    kPoint p0, p1, p2;
    float w;
};

// Halves a rational quadratic at t = 0.5 (projective de Casteljau).
void splitConic(const Conic& c, Conic& a, Conic& b)
{
    const float w = c.w;
    const kPoint p1w = c.p1 * w;
    const float s = 1.f / (1.f + w);
    const kPoint mid = (c.p0 + p1w * 2.f + c.p2) * (0.5f * s);
    // Both halves are rescaled so that their ends have weight 1 again, which gives the two the
    // same control weight. A weight of 0.5 becomes sqrt(0.75), about 0.866.
    const float nw = std::sqrt((1.f + w) * 0.5f);
    a = {c.p0, (c.p0 + p1w) * s, mid, nw};
    b = {mid, (p1w + c.p2) * s, c.p2, nw};
}
} // namespace

kPath& kPath::conicTo(const kPoint& c, const kPoint& p, float weight)
{
    kPoint start;
    injectMoveIfNeeded();
    // Read after the move is injected, so that a conic following a close starts at the repeated
    // contour start and not at the last point before the close.
    lastPoint(&start);
    // Zero, negative, infinite and NaN weights give a straight line to the end point. The negated
    // comparison is what catches NaN.
    if (!(weight > 0.f) || !std::isfinite(weight))
        return lineTo(p);
    // With weight 1 the curve is an ordinary quadratic, stored exactly.
    if (weight == 1.f)
        return quadTo(c, p);
    // Split until each piece spans at most a quarter turn, where one cubic
    // stays within a few thousandths of the exact curve.
    QVector<Conic> todo{{start, c, p, weight}};
    // A quarter circle's weight, about 0.7071, just passes the 0.707 limit and stays one piece.
    // Weight 0.5 is split once into halves of 0.866, and the loop ends with two cubics.
    for (int depth = 0; depth < 5; depth++) {
        bool wide = false;
        for (const auto& k : todo)
            wide |= k.w < 0.707f;
        if (!wide)
            break;
        QVector<Conic> next;
        for (const auto& k : todo) {
            Conic a, b;
            splitConic(k, a, b);
            next << a << b;
        }
        todo = next;
    }
    for (const auto& k : todo) {
        // How far each control point moves from its end towards p1. A quarter circle gives 4 *
        // 0.7071 / (3 * 1.7071), about 0.5523, the usual factor for circles; a weight near 1
        // approaches 2/3, the exact factor for a quadratic.
        const float f = 4.f * k.w / (3.f * (1.f + k.w));
        cubicTo(k.p0 + (k.p1 - k.p0) * f, k.p2 + (k.p1 - k.p2) * f, k.p2);
    }
    return *this;
}

kPath& kPath::close()
{
    // A second close in a row, or one on an empty path, adds nothing.
    if (mOpenContour && !mVerbs.isEmpty() && mVerbs.last() != Verb::close) {
        mVerbs.append(Verb::close);
    }
    // mLastMove is left as it is, since a segment added after the close restarts from that point.
    mOpenContour = false;
    return *this;
}

kPath& kPath::addRect(const kRect& r, Direction dir)
{
    // Both directions start at the left top corner and draw three sides; the fourth is the line
    // implied by the close. Clockwise is meant with y growing downwards.
    moveTo(r.left, r.top);
    if (dir == Direction::clockwise) {
        lineTo(r.right, r.top);
        lineTo(r.right, r.bottom);
        lineTo(r.left, r.bottom);
    } else {
        lineTo(r.left, r.bottom);
        lineTo(r.right, r.bottom);
        lineTo(r.right, r.top);
    }
    return close();
}

kPath& kPath::addOval(const kRect& r, Direction dir)
{
    // With radii of half the size the corner arcs meet, and addRoundRect leaves out an edge whose
    // two ends are equal. An oval without width or height comes out as a rect there.
    return addRoundRect(r, r.width() * 0.5f, r.height() * 0.5f, dir);
}

kPath& kPath::addCircle(float cx, float cy, float radius, Direction dir)
{
    return addOval(kRect(cx - radius, cy - radius, cx + radius, cy + radius), dir);
}

kPath& kPath::addRoundRect(const kRect& r, float rx, float ry, Direction dir)
{
    // Negative radii become 0 and large ones are cut to half the side: on a rect 10 wide, rx 8
    // becomes 5. Otherwise neighbouring arcs would overlap.
    rx = std::min(std::max(rx, 0.f), r.width() * 0.5f);
    ry = std::min(std::max(ry, 0.f), r.height() * 0.5f);
    if (rx <= 0.f || ry <= 0.f)
        return addRect(r, dir);
    // Just above the limit at which conicTo splits, so each corner is stored as a single cubic.
    const float w = std::sqrt(0.5f);
    // Corners clockwise from the top right, with where each corner's arc starts and ends.
    const kPoint corners[4] = {
        {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    const kPoint ends[4] = {{r.right, r.top + ry},
                            {r.right - rx, r.bottom},
                            {r.left, r.bottom - ry},
                            {r.left + rx, r.top}};
    // The straight edge after corner i runs from ends[i] to starts[i + 1], and the last one from
    // ends[3] back to starts[0].
    const kPoint starts[4] = {{r.right - rx, r.top},
                              {r.right, r.bottom - ry},
                              {r.left + rx, r.bottom},
                              {r.left, r.top + ry}};
    moveTo(starts[0]);
    if (dir == Direction::clockwise) {
        for (int i = 0; i < 4; i++) {
            conicTo(corners[i], ends[i], w);
            // The edge after the last corner is left to the close.
            if (i < 3 && starts[i + 1] != ends[i])
                lineTo(starts[i + 1]);
        }
    } else {
        // The same outline backwards: each arc runs from its end to its start, with the straight
        // edge drawn before it. The last arc arrives at starts[0], where the contour began, so the
        // close has no line left to imply.
        for (int i = 3; i >= 0; i--) {
            kPoint cur;
            lastPoint(&cur);
            if (cur != ends[i])
                lineTo(ends[i]);
            conicTo(corners[i], starts[i], w);
        }
    }
    return close();
}

kPath& kPath::addPolygon(const QVector<kPoint>& pts, bool closed)
{
    if (pts.isEmpty())
        return *this;
    moveTo(pts.first());
    for (int i = 1; i < pts.count(); i++)
        lineTo(pts.at(i));
    // When not closed, the contour stays open and segments added later continue from the last
    // polygon point.
    if (closed)
        close();
    return *this;
}

kPath& kPath::addPath(const kPath& src, const QTransform& matrix)
{
    // Taken before anything is appended: the indexes in src shift by this much. With 4 points
    // here, a move at index 0 in src ends up at index 4.
    const int pointBase = mPoints.count();
    const int srcLastMove = src.mLastMove;
    // The verbs of a non-empty src begin with a move, so its first contour does not join the one
    // being built here.
    mVerbs += src.mVerbs;
    if (matrix.isIdentity()) {
        mPoints += src.mPoints;
    } else {
        mPoints.reserve(mPoints.count() + src.mPoints.count());
        for (const auto& p : src.mPoints) {
            qreal x, y;
            // Mapping the control points is enough for affine matrices: the curve through the
            // mapped points is the mapped curve.
            matrix.map(p.x, p.y, &x, &y);
            mPoints.append(kPoint(x, y));
        }
    }
    // The building state is taken over from src, so later segments continue its last contour. An
    // empty src leaves this path's own contour as it was.
    if (!src.mVerbs.isEmpty()) {
        mLastMove = srcLastMove >= 0 ? pointBase + srcLastMove : mLastMove;
        mOpenContour = src.mOpenContour;
    }
    return *this;
}

kPath& kPath::addPath(const kPath& src, float dx, float dy)
{
    return addPath(src, QTransform::fromTranslate(dx, dy));
}

void kPath::transform(const QTransform& matrix)
{
    // Returning early also keeps shared points shared, because the loop below detaches them even
    // if no value changes.
    if (matrix.isIdentity())
        return;
    for (auto& p : mPoints) {
        qreal x, y;
        matrix.map(p.x, p.y, &x, &y);
        p = kPoint(x, y);
    }
}

void kPath::offset(float dx, float dy)
{
    for (auto& p : mPoints)
        p += kPoint(dx, dy);
}

kPath kPath::transformed(const QTransform& matrix) const
{
    // The copy shares its data at first; transform then writes only the points, so the verbs
    // remain shared with this path.
    kPath result(*this);
    result.transform(matrix);
    return result;
}

kRect kPath::bounds() const
{
    if (mPoints.isEmpty())
        return kRect();
    // Starting from a point of the path, not from an empty rect, keeps the origin out of the
    // result. A Bezier curve stays within the hull of its control points, so the box encloses the
    // curves too, often with room to spare.
    kRect r(mPoints.first().x, mPoints.first().y, mPoints.first().x, mPoints.first().y);
    for (const auto& p : mPoints) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

namespace {
void includePoint(kRect& r, bool& any, const kPoint& p)
{
    // The first point replaces whatever r held, so r needs no meaningful start value while any is
    // false.
    if (!any) {
        r = kRect(p.x, p.y, p.x, p.y);
        any = true;
        return;
    }
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
}

qCubicSegment2D cubicOf(const kPoint* p)
{
    return qCubicSegment2D(p[0].toQPointF(), p[1].toQPointF(), p[2].toQPointF(), p[3].toQPointF());
}

kPoint evalQuad(const kPoint* p, double t)
{
    const double mt = 1 - t;
    const double a = mt * mt, b = 2 * mt * t, c = t * t;
    return kPoint(a * p[0].x + b * p[1].x + c * p[2].x, a * p[0].y + b * p[1].y + c * p[2].y);
}

// Parameters in (0, 1) where one coordinate of a cubic has zero derivative.
int cubicExtrema(double a, double b, double c, double d, double t[2])
{
    // Derivative / 3: (b - a)(1-t)^2 + 2(c - b)(1-t)t + (d - c)t^2
    const double A = -a + 3 * b - 3 * c + d;
    // A, B and C are the derivative divided by 3, rewritten as A*t^2 + B*t + C. Dividing by 3 does
    // not move its zeros.
    const double B = 2 * (a - 2 * b + c);
    const double C = b - a;
    int n = 0;
    auto add = [&](double r) {
        // The ends are left out because the caller's box already holds them.
        if (r > 0 && r < 1)
            t[n++] = r;
    };
    // Without a square term the derivative is linear. Values 0, 1, 1, 0 give A = 0, B = -2, C = 1
    // and the extremum at t = 0.5. If B vanishes too, the coordinate has no turning point.
    if (std::abs(A) < 1e-12) {
        if (std::abs(B) > 1e-12)
            add(-C / B);
        return n;
    }
    const double disc = B * B - 4 * A * C;
    // No real root means the coordinate runs in one direction all along the curve.
    if (disc < 0)
        return 0;
    const double s = std::sqrt(disc);
    // A double root is added twice, which still fits the two slots of t.
    add((-B + s) / (2 * A));
    add((-B - s) / (2 * A));
    return n;
}
} // namespace

// A curve reaches past the points the path passes through only where one of its control
// points lies outside them, so extrema are solved for those curves alone: few of an
// outline's are.
kRect kPath::computeTightBounds() const
{
    if (mPoints.isEmpty())
        return kRect();
    // the points each verb adds, by verb; a close adds none and ends where the one
    // before it ended
    static constexpr int sPointsOf[] = {1, 1, 2, 3, 0, 0};
    const kPoint* const points = mPoints.constData();
    // in locals, which stay in registers
    float left = points[0].x, top = points[0].y, right = left, bottom = top;
    int point = 0;
    for (const Verb v : mVerbs) {
        // point counts the points used so far, so point - 1 is where this verb ends. It is valid
        // from the first verb on, since that is a move.
        point += sPointsOf[int(v)];
        const kPoint& end = points[point - 1];
        left = std::min(left, end.x);
        top = std::min(top, end.y);
        right = std::max(right, end.x);
        bottom = std::max(bottom, end.y);
    }
    kRect r(left, top, right, bottom);
    bool any = true;
    const auto inside = [&r](const kPoint& p) {
        // The test is strict: a control point on the edge still gets its curve solved, which costs
        // time but does not change the result. r is captured by reference, so growth from earlier
        // curves spares later ones.
        return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
    };
    point = 0;
    for (const Verb v : mVerbs) {
        // a curve always follows the point it starts from: a move is put before it
        const kPoint* const pts = points + std::max(point - 1, 0);
        point += sPointsOf[int(v)];
        if (v == Verb::quad) {
            // The ends are already in the box, so with the control point inside as well the whole
            // hull is, and the curve with it.
            if (inside(pts[1]))
                continue;
            for (int axis = 0; axis < 2; axis++) {
                const double a = axis ? pts[0].y : pts[0].x;
                const double b = axis ? pts[1].y : pts[1].x;
                const double c = axis ? pts[2].y : pts[2].x;
                const double den = a - 2 * b + c;
                if (std::abs(den) < 1e-12)
                    continue;
                // The zero of the derivative. Values 0, 2, 0 give t = -2 / -4 = 0.5, where the
                // curve reaches 1, half as far as its control point.
                const double t = (a - b) / den;
                if (t > 0 && t < 1)
                    includePoint(r, any, evalQuad(pts, t));
            }
        } else if (v == Verb::cubic) {
            if (inside(pts[1]) && inside(pts[2]))
                continue;
            for (int axis = 0; axis < 2; axis++) {
                double ts[2];
                const int count = axis ? cubicExtrema(pts[0].y, pts[1].y, pts[2].y, pts[3].y, ts)
                                       : cubicExtrema(pts[0].x, pts[1].x, pts[2].x, pts[3].x, ts);
                // The whole point is included although only one coordinate is extreme there; it
                // lies on the curve, so it cannot make the box too large.
                for (int i = 0; i < count; i++)
                    includePoint(r, any, kPoint::fromQPointF(cubicOf(pts).posAtT(ts[i])));
            }
        }
    }
    return r;
}

namespace {
// Signed crossings of the ray from (x, y) towards +x with the line a-b, upward +1.
int lineWinding(const kPoint& a, const kPoint& b, float x, float y)
{
    // A horizontal line never crosses the ray, and leaving here avoids a division by zero below.
    if (a.y == b.y)
        return 0;
    const bool up = a.y < b.y;
    const kPoint& lo = up ? a : b;
    const kPoint& hi = up ? b : a;
    // The lower y belongs to the line and the higher one does not, so a vertex shared by two lines
    // going the same way counts once. For 0 to 5 and 5 to 10 at y = 5, only the second line
    // counts.
    if (y < lo.y || y >= hi.y)
        return 0;
    const double cx = lo.x + (double(y) - lo.y) * (double(hi.x) - lo.x) / (double(hi.y) - lo.y);
    // A crossing exactly at x does not count. For a square from 0 to 10 this puts points on the
    // left edge inside and points on the right edge outside.
    if (cx <= x)
        return 0;
    return up ? 1 : -1;
}

int cubicWinding(const kPoint* p, float x, float y, int depth)
{
    float minY = p[0].y, maxY = p[0].y, minX = p[0].x, maxX = p[0].x;
    for (int i = 1; i < 4; i++) {
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
    }
    // Judged by the box of the control points: the ray passes above or below the curve, or the
    // curve has nothing to the right of the point.
    if (y < minY || y > maxY || maxX <= x)
        return 0;
    // Wholly right of the point: the curve crosses the ray like its chord does.
    if (minX > x || depth > 16 || (maxX - minX < 1e-3f && maxY - minY < 1e-3f)) {
        // The chord also stands in for a piece smaller than 0.001 both ways or one halved too
        // often, which bounds the recursion.
        return lineWinding(p[0], p[3], x, y);
    }
    const kPoint ab = (p[0] + p[1]) * 0.5f, bc = (p[1] + p[2]) * 0.5f, cd = (p[2] + p[3]) * 0.5f;
    const kPoint abc = (ab + bc) * 0.5f, bcd = (bc + cd) * 0.5f, m = (abc + bcd) * 0.5f;
    // The halves share the point m exactly, so the half-open rule in lineWinding counts a crossing
    // at the joint once.
    const kPoint left[4] = {p[0], ab, abc, m};
    const kPoint right[4] = {m, bcd, cd, p[3]};
    return cubicWinding(left, x, y, depth + 1) + cubicWinding(right, x, y, depth + 1);
}
} // namespace

bool kPath::contains(float x, float y) const
{
    int winding = 0;
    kPoint start, last;
    bool open = false;
    Iter it(*this);
    kPoint pts[4];
    // Filling treats an open contour as closed, so the missing line back is added here. For a
    // contour with a close verb Iter has already reported that line, last equals start, and the
    // extra line counts 0.
    auto closeContour = [&]() {
        if (open)
            winding += lineWinding(last, start, x, y);
        open = false;
    };
    for (Verb v = it.next(pts); v != Verb::done; v = it.next(pts)) {
        switch (v) {
        case Verb::move:
            closeContour();
            start = last = pts[0];
            open = true;
            break;
        case Verb::line:
            winding += lineWinding(pts[0], pts[1], x, y);
            last = pts[1];
            break;
        case Verb::quad: {
            // The quadratic raised to a cubic of the same shape, its controls two thirds of the
            // way from each end to the original control point.
            const kPoint c[4] = {pts[0], pts[0] + (pts[1] - pts[0]) * (2.f / 3.f),
                                 pts[2] + (pts[1] - pts[2]) * (2.f / 3.f), pts[2]};
            winding += cubicWinding(c, x, y, 0);
            last = pts[2];
            break;
        }
        case Verb::cubic:
            winding += cubicWinding(pts, x, y, 0);
            last = pts[3];
            break;
        case Verb::close:
            closeContour();
            break;
        default:
            break;
        }
    }
    // The last contour has no later move to end it.
    closeContour();
    bool inside = false;
    switch (mFillType) {
    case FillType::winding:
    case FillType::inverseWinding:
        inside = winding != 0;
        break;
    case FillType::evenOdd:
    case FillType::inverseEvenOdd:
        // The low bit also tells odd from even for negative windings. Two nested contours in the
        // same direction give 2 in the middle: inside by winding, outside by even-odd.
        inside = (winding & 1) != 0;
        break;
    }
    // A point outside everything has winding 0, so an inverse type, even on an empty path, reports
    // it as inside.
    return isInverseFillType() ? !inside : inside;
}

bool kPath::isFinite() const
{
    for (const auto& p : mPoints)
        if (!p.isFinite())
            return false;
    return true;
}

QPainterPath kPath::toQPainterPath() const
{
    QPainterPath result;
    // Qt has no inverse fill rules, so only the winding or even-odd part is carried over.
    result.setFillRule(mFillType == FillType::evenOdd || mFillType == FillType::inverseEvenOdd
                           ? Qt::OddEvenFill
                           : Qt::WindingFill);
    // one allocation: a close adds at most one element
    result.reserve(mPoints.count() + mVerbs.count(Verb::close));
    // Index of the next unread point, moved on by as many points as each verb owns.
    int pi = 0;
    for (const Verb v : mVerbs) {
        switch (v) {
        case Verb::move:
            result.moveTo(mPoints[pi].x, mPoints[pi].y);
            pi += 1;
            break;
        case Verb::line:
            result.lineTo(mPoints[pi].x, mPoints[pi].y);
            pi += 1;
            break;
        case Verb::quad:
            result.quadTo(mPoints[pi].toQPointF(), mPoints[pi + 1].toQPointF());
            pi += 2;
            break;
        case Verb::cubic:
            result.cubicTo(mPoints[pi].toQPointF(), mPoints[pi + 1].toQPointF(),
                           mPoints[pi + 2].toQPointF());
            pi += 3;
            break;
        case Verb::close:
            result.closeSubpath();
            break;
        case Verb::done:
            break;
        }
    }
    return result;
}

kPath kPath::fromQPainterPath(const QPainterPath& path)
{
    kPath result;
    result.assignQPainterPath(path);
    return result;
}

void kPath::assignQPainterPath(const QPainterPath& path)
{
    reset();
    setFillType(path.fillRule() == Qt::OddEvenFill ? FillType::evenOdd : FillType::winding);
    const int n = path.elementCount();
    // one allocation each, as large as needed: a stroke's outline is big and is kept
    int moves = 0;
    for (int i = 0; i < n; i++)
        moves += path.elementAt(i).type == QPainterPath::MoveToElement;
    // Each element gives at most one verb and one point, and each move at most one close on top.
    reserve(n + moves, n);
    kPoint start;
    for (int i = 0; i < n; i++) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A closed Qt contour ends with a line back to its start.
            if (i > 0) {
                kPoint last;
                lastPoint(&last);
                // The line back to the start is kept and the close added after it: a closed Qt
                // square becomes a move, four lines and a close. The tolerance allows for ends
                // that rounding has moved apart.
                if (kDistance(last, start) < 0.001f)
                    close();
            }
            start = kPoint(e.x, e.y);
            moveTo(start);
            break;
        case QPainterPath::LineToElement:
            lineTo(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as three elements, the first control point here and the rest as
            // data elements. Both are read ahead and skipped; a curve cut short at the end of the
            // list is dropped.
            if (i + 2 < n) {
                const auto& c2 = path.elementAt(i + 1);
                const auto& p = path.elementAt(i + 2);
                cubicTo(e.x, e.y, c2.x, c2.y, p.x, p.y);
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // The last contour has no following move to trigger the check above. A path that is only one
    // move is not closed.
    if (n > 1) {
        kPoint last;
        lastPoint(&last);
        if (kDistance(last, start) < 0.001f)
            close();
    }
}

Geom::PathVector kPath::toGeom() const
{
    Geom::PathBuilder builder;
    bool open = false;
    Iter it(*this);
    kPoint pts[4];
    auto pt = [](const kPoint& p) { return Geom::Point(p.x, p.y); };
    for (Verb v = it.next(pts); v != Verb::done; v = it.next(pts)) {
        switch (v) {
        case Verb::move:
            // Ends the previous contour as an open path before the next one starts.
            if (open)
                builder.flush();
            builder.moveTo(pt(pts[0]));
            open = true;
            break;
        case Verb::line:
            builder.lineTo(pt(pts[1]));
            break;
        case Verb::quad:
            builder.quadTo(pt(pts[1]), pt(pts[2]));
            break;
        case Verb::cubic:
            builder.curveTo(pt(pts[1]), pt(pts[2]), pt(pts[3]));
            break;
        case Verb::close:
            // Iter has reported the closing line by now, so the builder already stands at the
            // contour's start.
            builder.closePath();
            open = false;
            break;
        default:
            break;
        }
    }
    // Hands over a last contour that was not closed; without it peek would not include that
    // contour.
    builder.flush();
    return builder.peek();
}

kPath kPath::fromGeom(const Geom::PathVector& paths)
{
    kPath result;
    auto pt = [](const Geom::Point& p) { return kPoint(p[Geom::X], p[Geom::Y]); };
    for (const Geom::Path& path : paths) {
        result.moveTo(pt(path.initialPoint()));
        // end_open leaves out the closing segment, which the close verb added below stands for.
        for (auto it = path.begin(); it != path.end_open(); ++it) {
            const Geom::Curve& c = *it;
            // Lines, quadratics and cubics are taken over as they are. Each continue goes on to
            // the next curve and so skips the approximation further down.
            if (const auto* b = dynamic_cast<const Geom::BezierCurve*>(&c)) {
                switch (b->order()) {
                case 1:
                    result.lineTo(pt(b->finalPoint()));
                    continue;
                case 2:
                    result.quadTo(pt(b->controlPoint(1)), pt(b->finalPoint()));
                    continue;
                case 3:
                    result.cubicTo(pt(b->controlPoint(1)), pt(b->controlPoint(2)),
                                   pt(b->finalPoint()));
                    continue;
                default:
                    break;
                }
            }
            // Arcs and higher orders become cubics.
            const Geom::Path cubics = Geom::cubicbezierpath_from_sbasis(c.toSBasis(), 0.01);
            for (const Geom::Curve& part : cubics) {
                const auto* b = dynamic_cast<const Geom::BezierCurve*>(&part);
                if (b && b->order() == 3) {
                    result.cubicTo(pt(b->controlPoint(1)), pt(b->controlPoint(2)),
                                   pt(b->finalPoint()));
                } else {
                    // A part of the approximation that is not a cubic is replaced by a straight
                    // line to its end.
                    result.lineTo(pt(part.finalPoint()));
                }
            }
        }
        if (path.closed())
            result.close();
    }
    return result;
}

// Only a pointer is kept: the path must outlive the iterator and must not change while it is
// walked.
kPath::Iter::Iter(const kPath& path) : mPath(&path) {}

kPath::Verb kPath::Iter::peek() const
{
    if (mVerb >= mPath->mVerbs.count())
        return Verb::done;
    const Verb v = mPath->mVerbs.at(mVerb);
    // Mirrors the close case in next(), so a pending closing line is announced as a line.
    if (v == Verb::close && mLast != mStart)
        return Verb::line;
    return v;
}

kPath::Verb kPath::Iter::next(kPoint pts[4])
{
    const auto& verbs = mPath->mVerbs;
    const auto& points = mPath->mPoints;
    // Nothing moves on here, so further calls keep returning done.
    if (mVerb >= verbs.count())
        return Verb::done;
    const Verb v = verbs.at(mVerb);
    switch (v) {
    case Verb::move:
        mStart = mLast = pts[0] = points.at(mPoint++);
        mVerb++;
        return v;
    case Verb::line:
        pts[0] = mLast;
        mLast = pts[1] = points.at(mPoint++);
        mVerb++;
        return v;
    case Verb::quad:
        pts[0] = mLast;
        pts[1] = points.at(mPoint++);
        mLast = pts[2] = points.at(mPoint++);
        mVerb++;
        return v;
    case Verb::cubic:
        pts[0] = mLast;
        pts[1] = points.at(mPoint++);
        pts[2] = points.at(mPoint++);
        mLast = pts[3] = points.at(mPoint++);
        mVerb++;
        return v;
    case Verb::close:
        // mVerb stays on the close while the implied line is returned. Setting mLast to the start
        // makes the next call return the close itself; without it the line would repeat forever.
        // For (0,0), (4,0), (0,3) and a close, the walk gives a move, two lines, the line from
        // (0,3) to (0,0), then the close.
        if (mLast != mStart) {
            pts[0] = mLast;
            pts[1] = mStart;
            mLast = mStart;
            return Verb::line;
        }
        pts[0] = mStart;
        mVerb++;
        return v;
    case Verb::done:
        break;
    }
    return Verb::done;
}

bool operator==(const kPath& a, const kPath& b)
{
    // The building state is not compared, and neither is the drawn shape: the same outline stored
    // with other verbs or another start point is unequal.
    return a.mFillType == b.mFillType && a.mVerbs == b.mVerbs && a.mPoints == b.mPoints;
}
