/*
 * Measures repainting a graph of many keyed curves, once through the timeline's KeysView and once
 * with plain QPainter calls. Both cases take their curves from randomWalks, whose fixed seed gives
 * them the same data for the same arguments. The first case sets up the document, the widgets and
 * the viewed animators and then repaints synchronously. The second maps keys to pixels itself,
 * splits each Bezier segment into straight lines and draws the lines before the key marks.
 */
#include "benchsettings.h"

#include "Animators/graphdrawing.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/Timeline/keysview.h"
#include "GUI/scrollarea.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "sizesetter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 600;
constexpr int kRowHeight = 20;

// count animators of keys smooth keys each, values a seeded random walk
std::vector<qsptr<QrealAnimator>> randomWalks(const int count, const int keys)
{
    std::mt19937 random(48);
    std::normal_distribution<double> step(0, 5);
    std::vector<qsptr<QrealAnimator>> animators;
    for (int i = 0; i < count; i++) {
        const auto animator =
            SelfRef::sCreate<QrealAnimator>(0, -1e9, 1e9, 1, "walk" + QString::number(i));
        // Each key adds a random step to the value before it, so neighbouring keys stay close and
        // the curve wanders as a whole.
        double value = 0;
        for (int f = 0; f < keys; f++) {
            value += step(random);
            animator->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, f, animator.get()));
        }
        for (int f = 0; f < keys; f++) {
            const auto key = animator->anim_getKeyAtIndex<QrealKey>(f);
            key->setC0Enabled(true);
            key->setC1Enabled(true);
            // Keys are one frame apart, so the handles start a third of the way to each neighbour:
            // key 5 gets them at about 4.67 and 5.33.
            key->setC0Frame(f - 1. / 3);
            key->setC1Frame(f + 1. / 3);
            key->makeC0C1Smooth();
        }
        animator->graph_constrainCtrlsFrameValues();
        animators.push_back(animator);
    }
    return animators;
}

void BM_GraphRepaint(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return state.SkipWithError("needs an X display (run under xvfb-run)");
    const int total = int(state.range(0));
    // The argument is the total number of keys: 1000 means 10 animators of 100 keys, 100000 means
    // 100 animators of 1000. BM_GraphCurvesBaseline has to split it the same way to stay
    // comparable.
    const int count = total == 1000 ? 10 : 100;
    const int keys = total / count;
    const benchutil::BenchSettings settings;
    kSizesUI::widget.set(kRowHeight);
    Document document;
    Actions actions(document);
    Canvas* const scene = document.createNewScene();
    ScrollArea area;
    const auto list = new BoxScrollWidget(document, &area);
    area.setWidget(list);
    // Declared after the document and the area that it works with, so it is destroyed before them.
    KeysView view(document, list);
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.resize(kWidth, kHeight);
    view.show();
    QApplication::processEvents();
    view.setCurrentScene(scene);
    // Frames count from 0, so the last key lies at keys - 1 and the range holds them all.
    view.setFramesRange({0, keys - 1});
    const auto animators = randomWalks(count, keys);
    for (const auto& animator : animators)
        view.graphAddViewedAnimator(animator.get());
    view.setGraphViewed(true);
    // The first repaint with the graph on is timed alone, outside the loop, and reported as
    // first_ms.
    const auto start = std::chrono::steady_clock::now();
    view.repaint();
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state)
        view.repaint();
}
BENCHMARK(BM_GraphRepaint)->Arg(1000)->Arg(100000)->ArgName("keys")->Unit(benchmark::kMillisecond);

// The same curves drawn by bare QPainter: each flattened in device space into a line list,
// stroked black 4 px then in its colour 2 px, its keys stamped from one picture per colour.
void BM_GraphCurvesBaseline(benchmark::State& state)
{
    const int total = int(state.range(0));
    const int count = total == 1000 ? 10 : 100;
    const int keys = total / count;
    const auto animators = randomWalks(count, keys);
    // The start values lie far outside the data, so the first animator's range replaces both.
    double low = 1e300;
    double high = -1e300;
    for (const auto& animator : animators) {
        const auto range = animator->graph_getMinAndMaxValues();
        low = std::min(low, range.first);
        high = std::max(high, range.second);
    }
    // Pixels per frame, with a margin of 40 px taken off the width: 100 keys give 1560 / 100 =
    // 15.6, and 1000 keys give 1.56.
    const double ppf = double(kWidth - 2 * kRowHeight) / keys;
    // Pixels per unit of value, chosen so that the values fill the height. It needs high above
    // low, which the random steps provide.
    const double ppv = kHeight / (high - low);
    const auto toDevice = [&](const double frame, const double value) {
        // Half a frame is added so that a key sits in the middle of its frame: with 100 keys, key
        // 0 lands at x = 10 + 7.8 = 17.8. Pixel rows count downwards, so low maps to y = 600 and
        // high to y = 0.
        return QPointF(kRowHeight / 2 + (frame + 0.5) * ppf, kHeight - (value - low) * ppv);
    };
    const QColor colors[] = {Qt::red, Qt::cyan, Qt::yellow, Qt::magenta, Qt::green};
    std::vector<QImage> stamps;
    // A stamp is a black disc of radius 6 under a coloured one of radius 5, which leaves a 1 px
    // rim. Drawing it once per colour spares the loop below two antialiased ellipses per key.
    for (const QColor& color : colors) {
        QImage stamp(16, 16, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        QPainter p(&stamp);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.setBrush(color.lighter(150));
        p.drawEllipse(QPointF(8, 8), 5, 5);
        stamps.push_back(stamp);
    }
    // opaque, as a widget's backing store is
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // Kept outside the loop so that its storage can be reused from curve to curve.
    QVector<QLineF> lines;
    for (auto _ : state) {
        image.fill(QColor(60, 60, 60));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Going from last to first leaves animator 0 on top of the others.
        for (int a = count - 1; a >= 0; a--) {
            const auto& animator = animators[a];
            lines.clear();
            // A segment needs two keys, so 100 keys give 99 segments and a single key gives none.
            for (int k = 0; k + 1 < keys; k++) {
                const auto key = animator->anim_getKeyAtIndex<QrealKey>(k);
                const auto next = animator->anim_getKeyAtIndex<QrealKey>(k + 1);
                const QPointF p0 = toDevice(k, key->getValue());
                const QPointF c1 = toDevice(key->getC1Frame(), key->getC1Value());
                const QPointF c2 = toDevice(next->getC0Frame(), next->getC0Value());
                const QPointF p1 = toDevice(k + 1, next->getValue());
                // The second differences of the control points. The second derivative of a cubic
                // Bezier runs from 6 * d1 to 6 * d2, so the longer of the two bounds how far the
                // curve bends.
                const QPointF d1 = p0 - 2 * c1 + c2;
                const QPointF d2 = c1 - 2 * c2 + p1;
                // With n equal steps in t, a chord strays from the curve by at most 0.75 * dd /
                // n^2, and n follows from setting this to the tolerance. If the tolerance were
                // 0.25, dd = 12 would give sqrt(36) = 6 lines. A straight, evenly spaced segment
                // has dd = 0, and the lower limit of 1 still draws it.
                const double dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
                // as finely as the view flattens
                const int n =
                    std::max(1, int(std::ceil(std::sqrt(0.75 * dd / GraphDrawing::sTolerance))));
                QPointF last = p0;
                for (int i = 1; i <= n; i++) {
                    const double t = double(i) / n;
                    const double u = 1 - t;
                    // At i = n, t is 1 and u is 0, so the last point is p1 and the next segment
                    // joins without a gap.
                    const QPointF next =
                        u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
                    lines << QLineF(last, next);
                    last = next;
                }
            }
            const QColor& color = colors[a % 5];
            // The 4 px black line goes first, so the 2 px coloured one leaves a black edge of 1 px
            // on either side.
            p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.drawLines(lines);
            p.setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.drawLines(lines);
            const QImage& stamp = stamps[a % 5];
            // Keys come after the lines so that they cover them. Subtracting 8 centres the 16 px
            // stamp, and rounding to whole pixels lets it be copied without resampling: x = 17.8
            // puts its left edge at 10.
            for (int k = 0; k < keys; k++) {
                const auto key = animator->anim_getKeyAtIndex<QrealKey>(k);
                const QPointF at = toDevice(k, key->getValue());
                p.drawImage(QPoint(qRound(at.x()) - 8, qRound(at.y()) - 8), stamp);
            }
        }
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_GraphCurvesBaseline)
    ->Arg(1000)
    ->Arg(100000)
    ->ArgName("keys")
    ->Unit(benchmark::kMillisecond);

} // namespace
