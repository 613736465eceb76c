/*
 * Rectangles stored as four edges, once in float and once in whole pixels, so size is derived by
 * subtraction and moving one edge leaves the others alone. Nothing sorts the edges: an inverted
 * rectangle is kept as given and counts as empty.
 */
#ifndef KRECT_H
#define KRECT_H

#include <QRect>
#include <QRectF>

#include <algorithm>

// A rectangle in single precision by its edges (right and bottom are the far edges).
struct kRect
{
    float left = 0.f;
    float top = 0.f;
    float right = 0.f;
    float bottom = 0.f;

    constexpr kRect() = default;
    constexpr kRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    static kRect fromXYWH(float x, float y, float w, float h) { return kRect(x, y, x + w, y + h); }

    // Negative when the edges are inverted, so test isEmpty() before using a size.
    float width() const { return right - left; }
    float height() const { return bottom - top; }
    // Negated so that a NaN edge makes the rectangle empty.
    bool isEmpty() const { return !(left < right && top < bottom); }
    bool contains(float x, float y) const
    {
        // Half-open, so a point on the edge shared by two adjacent rectangles belongs to one of
        // them only.
        return x >= left && x < right && y >= top && y < bottom;
    }
    QRectF toQRectF() const { return QRectF(left, top, right - left, bottom - top); }
    void join(const kRect& o)
    {
        if (o.isEmpty())
            return;
        // An empty rectangle is replaced, not stretched: the default one joined with (5, 5, 8, 8)
        // becomes (5, 5, 8, 8), not (0, 0, 8, 8).
        if (isEmpty()) {
            *this = o;
            return;
        }
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
    friend bool operator==(const kRect& a, const kRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// An integer pixel rectangle whose right and bottom edges are exclusive:
// (0, 0, 10, 10) covers pixels 0 to 9 in both directions.
struct kIRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr kIRect() = default;
    constexpr kIRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // fromXYWH(2, 3, 4, 5) has right 6 and bottom 8, so its last pixel is (5, 7).
    static kIRect fromXYWH(int x, int y, int w, int h) { return kIRect(x, y, x + w, y + h); }

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return !(left < right && top < bottom); }
    friend bool operator==(const kIRect& a, const kIRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

#endif // KRECT_H
