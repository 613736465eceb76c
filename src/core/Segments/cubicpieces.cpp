#include "cubicpieces.h"

#include <QRectF>

#include <algorithm>
#include <vector>

namespace {

// Halvings enough to bring any finite segment down to a pixel; a piece still too big then
// has an infinite coordinate.
constexpr int sMaxHalvings = 2200;

// The bounds of the control points, which hold the whole piece.
QRectF controlBounds(const qCubicSegment2D& seg)
{
    const double left = std::min({seg.p0().x(), seg.c1().x(), seg.c2().x(), seg.p3().x()});
    const double right = std::max({seg.p0().x(), seg.c1().x(), seg.c2().x(), seg.p3().x()});
    const double top = std::min({seg.p0().y(), seg.c1().y(), seg.c2().y(), seg.p3().y()});
    const double bottom = std::max({seg.p0().y(), seg.c1().y(), seg.c2().y(), seg.p3().y()});
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// False for a box with an undefined side, which compares false to everything.
bool meets(const QRectF& box, const QRectF& rect)
{
    return box.left() <= rect.right() && box.right() >= rect.left() && box.top() <= rect.bottom() &&
           box.bottom() >= rect.top();
}

bool inside(const QRectF& box, const QRectF& rect)
{
    return box.left() >= rect.left() && box.right() <= rect.right() && box.top() >= rect.top() &&
           box.bottom() <= rect.bottom();
}

} // namespace

QList<QList<CubicPiece>> gPiecesWithin(const qCubicSegment2D& segment, const QRectF& rect,
                                       const double resolution)
{
    QList<QList<CubicPiece>> runs;
    // the second halves wait under the first ones, so that pieces come out in order
    std::vector<std::pair<CubicPiece, int>> todo{{CubicPiece{segment, 0, 1}, 0}};
    while (!todo.empty()) {
        const auto [piece, halvings] = todo.back();
        todo.pop_back();
        const QRectF box = controlBounds(piece.fSegment);
        if (!meets(box, rect))
            continue;
        const bool fine = box.width() <= resolution && box.height() <= resolution;
        if (!inside(box, rect) && !fine) {
            if (halvings >= sMaxHalvings)
                continue;
            const auto halves = piece.fSegment.dividedAtT(0.5);
            const double midT = 0.5 * (piece.fMinT + piece.fMaxT);
            todo.push_back({CubicPiece{halves.second, midT, piece.fMaxT}, halvings + 1});
            todo.push_back({CubicPiece{halves.first, piece.fMinT, midT}, halvings + 1});
            continue;
        }
        if (runs.isEmpty() || runs.last().last().fMaxT != piece.fMinT)
            runs.append(QList<CubicPiece>());
        runs.last().append(piece);
    }
    return runs;
}
