#include "Boxes/paintbox.h"
#include "Graphics/kcanvas.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Paint/simplebrushwrapper.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "painttarget.h"
#include "penbrush.h"
#include "undoredostack.h"

#include <QPainter>

#include <benchmark/benchmark.h>
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>

#include <cmath>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kEvents = 500;

// Dabs counted on their way to the surface, whichever surface it is.
MyPaintSurfaceDrawDabFunction gDrawDab = nullptr;
long long gDabs = 0;

int countingDrawDab(MyPaintSurface* self, float x, float y, float radius, float r, float g, float b,
                    float opaque, float hardness, float eraser, float aspect, float angle,
                    float lockAlpha, float colorize)
{
    gDabs++;
    return gDrawDab(self, x, y, radius, r, g, b, opaque, hardness, eraser, aspect, angle, lockAlpha,
                    colorize);
}

void countDabsOf(MyPaintSurface* surface)
{
    if (surface->draw_dab == &countingDrawDab)
        return;
    gDrawDab = surface->draw_dab;
    surface->draw_dab = &countingDrawDab;
}

// classic/pen of the 1.0 collection at radius 8
std::shared_ptr<SimpleBrushWrapper> pen()
{
    return benchutil::pen(8);
}

// the fixed sine path: event i of kEvents, 8 ms apart
QPointF eventPos(int i)
{
    const double x = 200 + i * 6.5;
    return {x, 1000 + 600 * std::sin(i / 40.)};
}

void reportDabs(benchmark::State& state, long long dabs)
{
    state.counters["dabs"] = double(dabs) / double(state.iterations());
    state.counters["dabs_per_second"] =
        benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
}

// libmypaint's own surface of fixed tiles over the whole 4K frame: the baseline.
void BM_BrushStrokeFixed(benchmark::State& state)
{
    const auto brush = pen();
    if (!brush)
        return state.SkipWithError("no classic/pen brush");
    MyPaintFixedTiledSurface* const fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
    MyPaintSurface* const surface = mypaint_fixed_tiled_surface_interface(fixed);
    countDabsOf(surface);
    gDabs = 0;
    for (auto _ : state) {
        MyPaintBrush* const b = brush->getBrush();
        mypaint_brush_reset(b);
        mypaint_brush_new_stroke(b);
        for (int i = 0; i < kEvents; i++) {
            const QPointF pos = eventPos(i);
            mypaint_surface_begin_atomic(surface);
            mypaint_brush_stroke_to(b, surface, float(pos.x()), float(pos.y()), 1, 0, 0,
                                    i ? 0.008 : 1.0);
            MyPaintRectangle roi;
            mypaint_surface_end_atomic(surface, &roi);
        }
    }
    reportDabs(state, gDabs);
    mypaint_surface_unref(surface);
}

// The same stroke sent to a scene's paint target as the paint tool sends it, the
// "Paint" step recorded: on a new paint box (fresh), or again on the same (repaint).
void BM_BrushStroke(benchmark::State& state, bool fresh)
{
    const auto brush = pen();
    if (!brush)
        return state.SkipWithError("no classic/pen brush");
    TaskScheduler scheduler(1);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    PaintTarget& target = scene->getPaintTarget();
    qsptr<PaintBox> box;
    const auto newBox = [&]() {
        if (box)
            box->removeFromParent_k();
        box = SelfRef::sCreate<PaintBox>();
        scene->addContained(box);
        target.setPaintBox(box.get());
        countDabsOf(target.currentSurface()->surface().getMyPaintSurface());
    };
    newBox();
    gDabs = 0;
    for (auto _ : state) {
        // Older steps leave the history as a long session's do: their tiles go
        // back for the next strokes.
        state.PauseTiming();
        scene->newUndoRedoSet();
        scene->getUndoRedoStack()->clear();
        if (fresh)
            newBox();
        state.ResumeTiming();
        unsigned long time = 1000;
        target.paintPress(eventPos(0), time, 1, 0, 0, brush.get());
        for (int i = 1; i < kEvents; i++)
            target.paintMove(eventPos(i), time += 8, 1, 0, 0, brush.get());
        target.paintRelease();
    }
    reportDabs(state, gDabs);
    box->removeFromParent_k();
}
BENCHMARK(BM_BrushStrokeFixed)->Name("BM_BrushStroke/fixed")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BrushStroke, fresh, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BrushStroke, repaint, false)->Unit(benchmark::kMillisecond);

// A picture over the whole 4K frame: bands of colour whose coverage varies.
QImage painting(int seed)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 40; i++) {
        painter.setBrush(QColor::fromHsv((seed * 50 + i * 9) % 360, 200, 220, 60 + (i * 37) % 190));
        painter.drawEllipse(
            QPointF((i * 397 + seed * 211) % kWidth, (i * 263 + seed * 97) % kHeight),
            300 + (i * 31) % 400, 200 + (i * 17) % 300);
    }
    return image;
}

// A scene in paint mode on a paint box with five 4K painted keys at frames 0, 5,
// 10, 15 and 20.
struct OnionScene
{
    OnionScene() : document(scheduler), scene(document.createNewScene())
    {
        scene->setCanvasSize(kWidth, kHeight);
        box = SelfRef::sCreate<PaintBox>();
        scene->addContained(box);
        for (const int frame : {0, 5, 10, 15, 20}) {
            const auto key = StdSelfRef::sCreate<ASKey>(frame, box->getSurface());
            key->dSurface().loadPixmap(painting(frame));
            box->getSurface()->anim_appendKey(key);
        }
        scene->anim_setAbsFrame(10);
        scene->setCanvasMode(CanvasMode::paint);
        scene->addBoxToSelection(box.get());
    }

    void draw(QImage& view)
    {
        kCanvas canvas(&view);
        scene->getPaintTarget().draw(&canvas, QMatrix(), 1, view.rect(), kFilterQuality::none,
                                     true);
    }

    // as many CPU threads as kelo's: the onion skin's tint runs on them
    TaskScheduler scheduler;
    Document document;
    Canvas* scene;
    qsptr<PaintBox> box;
};

// Each iteration moves the scene between frames 10 and 11 (change) or leaves it
// (redraw), then draws the paint target with its onion skin into a 4K view.
void BM_OnionFrameChange(benchmark::State& state, bool change)
{
    OnionScene onion;
    QImage view(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // the view as the user saw it before: skins set up and drawn once
    onion.draw(view);
    int frame = 10;
    for (auto _ : state) {
        if (change) {
            frame = frame == 10 ? 11 : 10;
            onion.scene->anim_setAbsFrame(frame);
        }
        view.fill(Qt::white);
        onion.draw(view);
        benchmark::DoNotOptimize(view.constBits());
    }
    state.counters["skins"] = onion.scene->getPaintTarget().onionSkin().fPrev.fSkins.count() +
                              onion.scene->getPaintTarget().onionSkin().fNext.fSkins.count();
}
BENCHMARK_CAPTURE(BM_OnionFrameChange, change, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OnionFrameChange, redraw, false)->Unit(benchmark::kMillisecond);

// QPainter drawing 4K images untinted into one 4K image: the five keys, or three
// (a surface and two sides).
void BM_OnionBaseline(benchmark::State& state)
{
    QList<QImage> images;
    for (int i = 0; i < state.range(0); i++)
        images << painting(i * 5);
    QImage view(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.fill(Qt::white);
        QPainter painter(&view);
        for (const auto& image : images)
            painter.drawImage(0, 0, image);
        painter.end();
        benchmark::DoNotOptimize(view.constBits());
    }
}
BENCHMARK(BM_OnionBaseline)->Arg(5)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
