#include "benchsettings.h"
#include "effectsloader.h"
#include "freshrun.h"
#include "glhelpers.h"
#include "iconloader.h"
#include "sharedgpu.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

// The icons without drawing any: a first pass of the baseline stays a first pass.
static void registerIconResources()
{
    Q_INIT_RESOURCE(appresources);
}

// The start-up services: the icons of one interface size and the GPU start-up.
namespace {

constexpr int kWidgetSize = 16;
constexpr int kButtonSize = 18;
// 121 PNG files and "ver"
constexpr double kIconFiles = 122;

QString iconsDir(const benchutil::BenchSettings& settings)
{
    return settings.path() + "/icons/" + QString::number(kWidgetSize);
}

void removeIcons(const benchutil::BenchSettings& settings)
{
    QDir(settings.path() + "/icons").removeRecursively();
}

// The time per file is the time of a pass divided by this count.
void reportFiles(benchmark::State& state)
{
    state.counters["files"] = kIconFiles;
}

// cold: into an empty icons folder, as a first start at a new size; warm: into a complete
// one, as every later start.
void BM_GenerateIcons(benchmark::State& state, bool cold)
{
    const benchutil::BenchSettings settings;
    // Cold starts empty, so that in a fresh process the timed pass is the SVG and PNG
    // code's first.
    if (!cold)
        IconLoader::generateAll(kWidgetSize, kButtonSize);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            removeIcons(settings);
            state.ResumeTiming();
        }
        IconLoader::generateAll(kWidgetSize, kButtonSize);
    }
    reportFiles(state);
}
BENCHMARK_CAPTURE(BM_GenerateIcons, cold, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateIcons, warm, false)->Unit(benchmark::kMillisecond);

QImage transparent(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The SVG drawn over its own copy of image.
QImage rendered(QSvgRenderer& renderer, QImage image)
{
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

QImage rendered(const QString& svg, const QImage& image)
{
    QSvgRenderer renderer(svg);
    return rendered(renderer, image);
}

QStringList entries(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The same drawings, scalings and saves with plain Qt calls, nothing looked up first.
void renderIconsPlainly(const QString& dir)
{
    QDir().mkpath(dir + "/toolbarButtons");
    for (const auto& svg : entries(":/icons/noInterpolation")) {
        const QImage bitmap(svg);
        bitmap
            .scaledToWidth(IconLoader::scaledWidth(kWidgetSize, bitmap.width()),
                           Qt::SmoothTransformation)
            .save(dir + "/" + QFileInfo(svg).fileName());
    }
    for (const auto& svg : entries(":/icons")) {
        const QSizeF size = QSizeF(QSvgRenderer(svg).defaultSize()) * (kWidgetSize / 22.0);
        rendered(svg, transparent(size.toSize()))
            .save(dir + "/" + QFileInfo(svg).baseName() + ".png");
    }
    const QSize button(kButtonSize, kButtonSize);
    const QImage unchecked =
        rendered(":/icons/toolbarButtons/uncheckedBg.svg", transparent(button));
    const QImage checked = rendered(":/icons/toolbarButtons/checkedBg.svg", transparent(button));
    const QString buttons = dir + "/toolbarButtons/";
    for (const auto& svg : entries(":/icons/toolbarButtons/checkable")) {
        const QString name = QFileInfo(svg).fileName().chopped(4);
        rendered(svg, unchecked).save(buttons + name + "Unchecked.png");
        rendered(svg, checked).save(buttons + name + "Checked.png");
    }
    for (const auto& svg : entries(":/icons/toolbarButtons/plain"))
        rendered(svg, unchecked).save(buttons + QFileInfo(svg).fileName().chopped(4) + ".png");
}

void BM_IconRenderBaseline(benchmark::State& state)
{
    const benchutil::BenchSettings settings;
    registerIconResources();
    for (auto _ : state) {
        state.PauseTiming();
        removeIcons(settings);
        state.ResumeTiming();
        renderIconsPlainly(iconsDir(settings));
    }
    reportFiles(state);
}
BENCHMARK(BM_IconRenderBaseline)->Unit(benchmark::kMillisecond);

// The first pass of a start at a new size, where the SVG and PNG code runs for the first
// time in the process: each case alone in a fresh kelo-bench, alternated, five times.
void BM_IconsFirstPass(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> cold, baseline;
        for (int i = 0; i < 5; i++) {
            for (auto [name, times] : {std::make_pair("BM_GenerateIcons/cold", &cold),
                                       std::make_pair("BM_IconRenderBaseline", &baseline)}) {
                const auto run = benchutil::runFresh(name);
                if (!run.error.isEmpty())
                    return state.SkipWithError(qPrintable(run.error));
                times->push_back(run.realTimeNs / 1e6);
            }
        }
        state.counters["cold_ms"] = benchutil::median(cold);
        state.counters["baseline_ms"] = benchutil::median(baseline);
        state.counters["cold_per_baseline"] = benchutil::median(cold) / benchutil::median(baseline);
    }
}
BENCHMARK(BM_IconsFirstPass)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EffectsLoaderInitializeGpu(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return state.SkipWithError("needs an X display (run under xvfb-run)");
    if (GL_TEXTURED_SQUARE_VBO != 0)
        return state.SkipWithError("the GPU objects exist already: run this case alone");
    for (auto _ : state) {
        benchutil::NullStream quiet;
        EffectsLoader loader(quiet);
        QElapsedTimer timer;
        timer.start();
        loader.initializeGpu();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_EffectsLoaderInitializeGpu)->UseManualTime()->Unit(benchmark::kMillisecond);

// The GPU start-up in a fresh process, first with an empty cache folder, where the driver
// compiles every shader, then with the cache that run filled.
void BM_EffectsLoaderInitializeGpuFresh(benchmark::State& state)
{
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    for (auto _ : state) {
        std::vector<double> empty, filled;
        for (int i = 0; i < 3; i++) {
            QTemporaryDir cache;
            qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
            for (auto times : {&empty, &filled}) {
                const auto run = benchutil::runFresh("BM_EffectsLoaderInitializeGpu/manual_time");
                if (!run.error.isEmpty()) {
                    qputenv("XDG_CACHE_HOME", previous);
                    return state.SkipWithError(qPrintable(run.error));
                }
                times->push_back(run.realTimeNs / 1e6);
            }
        }
        state.counters["empty_cache_ms"] = benchutil::median(empty);
        state.counters["filled_cache_ms"] = benchutil::median(filled);
    }
    qputenv("XDG_CACHE_HOME", previous);
}
BENCHMARK(BM_EffectsLoaderInitializeGpuFresh)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
