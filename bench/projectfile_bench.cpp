#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "canvas.h"
#include "document.h"

#include "support/projectfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Saving and opening a binary project of one scene of 1,000 rectangles with 100
// keys each on their x position, against writing and reading its bytes plainly.
namespace {

constexpr int sBoxCount = 1000;
constexpr int sKeysPerBox = 100;

void fillProject(Document& document, const int keysPerBox)
{
    Canvas* const scene = document.createNewScene();
    for (int i = 0; i < sBoxCount; i++) {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setBottomRightPos(QPointF(20, 10));
        QrealAnimator* const x = box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
        for (int frame = 0; frame < keysPerBox; frame++)
            x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(i + frame * 0.5, frame, x));
        scene->addContained(box);
    }
}

// The project saved once, for the readers and the baseline.
struct SavedProject
{
    SavedProject()
    {
        Document document;
        fillProject(document, sKeysPerBox);
        kelotest::saveKl(document, path());
        QFile file(path());
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
        Document unkeyed;
        fillProject(unkeyed, 0);
        const QString unkeyedPath = dir.filePath("unkeyed.kl");
        kelotest::saveKl(unkeyed, unkeyedPath);
        bytesPerKey = double(bytes.size() - QFile(unkeyedPath).size()) / (sBoxCount * sKeysPerBox);
    }
    QString path() const { return dir.filePath("project.kl"); }

    QTemporaryDir dir;
    QByteArray bytes;
    double bytesPerKey;
};

SavedProject& savedProject()
{
    static SavedProject project;
    return project;
}

void reportFile(benchmark::State& state)
{
    state.counters["file_bytes"] = savedProject().bytes.size();
    state.counters["bytes_per_key"] = savedProject().bytesPerKey;
}

void BM_SaveKl(benchmark::State& state)
{
    // The shared project first: its set-up frees two documents, and the
    // allocator's deferred merging of those blocks is no part of a save.
    const QString path = savedProject().dir.filePath("saved.kl");
    Document document;
    fillProject(document, sKeysPerBox);
    for (auto _ : state)
        kelotest::saveKl(document, path);
    reportFile(state);
}
BENCHMARK(BM_SaveKl)->Unit(benchmark::kMillisecond);

void BM_LoadKl(benchmark::State& state)
{
    const QString path = savedProject().path();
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
    const QByteArray& bytes = savedProject().bytes;
    const QString path = savedProject().dir.filePath("plain.kl");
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
