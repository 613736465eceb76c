#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// 100 MB of the values a project file is made of, to and from memory.
namespace {

constexpr qint64 sTotalBytes = 100 * 1024 * 1024;
constexpr qint64 sBlockEvery = 1024 * 1024; // one compressed block per MB
constexpr int sBlockSize = 16 * 1024;

const QByteArray& blockSource()
{
    static const QByteArray block = [] {
        QByteArray bytes(sBlockSize, Qt::Uninitialized);
        // A painted-tile-like pattern: smooth ramps that compress moderately.
        for (int i = 0; i < sBlockSize; i++)
            bytes[i] = char((i / 7) ^ (i % 13));
        return bytes;
    }();
    return block;
}

const QString& recordName()
{
    static const QString name("Rectangle 12");
    return name;
}

// Raw values as a key or a property record holds them; mixed records add a name.
struct Record
{
    int index;
    double value;
    QPointF point;
    QColor color;
    bool flag;
    iValueRange range;
    unsigned long id;
    QString name;
};

// The values come from memory, as a document's properties hold them.
const std::vector<Record>& sourceRecords()
{
    static const std::vector<Record> records = [] {
        std::vector<Record> result;
        for (int i = 0; i < 4096; i++) {
            result.push_back({i, i * 0.5, QPointF(i, -i), QColor(i & 0xff, 20, 30), i % 2 == 0,
                              iValueRange{i, i + 24}, static_cast<unsigned long>(i), recordName()});
        }
        return result;
    }();
    return records;
}

void writeRecord(kWriteStream& s, const int i, const bool mixed)
{
    const Record& r = sourceRecords()[size_t(i) & 4095];
    s << r.index << r.value << r.point << r.color << r.flag << r.range << r.id;
    if (mixed)
        s << r.name;
}

void readRecord(kReadStream& s, const bool mixed)
{
    static Record r;
    s >> r.index >> r.value >> r.point >> r.color >> r.flag >> r.range >> r.id;
    if (mixed)
        s >> r.name;
    benchmark::DoNotOptimize(r);
}

struct Written
{
    QByteArray bytes;
    int records = 0;
    std::vector<qint64> blockAfter; // record indices followed by a block
};

Written writeToMemory(const bool blocks)
{
    Written result;
    result.bytes.reserve(int(sTotalBytes + sBlockEvery));
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::WriteOnly);
    kWriteStream s(&buffer);
    qint64 nextBlock = sBlockEvery;
    while (s.pos() < sTotalBytes) {
        writeRecord(s, result.records++, blocks);
        if (blocks && s.pos() >= nextBlock) {
            s.writeCompressed(blockSource().constData(), blockSource().size());
            result.blockAfter.push_back(result.records - 1);
            nextBlock += sBlockEvery;
        }
    }
    s.flush();
    return result;
}

void streamWrite(benchmark::State& state, const bool blocks)
{
    // Written over in place each time, so that the first touch of fresh pages
    // is not what gets measured.
    QByteArray bytes(int(sTotalBytes + sBlockEvery), 0);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    qint64 total = 0;
    for (auto _ : state) {
        buffer.seek(0);
        kWriteStream s(&buffer);
        qint64 nextBlock = sBlockEvery;
        int records = 0;
        while (s.pos() < sTotalBytes) {
            writeRecord(s, records++, blocks);
            if (blocks && s.pos() >= nextBlock) {
                s.writeCompressed(blockSource().constData(), blockSource().size());
                nextBlock += sBlockEvery;
            }
        }
        s.flush();
        total += s.pos();
    }
    state.SetBytesProcessed(total);
}

void streamRead(benchmark::State& state, const bool blocks)
{
    Written data = writeToMemory(blocks);
    QBuffer buffer(&data.bytes);
    buffer.open(QIODevice::ReadOnly);
    qint64 total = 0;
    for (auto _ : state) {
        buffer.seek(0);
        kReadStream s(&buffer);
        size_t nextBlock = 0;
        for (int i = 0; i < data.records; i++) {
            readRecord(s, blocks);
            if (nextBlock < data.blockAfter.size() && data.blockAfter[nextBlock] == i) {
                benchmark::DoNotOptimize(s.readCompressed());
                nextBlock++;
            }
        }
        total += s.pos();
    }
    state.SetBytesProcessed(total);
}

} // namespace

// Mixed values and names with a compressed 16 KB block per MB.
static void BM_StreamWrite(benchmark::State& state)
{
    streamWrite(state, true);
}
static void BM_StreamRead(benchmark::State& state)
{
    streamRead(state, true);
}
// The raw values alone: numbers, points, ranges and colours.
static void BM_StreamWriteValues(benchmark::State& state)
{
    streamWrite(state, false);
}
static void BM_StreamReadValues(benchmark::State& state)
{
    streamRead(state, false);
}

static void BM_StreamMemcpyBaseline(benchmark::State& state)
{
    std::vector<char> src(sTotalBytes, 1);
    std::vector<char> dst(sTotalBytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sTotalBytes);
}

BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StreamWriteValues)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StreamReadValues)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StreamMemcpyBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
