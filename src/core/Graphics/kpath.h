#ifndef KPATH_H
#define KPATH_H

#include "kpoint.h"
#include "krect.h"

#include <QTransform>
#include <QVector>

class QPainterPath;
namespace Geom {
class PathVector;
}

// A path of contours made of straight lines and quadratic and cubic Bezier curves,
// in single precision, with a fill type. Copies share their data until written.
class kPath
{
public:
    enum class Verb : unsigned char
    {
        move,
        line,
        quad,
        cubic,
        close,
        done
    };
    // The codes are stored in files: keep them.
    enum class FillType
    {
        winding = 0,
        evenOdd = 1,
        inverseWinding = 2,
        inverseEvenOdd = 3
    };

    kPath() = default;

    FillType fillType() const { return mFillType; }
    void setFillType(FillType type) { mFillType = type; }
    // Codes outside 0 to 3 give winding.
    void setFillType(int code);
    [[nodiscard]] bool isInverseFillType() const;
    void toggleInverseFillType();

    bool isEmpty() const { return mVerbs.isEmpty(); }
    int countVerbs() const { return mVerbs.count(); }
    // Whether the storage is this path's alone, so that writing reuses it.
    bool ownsStorage() const { return mVerbs.isDetached() && mPoints.isDetached(); }
    int countPoints() const { return mPoints.count(); }
    const QVector<Verb>& verbs() const { return mVerbs; }
    const QVector<kPoint>& points() const { return mPoints; }
    // The last point added; false for a path without points.
    bool lastPoint(kPoint* pt) const;

    // Room for that many verbs and points, so a path built in one go grows once.
    void reserve(int verbs, int points)
    {
        mVerbs.reserve(verbs);
        mPoints.reserve(points);
    }
    // Empties the path; the fill type is kept, and so is storage the path holds alone,
    // for what is written next.
    void reset();
    void swap(kPath& other) noexcept;

    kPath& moveTo(const kPoint& p);
    kPath& moveTo(float x, float y) { return moveTo(kPoint(x, y)); }
    kPath& lineTo(const kPoint& p);
    kPath& lineTo(float x, float y) { return lineTo(kPoint(x, y)); }
    kPath& quadTo(const kPoint& c, const kPoint& p);
    kPath& quadTo(float cx, float cy, float x, float y) { return quadTo({cx, cy}, {x, y}); }
    kPath& cubicTo(const kPoint& c1, const kPoint& c2, const kPoint& p);
    kPath& cubicTo(float x1, float y1, float x2, float y2, float x3, float y3)
    {
        return cubicTo({x1, y1}, {x2, y2}, {x3, y3});
    }
    // A weighted quadratic, stored as cubics (a quarter circle has weight sqrt(0.5)).
    kPath& conicTo(const kPoint& c, const kPoint& p, float weight);
    kPath& close();

    enum class Direction
    {
        clockwise,
        counterClockwise
    };
    kPath& addRect(const kRect& r, Direction dir = Direction::clockwise);
    kPath& addOval(const kRect& r, Direction dir = Direction::clockwise);
    kPath& addCircle(float cx, float cy, float radius, Direction dir = Direction::clockwise);
    kPath& addRoundRect(const kRect& r, float rx, float ry, Direction dir = Direction::clockwise);
    kPath& addPolygon(const QVector<kPoint>& pts, bool closed);
    // Appends the contours of src, mapped by the matrix.
    kPath& addPath(const kPath& src, const QTransform& matrix = QTransform());
    kPath& addPath(const kPath& src, float dx, float dy);

    void transform(const QTransform& matrix);
    void offset(float dx, float dy);
    [[nodiscard]] kPath transformed(const QTransform& matrix) const;

    // The bounds of all points, control points included.
    [[nodiscard]] kRect bounds() const;
    // The bounds of the curves themselves.
    [[nodiscard]] kRect computeTightBounds() const;
    // Whether the point is inside the filled area under the fill type.
    [[nodiscard]] bool contains(float x, float y) const;
    [[nodiscard]] bool isFinite() const;

    [[nodiscard]] QPainterPath toQPainterPath() const;
    [[nodiscard]] static kPath fromQPainterPath(const QPainterPath& path);
    // Replaces the contents with the Qt path's, in storage of its own when it has some.
    void assignQPainterPath(const QPainterPath& path);
    [[nodiscard]] Geom::PathVector toGeom() const;
    [[nodiscard]] static kPath fromGeom(const Geom::PathVector& paths);

    // Walks the verbs. Each contour closed by a close verb whose last point differs from
    // its start first reports the closing line, then the close.
    class Iter
    {
    public:
        explicit Iter(const kPath& path);
        // Fills pts with the current point followed by the verb's points: move (1 point),
        // line (2), quad (3), cubic (4); close gives the contour start in pts[0].
        Verb next(kPoint pts[4]);
        // The verb next() will return, without moving on.
        Verb peek() const;

    private:
        const kPath* mPath;
        int mVerb = 0;
        int mPoint = 0;
        kPoint mStart;
        kPoint mLast;
    };

    friend bool operator==(const kPath& a, const kPath& b);
    friend bool operator!=(const kPath& a, const kPath& b) { return !(a == b); }

private:
    void injectMoveIfNeeded();

    QVector<Verb> mVerbs;
    QVector<kPoint> mPoints;
    FillType mFillType = FillType::winding;
    // Index in mPoints of the current contour's move; -1 after a close until the next verb.
    int mLastMove = -1;
    bool mOpenContour = false;
};

#endif // KPATH_H
