#ifndef PATHTESTUTILS_H
#define PATHTESTUTILS_H

#include "Graphics/kpath.h"

#include <QList>
#include <QPointF>

// The on-curve points of each contour of a path, in order: how the path effect tests
// compare shapes without depending on how a curve is split into elements.
struct ContourPoints
{
    QList<QPointF> points;
    bool closed = false;
};

inline QList<ContourPoints> contoursOf(const kPath& path)
{
    QList<ContourPoints> result;
    kPath::Iter iter(path);
    kPoint pts[4];
    for (;;) {
        switch (iter.next(pts)) {
        case kPath::Verb::move:
            result << ContourPoints();
            result.last().points << pts[0].toQPointF();
            break;
        case kPath::Verb::line:
            result.last().points << pts[1].toQPointF();
            break;
        case kPath::Verb::quad:
            result.last().points << pts[2].toQPointF();
            break;
        case kPath::Verb::cubic:
            result.last().points << pts[3].toQPointF();
            break;
        case kPath::Verb::close:
            result.last().closed = true;
            break;
        case kPath::Verb::done:
            return result;
        }
    }
}

inline kPath linePath(const QPointF& a, const QPointF& b)
{
    kPath path;
    path.moveTo(kPoint::fromQPointF(a));
    path.lineTo(kPoint::fromQPointF(b));
    return path;
}

#endif // PATHTESTUTILS_H
