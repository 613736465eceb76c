/*
 * Times how the timeline pane takes a scroll by one row and a change of selection, each beside a
 * QTreeView doing a similar job over 10,000 plain rows. One fixture builds the document, scene and
 * pane before the timed loop, and the pane and the tree view share the same scrolling loop.
 * Repaints are synchronous, and the update cases send posted events by hand, so that work falls
 * inside the iteration and not in a later event loop pass. Every case skips itself when DISPLAY is
 * empty.
 */
#include "benchsettings.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/Timeline/timelinewidget.h"
#include "GUI/scrollarea.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "sizesetter.h"
#include "swt_abstraction.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// In pixels. It sets the timeline's row size, the tree view's row height in the scroll case and
// the scroll step, so that one step moves either list by one row.
constexpr int kRowHeight = 20;

double msSince(const std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A 1600 x 500 timeline pane over count rectangles, each expanded one level, each with
// position keys at 0 and 48; its list 400 px high.
class TimelineOverRectangles
{
public:
    explicit TimelineOverRectangles(int count)
    {
        // Set before the pixmaps are loaded and the pane is built, so that neither starts out with
        // another row height.
        kSizesUI::widget.set(kRowHeight);
        BoxSingleWidget::loadStaticPixmaps();
        mScene = mDocument.createNewScene();
        mScene->setFrameRange({0, 100});
        mDocument.setActiveScene(mScene);
        for (int i = 0; i < count; i++) {
            const auto box = SelfRef::sCreate<RectangleBox>();
            box->prp_setName("r" + QString::number(i));
            QPointFAnimator* const pos = box->getBoxTransformAnimator()->getPosAnimator();
            for (const int frame : {0, 48}) {
                // The value of a key is its frame, so each box gets four keys and goes from (0, 0)
                // to (48, 48).
                for (QrealAnimator* const axis : {pos->getXAnimator(), pos->getYAnimator()})
                    axis->anim_appendKey(StdSelfRef::sCreate<QrealKey>(frame, frame, axis));
            }
            mScene->insertContained(i, box);
        }
        mPane = std::make_unique<TimelineWidget>(mDocument, nullptr);
        mPane->setWindowFlags(Qt::FramelessWindowHint);
        mPane->resize(1600, 500);
        mPane->setCurrentScene(mScene);
        mPane->show();
        QApplication::processEvents();
        for (const auto& box : mScene->getContainedBoxes()) {
            // The expanded state is held per list widget, so the abstraction for this pane's list
            // is asked for; a box without one is passed over.
            if (SWT_Abstraction* const abs = box->SWT_getAbstractionForWidget(mPane->listId()))
                abs->setContentVisible(true);
        }
        // Deliver what the expanding has posted before the list gets its final height, so none of
        // it is left for the timed loop.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        // 400 px show 20 rows of 20 px, the distance by which the bottom case of BM_TimelineScroll
        // starts above the end.
        mPane->boxesListArea()->setFixedHeight(400);
        QApplication::processEvents();
    }
    // The body runs before any member is destroyed, so the undo stack is emptied while the scene,
    // the document and the pane still exist.
    ~TimelineOverRectangles() { mScene->getUndoRedoStack()->clear(); }

    QScrollBar* bar() const { return mPane->boxesListArea()->verticalScrollBar(); }
    void repaint() { mPane->repaint(); }
    Canvas* scene() const { return mScene; }

private:
    // The order matters: members are built from the top down and destroyed in reverse. The
    // settings come before the document, the actions are given a document that already exists, and
    // the pane goes first.
    const benchutil::BenchSettings mSettings;
    Document mDocument;
    Actions mActions{mDocument};
    Canvas* mScene = nullptr;
    std::unique_ptr<TimelineWidget> mPane;
};

// One row down (or up at the end) and a synchronous repaint, per iteration; the first
// repaint is reported apart.
void scrollAndRepaint(benchmark::State& state, QScrollBar* bar, int start,
                      const std::function<void()>& repaint)
{
    bar->setValue(start);
    // The clock starts after the bar has moved, so first_ms holds the repaint alone.
    auto first = std::chrono::steady_clock::now();
    repaint();
    state.counters["first_ms"] = msSince(first);
    int step = kRowHeight;
    for (auto _ : state) {
        // Turns round when a whole step would leave the range: with a maximum of 1000, a bar at
        // 990 goes to 970 next, and a bar at 0 turns down again.
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        bar->setValue(bar->value() + step);
        repaint();
    }
}

void BM_TimelineScroll(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return state.SkipWithError("needs an X display (run under xvfb-run)");
    TimelineOverRectangles timeline(int(state.range(0)));
    // From the bottom start, 20 steps down reach the maximum exactly, and then the direction
    // turns.
    const int start = state.range(1) == 0 ? 0 : timeline.bar()->maximum() - 20 * kRowHeight;
    scrollAndRepaint(state, timeline.bar(), start, [&timeline]() { timeline.repaint(); });
}
BENCHMARK(BM_TimelineScroll)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"boxes", "bottom"})
    ->Unit(benchmark::kMillisecond);

void BM_QTreeViewScrollBaseline(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return state.SkipWithError("needs an X display (run under xvfb-run)");
    // Declared before the view, so it is destroyed after it.
    QStandardItemModel model;
    QStandardItem* const root = model.invisibleRootItem();
    for (int i = 0; i < 10000; i++)
        root->appendRow(new QStandardItem("row " + QString::number(i)));
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    // Makes the scroll bar count pixels; counted in items, a step of 20 would jump 20 rows.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setStyleSheet(QString("QTreeView::item { height: %1px; }").arg(kRowHeight));
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.resize(1600, 400);
    view.show();
    QApplication::processEvents();
    QScrollBar* const bar = view.verticalScrollBar();
    // Row 9,000 is 180,000 px down, which leaves room to scroll before the direction turns.
    const int start = state.range(0) == 0 ? 0 : 9000 * kRowHeight;
    scrollAndRepaint(state, bar, start, [&view]() { view.viewport()->repaint(); });
}
BENCHMARK(BM_QTreeViewScrollBaseline)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("bottom")
    ->Unit(benchmark::kMillisecond);

// A selection change as a canvas click makes it, then the list's one posted height and
// content pass and a synchronous repaint.
void BM_TreeUpdate(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return state.SkipWithError("needs an X display (run under xvfb-run)");
    TimelineOverRectangles timeline(int(state.range(0)));
    Canvas* const scene = timeline.scene();
    const auto& boxes = scene->getContainedBoxes();
    int i = 0;
    for (auto _ : state) {
        scene->clearBoxesSelection();
        // Goes round the first eight boxes, so each iteration selects a different box from the one
        // before.
        scene->addBoxToSelection(boxes.at(i++ % 8));
        // No event loop runs here, so the posted pass is sent now, ahead of the repaint that shows
        // its result.
        QApplication::sendPostedEvents();
        timeline.repaint();
    }
}
BENCHMARK(BM_TreeUpdate)->Arg(1000)->Arg(10000)->ArgName("boxes")->Unit(benchmark::kMillisecond);

void BM_QTreeViewUpdateBaseline(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return state.SkipWithError("needs an X display (run under xvfb-run)");
    QStandardItemModel model;
    for (int i = 0; i < 10000; i++)
        model.invisibleRootItem()->appendRow(new QStandardItem("row " + QString::number(i)));
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.resize(1600, 400);
    view.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // The row wraps at 8 while the number goes on: row 0 becomes "row 8" at i = 8 and "row 16"
        // at i = 16.
        model.item(i % 8)->setText("row " + QString::number(i));
        i++;
        QApplication::sendPostedEvents();
        view.viewport()->repaint();
    }
}
BENCHMARK(BM_QTreeViewUpdateBaseline)->Unit(benchmark::kMillisecond);

} // namespace
