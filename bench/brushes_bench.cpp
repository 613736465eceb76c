#include "benchsettings.h"
#include "paintwatch.h"

#include "GUI/BrushWidgets/brushcollectionloader.h"
#include "GUI/BrushWidgets/brushselectionwidget.h"
#include "Paint/brushescontext.h"
#include "Private/Tasks/taskscheduler.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// What any load must do: read every built-in brush file and decode its preview.
void BM_BrushFilesBaseline(benchmark::State& state)
{
    gLoadBrushCollections({}); // links the built-in resources in
    for (auto _ : state) {
        qint64 bytes = 0;
        QDirIterator it(":/brushes", {"*.myb"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            bytes += file.readAll().size();
            QImage preview(QString(path).replace(".myb", "_prev.png"));
            benchmark::DoNotOptimize(preview);
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BrushFilesBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first context loads the collections (parsed by the painting library) and its picker
// is shown until it has painted; the second only makes a context over them.
void BM_BrushCollectionsLoad(benchmark::State& state)
{
    // the user's brush folder is read too: an empty one of the benchmark's own
    const benchutil::BenchSettings settings;
    // as at start-up, where the scheduler's CPU threads are there before the first context
    TaskScheduler scheduler;
    for (auto _ : state) {
        const auto first = BrushSelectionWidget::sCreateNewContext();
        BrushSelectionWidget picker(*first);
        benchutil::PaintWatcher painted(&picker);
        picker.resize(300, 600);
        picker.show();
        if (!painted.wait())
            return state.SkipWithError("the brush picker did not paint");
    }
}
BENCHMARK(BM_BrushCollectionsLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BrushContextSecond(benchmark::State& state)
{
    const benchutil::BenchSettings settings;
    BrushSelectionWidget::sCreateNewContext();
    for (auto _ : state) {
        const auto second = BrushSelectionWidget::sCreateNewContext();
        benchmark::DoNotOptimize(second.get());
    }
}
BENCHMARK(BM_BrushContextSecond)->Unit(benchmark::kMillisecond);

} // namespace
