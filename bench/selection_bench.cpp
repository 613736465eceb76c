#include "Animators/boxtransformanimator.h"
#include "Boxes/rectanglebox.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 10;
constexpr int kSpacing = 20;

// The active scene of a document with Actions, holding count rectangles in a
// square grid, their bounds known as after a render.
class RectangleGrid
{
public:
    explicit RectangleGrid(int count) : mColumns(int(std::ceil(std::sqrt(count))))
    {
        mScene = mDocument.createNewScene();
        mDocument.setActiveScene(mScene);
        for (int i = 0; i < count; i++) {
            const auto box = SelfRef::sCreate<RectangleBox>();
            box->getBoxTransformAnimator()->setPosition(i % mColumns * kSpacing,
                                                        i / mColumns * kSpacing);
            box->setRelBoundingRect(QRectF(0, 0, kSide, kSide));
            // a distinct name keeps the scene from numbering thousands of rectangles
            box->prp_setName(letters(i));
            mScene->insertContained(i, box);
        }
        mScene->newUndoRedoSet();
        mScene->getUndoRedoStack()->clear();
    }

    Canvas* scene() const { return mScene; }
    // a band over the upper half of the rows, every column
    QRectF band() const
    {
        const int rows = (mScene->getContainedBoxesCount() + mColumns - 1) / mColumns;
        return QRectF(-5, -5, mColumns * kSpacing + 5, rows / 2 * kSpacing);
    }

private:
    static QString letters(int i)
    {
        QString name = "r";
        for (; i > 0; i /= 26)
            name += QChar('a' + i % 26);
        return name;
    }

    Document mDocument;
    Actions mActions{mDocument};
    const int mColumns;
    Canvas* mScene = nullptr;
};

void reportPerBox(benchmark::State& state, int selected)
{
    state.counters["selected"] = selected;
    state.counters["per_box"] =
        benchmark::Counter(double(selected) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// A rubber band over half of a grid of rectangles, from the press that clears
// the selection to the release that selects what the band holds.
static void BM_RubberBandSelect(benchmark::State& state)
{
    RectangleGrid grid(int(state.range(0)));
    Canvas* const scene = grid.scene();
    const QRectF band = grid.band();
    for (auto _ : state) {
        scene->clearBoxesSelection();
        scene->getCurrentGroup()->addContainedBoxesToSelection(band);
    }
    reportPerBox(state, scene->getSelectedBoxes().count());
}
BENCHMARK(BM_RubberBandSelect)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same rectangles tested against the same band into a vector: the least a
// selection can cost.
static void BM_RubberBandHitBaseline(benchmark::State& state)
{
    RectangleGrid grid(int(state.range(0)));
    const QRectF band = grid.band();
    std::vector<BoundingBox*> hits;
    for (auto _ : state) {
        hits.clear();
        for (const auto box : grid.scene()->getContainedBoxes()) {
            if (box->isContainedIn(band))
                hits.push_back(box);
        }
        benchmark::DoNotOptimize(hits.data());
    }
    reportPerBox(state, int(hits.size()));
}
BENCHMARK(BM_RubberBandHitBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
