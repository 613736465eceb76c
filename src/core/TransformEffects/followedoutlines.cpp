/*
 * Caches outlines measured at a frame and placement, in a static map keyed by box address. sWatch
 * makes a box's entry and ties its clearing and removal to the box's signals; sMeasure searches
 * that entry and measures on a miss. Without an entry nothing is stored, since no signal would
 * clear it.
 */
#include "followedoutlines.h"

#include "Boxes/pathbox.h"
#include "outlinepercent.h"
#include "skia/skqtconversions.h"

#include <unordered_map>
#include <vector>

namespace {

struct Measure
{
    qreal relFrame;
    QMatrix matrix;
    std::shared_ptr<const OutlinePercent> outline;
};

// enough for the shown frame and a few rendered ahead, in one or two placements
constexpr std::size_t sMeasuresPerBox = 4;

std::unordered_map<const PathBox*, std::vector<Measure>>& sMeasures()
{
    static std::unordered_map<const PathBox*, std::vector<Measure>> measures;
    return measures;
}

std::shared_ptr<const OutlinePercent> sMeasured(PathBox* const box, const qreal relFrame,
                                                const QMatrix& matrix)
{
    kPath outline = box->getRelativePath(relFrame);
    // Mapped before measuring, because a matrix that scales unevenly changes the proportions of
    // lengths along the outline.
    outline.transform(toSkMatrix(matrix));
    return std::make_shared<const OutlinePercent>(toQPainterPath(outline));
}

} // namespace

void FollowedOutlines::sWatch(PathBox* const box)
{
    auto& all = sMeasures();
    if (all.count(box))
        return;
    all[box];
    QObject::connect(box, &Property::prp_absFrameRangeChanged,
                     [box]() { sMeasures()[box].clear(); });
    // Without the erase, a later box at the same address would meet a stale entry.
    QObject::connect(box, &QObject::destroyed, [box]() { sMeasures().erase(box); });
}

std::shared_ptr<const OutlinePercent>
FollowedOutlines::sMeasure(PathBox* const box, const qreal relFrame, const QMatrix& matrix)
{
    auto& all = sMeasures();
    const auto found = all.find(box);
    if (found == all.end())
        return sMeasured(box, relFrame, matrix);
    auto& measures = found->second;
    for (const auto& m : measures) {
        if (m.relFrame == relFrame && m.matrix == matrix)
            return m.outline;
    }
    // New measures go in front, so this drops the oldest one; a hit does not move its measure
    // forward.
    if (measures.size() == sMeasuresPerBox)
        measures.pop_back();
    const auto outline = sMeasured(box, relFrame, matrix);
    measures.insert(measures.begin(), {relFrame, matrix, outline});
    return outline;
}
