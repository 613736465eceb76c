#include "Animators/boxtransformanimator.h"
#include "Boxes/rectanglebox.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "kevent.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
        mDocument.addVisibleScene(mScene);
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
    Document& document() { return mDocument; }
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

// What a canvas view hands the scene: left-button events in scene coordinates,
// with the grab the scene asks for.
class LeftDrag
{
public:
    explicit LeftDrag(Canvas* scene) : mScene(scene) {}

    void press(const QPointF& pos)
    {
        mPressPos = pos;
        mScene->mousePressEvent(event(pos, Qt::LeftButton, Qt::LeftButton));
    }
    void move(const QPointF& pos)
    {
        mScene->mouseMoveEvent(event(pos, Qt::NoButton, Qt::LeftButton));
    }
    void release(const QPointF& pos)
    {
        mScene->mouseReleaseEvent(event(pos, Qt::LeftButton, Qt::NoButton));
    }

private:
    kMouseEvent event(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF last = mLastPos;
        mLastPos = pos;
        return kMouseEvent(
            false, pos, last, mPressPos, mGrabbing, 1, pos.toPoint(), button, held, Qt::NoModifier,
            ++mTime, [this]() { mGrabbing = false; }, [this]() { mGrabbing = true; }, nullptr);
    }

    Canvas* const mScene;
    QPointF mPressPos;
    QPointF mLastPos;
    bool mGrabbing = false;
    unsigned long mTime = 0;
};

} // namespace

// A rubber band over half of a grid of rectangles as the user drags it: the press
// on empty space that clears the selection, the drag, and the release that selects
// what the band holds, after which the view ends the action.
static void BM_RubberBandSelect(benchmark::State& state)
{
    RectangleGrid grid(int(state.range(0)));
    Canvas* const scene = grid.scene();
    const QRectF band = grid.band();
    LeftDrag drag(scene);
    double releaseSeconds = 0;
    for (auto _ : state) {
        drag.press(band.topLeft());
        drag.move(band.topLeft() + QPointF(1, 1));
        drag.move(band.center());
        drag.move(band.bottomRight());
        const auto start = std::chrono::steady_clock::now();
        drag.release(band.bottomRight());
        grid.document().actionFinished();
        releaseSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportPerBox(state, scene->getSelectedBoxes().count());
    state.counters["release_ms"] = 1000 * releaseSeconds / double(state.iterations());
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
