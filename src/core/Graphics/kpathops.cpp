/*
 * Combines the filled areas of two paths by handing their outlines to 2geom's intersection graph
 * and turning the answer back into a path. An operation is first reduced to a small truth table,
 * with inverse fills folded in, so that the geometry deals with finite outlines alone. The
 * resulting contours are then oriented by nesting depth, which relies on splitting the path, on
 * the signed area of each contour and on reversing those that run the wrong way. If the outlines
 * run along each other, the second operand is shifted slightly and the thin leftovers are removed
 * by area afterwards.
 */
#include "kpathops.h"

#include "Segments/qcubicsegment2d.h"
#include "exceptions.h"

#include <2geom/exception.h>
#include <2geom/intersection-graph.h>
#include <2geom/pathvector.h>

#include <QList>

#include <2geom/transforms.h>

#include <algorithm>
#include <cmath>

namespace {

// The area of a path whose contours and inverse flags are known, as a truth table over
// (inside a, inside b): bit 0 for a only, bit 1 for b only, bit 2 for both.
Geom::PathVector regionFromTable(Geom::PathIntersectionGraph& graph, const Geom::PathVector& a,
                                 const Geom::PathVector& b, int table)
{
    // The bits add up: 4 is the overlap alone, 3 is both sides without it, and 7 is everything,
    // which falls to the default.
    switch (table) {
    case 0:
        return Geom::PathVector();
    case 1:
        return graph.getAminusB();
    case 2:
        return graph.getBminusA();
    case 3:
        return graph.getXOR();
    case 4:
        return graph.getIntersection();
    case 5:
        return a;
    case 6:
        return b;
    default:
        return graph.getUnion();
    }
}

// Tells whether a point belongs to the result, given whether it is in the first area (x) and in
// the second (y).
bool opTruth(kPathOp op, bool x, bool y)
{
    switch (op) {
    case kPathOp::difference:
        return x && !y;
    case kPathOp::intersect:
        return x && y;
    case kPathOp::unite:
        return x || y;
    case kPathOp::exclusiveOr:
        return x != y;
    case kPathOp::reverseDifference:
        return y && !x;
    }
    return false;
}

// A move ends the contour collected so far, and the last one is added after the loop. pts[0] of a
// drawing verb is the point already reached, so just the points after it are appended.
QList<kPath> splitContours(const kPath& path)
{
    QList<kPath> result;
    kPath current;
    kPath::Iter it(path);
    kPoint pts[4];
    for (auto v = it.next(pts); v != kPath::Verb::done; v = it.next(pts)) {
        switch (v) {
        case kPath::Verb::move:
            if (!current.isEmpty())
                result << current;
            current.reset();
            current.moveTo(pts[0]);
            break;
        case kPath::Verb::line:
            current.lineTo(pts[1]);
            break;
        case kPath::Verb::quad:
            current.quadTo(pts[1], pts[2]);
            break;
        case kPath::Verb::cubic:
            current.cubicTo(pts[1], pts[2], pts[3]);
            break;
        case kPath::Verb::close:
            current.close();
            break;
        default:
            break;
        }
    }
    if (!current.isEmpty())
        result << current;
    return result;
}

// Walks the stored segments from last to first and swaps the points of each, so the shape stays
// the same while the sign of its area flips.
kPath reversedContour(const kPath& contour)
{
    struct Seg
    {
        kPath::Verb verb;
        kPoint pts[4];
    };
    QVector<Seg> segs;
    bool closed = false;
    kPath::Iter it(contour);
    kPoint pts[4];
    kPoint start;
    for (auto v = it.next(pts); v != kPath::Verb::done; v = it.next(pts)) {
        if (v == kPath::Verb::move)
            start = pts[0];
        else if (v == kPath::Verb::close)
            closed = true;
        else {
            // All four points are copied whatever the verb; those beyond the verb's own are
            // leftovers and are not read below.
            Seg s{v, {pts[0], pts[1], pts[2], pts[3]}};
            segs << s;
        }
    }
    kPath result;
    // A contour without segments has no direction: it stays a single move.
    if (segs.isEmpty()) {
        result.moveTo(start);
        return result;
    }
    const Seg& lastSeg = segs.last();
    // Index of the segment's end point, which is where the reversed contour starts.
    const int lastN = lastSeg.verb == kPath::Verb::line   ? 1
                      : lastSeg.verb == kPath::Verb::quad ? 2
                                                          : 3;
    result.moveTo(lastSeg.pts[lastN]);
    for (int i = segs.count() - 1; i >= 0; i--) {
        const Seg& s = segs.at(i);
        switch (s.verb) {
        case kPath::Verb::line:
            result.lineTo(s.pts[0]);
            break;
        case kPath::Verb::quad:
            result.quadTo(s.pts[1], s.pts[0]);
            break;
        case kPath::Verb::cubic:
            result.cubicTo(s.pts[2], s.pts[1], s.pts[0]);
            break;
        default:
            break;
        }
    }
    // The closing edge ran from the old end to the old start; closing again draws it the other way
    // round.
    if (closed)
        result.close();
    return result;
}

} // namespace

// Adds half the integral of x dy - y dx over each segment. The unit square (0,0), (1,0), (1,1),
// (0,1) gets 0 + 0.5 + 0.5 from its lines and 0 from the closing edge, so 1; run backwards it
// gives -1.
double gContourArea(const kPath& contour)
{
    // Green's theorem; the integrand of a cubic is a degree 5 polynomial, so three
    // Gauss-Legendre nodes integrate it exactly.
    static const double nodes[3] = {0.1127016653792583, 0.5, 0.8872983346207417};
    static const double weights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    double area = 0;
    kPoint start, last;
    bool open = false;
    auto lineArea = [](const kPoint& a, const kPoint& b) {
        return 0.5 * (double(a.x) * b.y - double(b.x) * a.y);
    };
    kPath::Iter it(contour);
    kPoint pts[4];
    for (auto v = it.next(pts); v != kPath::Verb::done; v = it.next(pts)) {
        switch (v) {
        case kPath::Verb::move:
            // An unclosed contour is measured with a straight edge back to its start, since the
            // formula holds for closed outlines.
            if (open)
                area += lineArea(last, start);
            start = last = pts[0];
            open = true;
            break;
        case kPath::Verb::line:
            area += lineArea(pts[0], pts[1]);
            last = pts[1];
            break;
        case kPath::Verb::quad:
        case kPath::Verb::cubic: {
            kPoint c[4];
            if (v == kPath::Verb::quad) {
                c[0] = pts[0];
                // Raises the quadratic to the cubic it equals: control values 0, 3, 6 become 0, 2,
                // 4, 6.
                c[1] = pts[0] + (pts[1] - pts[0]) * (2.f / 3.f);
                c[2] = pts[2] + (pts[1] - pts[2]) * (2.f / 3.f);
                c[3] = pts[2];
            } else {
                for (int i = 0; i < 4; i++)
                    c[i] = pts[i];
            }
            const qCubicSegment2D cubic(c[0].toQPointF(), c[1].toQPointF(), c[2].toQPointF(),
                                        c[3].toQPointF());
            for (int k = 0; k < 3; k++) {
                const auto [pos, tangent] = cubic.posAndTanAtT(nodes[k]);
                area += weights[k] * 0.5 * (pos.x() * tangent.y() - pos.y() * tangent.x());
            }
            last = c[3];
            break;
        }
        case kPath::Verb::close:
            if (open)
                area += lineArea(last, start);
            // Keeps the closing edge from being added again at the next move or at the end.
            open = false;
            break;
        default:
            break;
        }
    }
    if (open)
        area += lineArea(last, start);
    return area;
}

// A contour's depth is the number of other contours around it; even depths must run clockwise, odd
// ones the other way. For a ring with an island in its hole the depths are 0, 1 and 2. One probe
// point stands for the whole contour, so contours must not cross each other.
kPath gNormalizeContourOrientation(const kPath& path)
{
    const QList<kPath> contours = splitContours(path);
    kPath result;
    result.setFillType(path.fillType());
    // Nesting needs a test per pair; past a few hundred contours leave them as they are.
    if (contours.count() > 300) {
        result.addPath(path);
        return result;
    }
    for (int i = 0; i < contours.count(); i++) {
        const kPath& c = contours.at(i);
        kPoint probe;
        c.lastPoint(&probe);
        int depth = 0;
        for (int j = 0; j < contours.count(); j++) {
            if (j == i)
                continue;
            kPath other = contours.at(j);
            // Even-odd makes the containment test independent of the direction in which the other
            // contour runs.
            other.setFillType(kPath::FillType::evenOdd);
            // The midpoint of a contour's first segment lies on it, not on the others.
            kPoint pts[4];
            kPath::Iter it(c);
            it.next(pts);
            // The last point remains the probe when the contour has no segment after its move.
            kPoint mid = probe;
            auto v = it.next(pts);
            if (v == kPath::Verb::line)
                mid = (pts[0] + pts[1]) * 0.5f;
            else if (v == kPath::Verb::quad)
                mid = (pts[0] + pts[1] * 2.f + pts[2]) * 0.25f;
            else if (v == kPath::Verb::cubic)
                mid = (pts[0] + pts[1] * 3.f + pts[2] * 3.f + pts[3]) * 0.125f;
            depth += other.contains(mid.x, mid.y);
        }
        // A contour of zero area counts as clockwise.
        const bool clockwise = gContourArea(c) >= 0;
        const bool wantClockwise = depth % 2 == 0;
        result.addPath(clockwise == wantClockwise ? c : reversedContour(c));
    }
    return result;
}

namespace {

// Drops the near-zero-area contours a perturbed operation leaves along shared edges.
kPath dropSlivers(const kPath& path, float epsilon)
{
    kPath result;
    result.setFillType(path.fillType());
    for (const kPath& c : splitContours(path)) {
        const kRect r = c.computeTightBounds();
        // Shifting an outline by epsilon leaves strips of about epsilon times its length, hence a
        // limit that grows with the bounds rather than a fixed area. With epsilon 0.001 and bounds
        // of 100 by 100 the limit is 0.8, and a strip 100 long and 0.001 wide, area 0.1, goes. The
        // absolute value is needed because holes have negative area.
        if (std::abs(gContourArea(c)) > 4 * epsilon * (r.width() + r.height()))
            result.addPath(c);
    }
    return result;
}

// The intersection graph gives wrong answers without complaint when outlines run along
// each other (identical or touching contours): those are found by looking for ends and
// midpoints of curves of one operand that lie on the other's outline.
bool outlinesTouch(const Geom::PathVector& a, const Geom::PathVector& b, double tolerance)
{
    auto onOutline = [tolerance](const Geom::Point& p, const Geom::PathVector& to) {
        for (const Geom::Path& path : to) {
            for (const Geom::Curve& c : path) {
                // The box is a cheap rejection before the costly search for the nearest point; it
                // is grown so that points just beside the curve still pass.
                Geom::Rect box = c.boundsFast();
                box.expandBy(tolerance);
                if (!box.contains(p))
                    continue;
                if (Geom::distance(c.pointAt(c.nearestTime(p)), p) < tolerance)
                    return true;
            }
        }
        return false;
    };
    auto touches = [&](const Geom::PathVector& from, const Geom::PathVector& to) {
        for (const Geom::Path& path : from) {
            for (const Geom::Curve& c : path) {
                // Both points must lie on the other outline: a start point alone may merely touch
                // or cross it.
                if (onOutline(c.initialPoint(), to) && onOutline(c.pointAt(0.5), to))
                    return true;
            }
        }
        return false;
    };
    // Both directions are needed. If an edge from 4 to 6 lies on one from 0 to 10, the long edge's
    // start is not on the short one, but the short edge's start and midpoint are on the long one.
    return touches(a, b) || touches(b, a);
}

} // namespace

bool gPathOp(const kPath& a, const kPath& b, kPathOp op, kPath* result)
{
    if (!result)
        return false;
    // The assignment happens after the computation has succeeded, so a failure leaves the result
    // as it was, and result may point to a or b.
    try {
        *result = gPathOpOrThrow(a, b, op);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

kPath gPathOpOrThrow(const kPath& a, const kPath& b, kPathOp op)
{
    if (!a.isFinite() || !b.isFinite())
        RuntimeThrow("A path with coordinates that are not finite");
    const bool ia = a.isInverseFillType();
    const bool ib = b.isInverseFillType();
    // Whether points outside both outlines belong to the result. If they do, the region built
    // below is the complement, and the inverse fill set at the end turns it back.
    const bool outside = opTruth(op, ia, ib);
    // Each bit marks a part whose membership differs from that of the outside. Intersecting an
    // inverse a with a plain b gives outside false and table 2, b minus a; uniting them gives
    // outside true and table 1, everything except a minus b.
    int table = 0;
    if (opTruth(op, !ia, ib) != outside)
        table |= 1;
    if (opTruth(op, ia, !ib) != outside)
        table |= 2;
    if (opTruth(op, !ia, !ib) != outside)
        table |= 4;
    try {
        const Geom::PathVector ga = a.toGeom();
        Geom::PathVector gb = b.toGeom();
        Geom::PathVector region;
        float epsilon = 0.f;
        if (table == 0) {
        } else if (ga.empty() || gb.empty()) {
            // With one side empty only the parts outside the other remain.
            if (!gb.empty() && (table & 2))
                region = gb;
            // The overlap bit has no meaning here: uniting with an empty b (table 7) gives a,
            // while intersecting with it (table 4) leaves the region empty.
            if (!ga.empty() && (table & 1))
                region = ga;
        } else if (table == 5) {
            region = ga;
        } else if (table == 6) {
            region = gb;
        } else {
            // Shared edges leave the intersection graph without a valid answer; then b is
            // moved by a distance far below a pixel and the slivers that leaves are dropped.
            kRect extent = a.bounds();
            extent.join(b.bounds());
            const float size = std::max(extent.width(), extent.height());
            bool valid = false;
            // The first attempt uses the outlines as they are, the next two a growing shift: for
            // an extent of 1000, 0.01 and then 0.02.
            for (int attempt = 0; attempt < 3 && !valid; attempt++) {
                Geom::PathVector shifted = gb;
                if (attempt > 0) {
                    epsilon = std::max(size, 1.f) * 1e-5f * attempt;
                    // Unequal offsets move b off horizontal, vertical and diagonal edges alike; an
                    // equal shift would slide diagonal edges along themselves.
                    shifted *= Geom::Translate(epsilon, epsilon * 0.618f);
                }
                Geom::PathIntersectionGraph graph(ga, shifted);
                if (!graph.valid())
                    continue;
                // The graph may call itself valid although the outlines overlap, so the unshifted
                // attempt must pass this test too. The tolerance is a tenth of the first shift.
                if (attempt == 0 && outlinesTouch(ga, gb, std::max(size, 1.f) * 1e-6))
                    continue;
                region = regionFromTable(graph, ga, shifted, table);
                valid = true;
            }
            if (!valid)
                RuntimeThrow("The outlines' crossings could not be resolved");
        }
        // Orientation comes before the fill type is set, as a winding fill needs holes to run
        // against their surroundings.
        kPath out = gNormalizeContourOrientation(kPath::fromGeom(region));
        // Epsilon is still 0 when the unshifted outlines worked, and then even tiny contours are
        // kept.
        if (epsilon > 0.f)
            out = dropSlivers(out, epsilon);
        out.setFillType(outside ? kPath::FillType::inverseWinding : kPath::FillType::winding);
        return out;
    } catch (const Geom::Exception&) {
        RuntimeThrow("The geometry library failed");
    }
}
