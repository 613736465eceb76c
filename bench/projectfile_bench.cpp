#include "document.h"
#include "klproject.h"

#include "support/projectfile.h"

#include <QFile>

#include <benchmark/benchmark.h>

// Saving and opening the shared binary project, against writing and reading its bytes
// plainly.
namespace {

using benchutil::savedKlProject;

void reportFile(benchmark::State& state)
{
    state.counters["file_bytes"] = savedKlProject().bytes.size();
    state.counters["bytes_per_key"] = savedKlProject().bytesPerKey;
}

void BM_SaveKl(benchmark::State& state)
{
    // The shared project first: its set-up frees two documents, and the
    // allocator's deferred merging of those blocks is no part of a save.
    const QString path = savedKlProject().dir.filePath("saved.kl");
    Document document;
    benchutil::fillKlProject(document, benchutil::kKlKeysPerBox);
    for (auto _ : state)
        kelotest::saveKl(document, path);
    reportFile(state);
}
BENCHMARK(BM_SaveKl)->Unit(benchmark::kMillisecond);

void BM_LoadKl(benchmark::State& state)
{
    const QString path = savedKlProject().path();
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>();
        state.ResumeTiming();
        kelotest::loadKl(*document, path);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    reportFile(state);
}
BENCHMARK(BM_LoadKl)->Unit(benchmark::kMillisecond);

// 0 writes the project's bytes to a file, 1 reads them back.
void BM_KlQFileBaseline(benchmark::State& state)
{
    const QByteArray& bytes = savedKlProject().bytes;
    const QString path = savedKlProject().dir.filePath("plain.kl");
    const bool reading = state.range(0) == 1;
    if (reading) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    for (auto _ : state) {
        QFile file(path);
        if (reading) {
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll());
        } else {
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(bytes);
        }
    }
    state.SetLabel(reading ? "read" : "write");
    reportFile(state);
}
BENCHMARK(BM_KlQFileBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
