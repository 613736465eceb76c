#ifndef STACKAXIS_H
#define STACKAXIS_H

#include <QMouseEvent>
#include <QWidget>

// Geometry along one axis: panes and resizers of a vertical stack sit at x = 0, those of
// a horizontal stack at y = 0.
inline void gMoveX(const int x, QWidget* const widget)
{
    widget->move(x, 0);
}
inline void gMoveY(const int y, QWidget* const widget)
{
    widget->move(0, y);
}
inline void gResizeW(QWidget* const widget, const int width)
{
    widget->resize(width, widget->height());
}
inline void gResizeH(QWidget* const widget, const int height)
{
    widget->resize(widget->width(), height);
}

// The operations that a stack and its resizers use along and across their axis, so that
// the vertical and horizontal forms share one implementation.
struct VerticalStackAxis
{
    static int length(const QWidget* w) { return w->height(); }
    static void setLength(QWidget* w, int length) { gResizeH(w, length); }
    static int pos(const QWidget* w) { return w->y(); }
    static void setPos(QWidget* w, int pos) { gMoveY(pos, w); }
    static int across(const QWidget* w) { return w->width(); }
    static void setAcross(QWidget* w, int across) { gResizeW(w, across); }
    static int mouse(const QMouseEvent* e) { return qRound(e->localPos().y()); }
    static Qt::CursorShape cursor() { return Qt::SplitVCursor; }
};

struct HorizontalStackAxis
{
    static int length(const QWidget* w) { return w->width(); }
    static void setLength(QWidget* w, int length) { gResizeW(w, length); }
    static int pos(const QWidget* w) { return w->x(); }
    static void setPos(QWidget* w, int pos) { gMoveX(pos, w); }
    static int across(const QWidget* w) { return w->height(); }
    static void setAcross(QWidget* w, int across) { gResizeH(w, across); }
    static int mouse(const QMouseEvent* e) { return qRound(e->localPos().x()); }
    static Qt::CursorShape cursor() { return Qt::SplitHCursor; }
};

#endif // STACKAXIS_H
