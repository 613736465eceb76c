/*
 * Times path filling, Gaussian blur, path union and path measuring on synthetic shapes. The shapes
 * are built before the timed loops, so their construction stays out of the results. Filling and
 * union each have a Qt counterpart working from the same geometry, and a pair can be compared only
 * while both halves keep the same shapes and, for the fills, the same image size, colour and
 * antialiasing.
 */
#include "Graphics/kcanvas.h"
#include "Graphics/kimagefilters.h"
#include "Graphics/kpathmeasure.h"
#include "Graphics/kpathops.h"

#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Closed paths of four cubics around random centres, the same on every run.
const QVector<kPath>& randomPaths()
{
    // Built on the first call and shared by later ones. The benchmarks call this before their
    // loops, so whichever runs first pays for the build outside its timing.
    static const QVector<kPath> sPaths = [] {
        QVector<kPath> paths;
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> x(0, 1920), y(0, 1080), r(20, 120), j(-0.5f, 0.5f);
        for (int i = 0; i < 1000; i++) {
            const float cx = x(rng), cy = y(rng), radius = r(rng);
            kPath p;
            auto at = [&](float a, float rr) {
                return kPoint(cx + std::cos(a) * rr, cy + std::sin(a) * rr);
            };
            p.moveTo(at(0, radius));
            for (int k = 0; k < 4; k++) {
                const float a0 = k * M_PI / 2, a1 = (k + 1) * M_PI / 2;
                // Both ends lie on the circle while the control points sit outside and inside it.
                // For k = 0 the arc runs from 0 to about 1.57: the first control point falls at an
                // angle of 0 to 1.0 and 1.4 radii, the second at about 0.57 to 1.57 and 0.7 radii.
                p.cubicTo(at(a0 + 0.5f + j(rng), radius * 1.4f),
                          at(a1 - 0.5f + j(rng), radius * 0.7f), at(a1, radius));
            }
            p.close();
            paths << p;
        }
        return paths;
    }();
    return sPaths;
}

void BM_FillPaths(benchmark::State& state)
{
    const QVector<kPath>& paths = randomPaths();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    kPaint paint(QColor(40, 120, 200, 160));
    paint.setAntiAlias(true);
    for (auto _ : state) {
        // The colour is translucent, so without clearing, each iteration would blend over the last
        // one's pixels. The Qt case clears too, which puts the same cost in both timings.
        image.fill(Qt::transparent);
        kCanvas canvas(&image);
        for (const kPath& p : paths)
            canvas.drawPath(p, paint);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FillPaths)->Unit(benchmark::kMillisecond);

void BM_FillPathsQtBaseline(benchmark::State& state)
{
    const QVector<kPath>& paths = randomPaths();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const kPath& p : paths) {
            // The same geometry built straight into Qt's path.
            QPainterPath q;
            kPath::Iter it(p);
            kPoint pts[4];
            // The conversion runs inside the timed loop and counts towards the Qt result. Only
            // move, cubic and close are carried over, which is all randomPaths() emits; a line
            // added there would be dropped here without notice.
            for (auto v = it.next(pts); v != kPath::Verb::done; v = it.next(pts)) {
                if (v == kPath::Verb::move)
                    q.moveTo(pts[0].x, pts[0].y);
                else if (v == kPath::Verb::cubic)
                    q.cubicTo(pts[1].x, pts[1].y, pts[2].x, pts[2].y, pts[3].x, pts[3].y);
                else if (v == kPath::Verb::close)
                    q.closeSubpath();
            }
            // QPainterPath starts with the odd-even rule, which would leave doubly wound areas of
            // a self-crossing path empty.
            q.setFillRule(Qt::WindingFill);
            painter.fillPath(q, QColor(40, 120, 200, 160));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FillPathsQtBaseline)->Unit(benchmark::kMillisecond);

void BM_Blur(benchmark::State& state)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the canvas's life before the blur loop starts working on the image it
        // draws to.
        kCanvas canvas(&image);
        kPaint paint(QColor(200, 60, 20, 220));
        paint.setAntiAlias(true);
        for (const kPath& p : randomPaths().mid(0, 200))
            canvas.drawPath(p, paint);
    }
    const float sigma = static_cast<float>(state.range(0));
    for (auto _ : state) {
        gGaussianBlur(image, sigma, sigma);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Blur)->Arg(2)->Arg(64)->Unit(benchmark::kMillisecond);

// A closed wavy ring of 500 cubics.
kPath wavyRing(float cx, float cy, float radius)
{
    kPath p;
    const int n = 500;
    // The radius swings by 5 percent, so a ring of 300 stays between 285 and 315. The factor 37
    // must stay a whole number: only then does the angle 2 pi give the starting radius again and
    // the ring meet itself.
    auto at = [&](double a) {
        const double rr = radius * (1 + 0.05 * std::sin(a * 37));
        return kPoint(cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    };
    p.moveTo(at(0));
    for (int i = 0; i < n; i++) {
        const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
        p.cubicTo(at(a0 + (a1 - a0) / 3), at(a0 + 2 * (a1 - a0) / 3), at(a1));
    }
    p.close();
    return p;
}

int segmentCount(const kPath& p)
{
    int n = 0;
    for (auto v : p.verbs())
        n += v != kPath::Verb::move && v != kPath::Verb::close;
    return n;
}

void BM_PathUnion(benchmark::State& state)
{
    // The centres are about 206 apart, less than the two radii together and far more than their
    // difference, so the outlines really cross and neither ring swallows the other.
    const kPath a = wavyRing(500, 500, 300);
    const kPath b = wavyRing(700, 550, 300);
    kPath result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gPathOp(a, b, kPathOp::unite, &result));
    }
    state.counters["segments"] = segmentCount(result);
}
BENCHMARK(BM_PathUnion)->Unit(benchmark::kMillisecond);

void BM_PathUnionQtBaseline(benchmark::State& state)
{
    const QPainterPath a = wavyRing(500, 500, 300).toQPainterPath();
    const QPainterPath b = wavyRing(700, 550, 300).toQPainterPath();
    QPainterPath result;
    for (auto _ : state) {
        result = a.united(b);
        benchmark::DoNotOptimize(result);
    }
    state.counters["segments"] = result.elementCount();
}
BENCHMARK(BM_PathUnionQtBaseline)->Unit(benchmark::kMillisecond);

// A closed outline of 64 cubics bulging in and out around a circle.
kPath sixtyFourSegmentOutline()
{
    kPath p;
    const int n = 64;
    auto at = [](double a, double r) { return kPoint(std::cos(a) * r, std::sin(a) * r); };
    p.moveTo(at(0, 200));
    for (int i = 0; i < n; i++) {
        const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
        const double bulge = i % 2 ? 170 : 260;
        p.cubicTo(at(a0 + (a1 - a0) / 3, bulge), at(a0 + 2 * (a1 - a0) / 3, bulge), at(a1, 200));
    }
    p.close();
    return p;
}

// One iteration: 10,000 positions and tangents at distances spread over the outline.
void BM_PathMeasurePosTan(benchmark::State& state)
{
    const kPath outline = sixtyFourSegmentOutline();
    const int calls = 10000;
    for (auto _ : state) {
        // Made anew in each iteration, so setting up the measure and taking the length are timed
        // along with the lookups.
        kPathMeasure measure(outline);
        const float length = measure.getLength();
        kPoint pos, tan;
        // 7919 shares no factor with 10000, so each remainder from 0 to 9999 comes up exactly
        // once: i = 1 gives 0.7919 of the length, i = 2 gives 0.5838. The largest product, about
        // 79 million, fits an int, and d stays below the full length.
        for (int i = 0; i < calls; i++) {
            // a stride coprime with the call count visits the outline out of order
            const float d = length * float((i * 7919) % calls) / calls;
            measure.getPosTan(d, &pos, &tan);
            benchmark::DoNotOptimize(pos);
            benchmark::DoNotOptimize(tan);
        }
    }
}
BENCHMARK(BM_PathMeasurePosTan)->Unit(benchmark::kMillisecond);

} // namespace
