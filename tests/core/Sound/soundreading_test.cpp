#include "Private/Tasks/taskscheduler.h"
#include "Sound/audiostreamsdata.h"
#include "Sound/mp3infotag.h"
#include "Sound/sounddatahandler.h"
#include "Sound/soundhandler.h"
#include "soundfilefixture.h"
#include "soundtestsupport.h"
#include "support/kelotest.h"
#include "support/mp3chirps.h"
#include "support/regressioninputs.h"
#include "support/videoclips.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <cstring>

using namespace soundtest;

namespace {
constexpr int sRate = 44100;

// The blocks of the file's seconds 0 to 3, read in the order given through one stream.
QList<std::shared_ptr<Samples>> readInOrder(const QString& path, const QList<int>& order)
{
    const auto stream = AudioStreamsData::sOpen(path);
    QList<std::shared_ptr<Samples>> blocks{nullptr, nullptr, nullptr, nullptr};
    for (const int s : order)
        blocks[s] = readSecond(stream, s);
    return blocks;
}

// The lag in -range..range at which the blocks correlate best with the reference.
int bestLag(const QList<std::shared_ptr<Samples>>& blocks, const QVector<float>& reference,
            const int range)
{
    int best = 0;
    double bestSum = -1e300;
    for (int lag = -range; lag <= range; lag++) {
        double sum = 0;
        for (const auto& block : blocks) {
            const int first = block->sampleRange().min;
            for (qint64 i = 0; i < block->sampleCount(); i += 3) {
                const qint64 at = (first + i + lag) * 2;
                if (at >= 0 && at < reference.size())
                    sum += sampleAt(*block, i, 0) * reference[int(at)];
            }
        }
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

// How far the block's first count samples lie from the interleaved stereo reference, the
// block's sample 0 at the reference's sample first, and where they lie farthest.
struct Difference
{
    double worst = 0;
    qint64 at = -1;
};

Difference differenceFrom(const Samples& block, const QVector<float>& reference, const qint64 first,
                          const qint64 count)
{
    Difference difference;
    for (qint64 i = 0; i < count; i++) {
        for (int c = 0; c < 2; c++) {
            const double d = std::abs(sampleAt(block, i, c) - reference[int((first + i) * 2 + c)]);
            if (d > difference.worst)
                difference = {d, i};
        }
    }
    return difference;
}
} // namespace

class SoundReadingTest : public ::testing::TestWithParam<SoundFiles::File>
{
};

TEST_P(SoundReadingTest, SecondsInAnyOrderMatchTheWholeFileDecoded)
{
    const SoundFiles::File& file = GetParam();
    const QString path = SoundFiles::path(file.name);
    const auto& reference = SoundFiles::reference(file.name);
    const auto inOrder = readInOrder(path, {0, 1, 2, 3});
    const auto reversed = readInOrder(path, {3, 2, 1, 0});
    const auto shuffled = readInOrder(path, {2, 0, 3, 1});
    for (int s = 0; s < 4; s++) {
        const Samples& block = *inOrder[s];
        ASSERT_EQ(block.sampleRange().min, s * sRate) << s;
        // every second whole but the last, which ends with the file
        if (s < 3)
            ASSERT_EQ(block.sampleCount(), sRate) << s;
        else
            ASSERT_NEAR(double(block.sampleCount()), sRate / 2., 2048) << s;
        for (const auto& other : {reversed[s], shuffled[s]}) {
            ASSERT_EQ(other->sampleRange(), block.sampleRange()) << s;
            // a lossy decoder starts anew after a seek: only the place must agree
            if (!file.exact)
                continue;
            double worst = 0;
            for (qint64 i = 0; i < block.sampleCount(); i++)
                worst = std::max(worst, std::abs(sampleAt(block, i, 1) - sampleAt(*other, i, 1)));
            EXPECT_LT(worst, 1e-6) << "second " << s;
        }
        if (!file.exact)
            continue;
        const qint64 first = qint64(s) * sRate;
        const Difference difference = differenceFrom(
            block, reference, first, qMin(block.sampleCount(), reference.size() / 2 - first));
        EXPECT_LT(difference.worst, 1e-6) << "second " << s << " sample " << difference.at;
    }
    if (!file.exact) {
        for (const auto& blocks : {inOrder, reversed, shuffled})
            EXPECT_EQ(bestLag(blocks, reference, 64), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SoundReadingTest, ::testing::ValuesIn(SoundFiles::files()),
                         [](const auto& info) {
                             QString name = info.param.name;
                             return name.replace('.', '_').toStdString();
                         });

TEST(SoundReading, ASecondPastTheEndIsEmpty)
{
    const auto stream = AudioStreamsData::sOpen(SoundFiles::path("pink44s.wav"));
    EXPECT_NEAR(stream->durationSec, 3.5, 0.01);
    const auto past = readSecond(stream, 5);
    EXPECT_EQ(past->sampleCount(), 0);
    // and the stream reads on after it
    EXPECT_EQ(readSecond(stream, 1)->sampleCount(), sRate);
}

// A stream lasts as long as the sound its encoder was given: the delay and padding an encoder
// adds, which a container may count in its duration, are not part of it. Each tone lasts 2 s.
TEST(SoundReading, AStreamLastsAsLongAsTheSoundItsEncoderWasGiven)
{
    QStringList files;
    for (const int rate : kelotest::kMp3Rates)
        files << kelotest::mp3Chirp(rate);
    const struct
    {
        const char* name;
        QStringList encodeArgs;
    } made[] = {
        // its pre-skip counts in the container's duration
        {"tone.opus.oga", {"-c:a", "libopus"}},
        {"tone.ogg", {"-c:a", "libvorbis"}},
        {"tone.m4a", {"-c:a", "aac"}},
        {"tone.flac", {}},
        {"tone.wav", {}},
    };
    // as long as the chirps
    const double seconds = kelotest::kMp3ChirpSeconds;
    QTemporaryDir dir;
    for (const auto& file : made) {
        files << dir.filePath(file.name);
        kelotest::makeSound(files.last(), kelotest::SoundSignal::sine, 48000, 1, seconds,
                            file.encodeArgs);
    }
    for (const QString& file : files) {
        SCOPED_TRACE(QFileInfo(file).fileName().toStdString());
        EXPECT_EQ(AudioStreamsData::sOpen(file)->durationSec, seconds);
    }
}

// An MP3's info frame says how long its sound is, the encoder's delay and padding left out; a
// file cut short after the frame was written lasts what its frames hold.
TEST(SoundReading, AnMp3LastsWhatTheDecoderGivesOfIt)
{
    constexpr int kRate = 44100;
    constexpr double kSeconds = 4;
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.mp3");
    kelotest::makeSound(whole, kelotest::SoundSignal::sine, kRate, 2, kSeconds);
    const QString cut = dir.filePath("cut.mp3");
    {
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() / 2));
    }
    const double cutSeconds = kelotest::decodedSeconds(cut);
    ASSERT_LT(cutSeconds, kSeconds * 3 / 4);
    EXPECT_EQ(AudioStreamsData::sOpen(whole)->durationSec, kSeconds);
    // within the last frame, which the tool and the reader may each take or leave
    EXPECT_NEAR(AudioStreamsData::sOpen(cut)->durationSec, cutSeconds, 1152. / kRate);
}

// The info frame is read from untrusted bytes: cut anywhere, it gives no length and reads
// nothing past the cut (each cut in a buffer of its own size, for the sanitizers to see).
TEST(SoundReading, AnInfoFrameCutAnywhereReadsNothingPastTheCut)
{
    QFile file(kelotest::mp3Chirp(44100));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray start = file.read(4096);
    const auto bytes = reinterpret_cast<const uint8_t*>(start.constData());
    const int64_t id3 = Mp3InfoTag::sId3v2Length(bytes, size_t(start.size()));
    ASSERT_LT(id3 + int64_t(Mp3InfoTag::sHeadBytes), start.size());
    const QByteArray head = start.mid(int(id3), int(Mp3InfoTag::sHeadBytes));
    const auto whole =
        Mp3InfoTag::sRead(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->samples(), qRound64(kelotest::kMp3ChirpSeconds * 44100));
    for (int size = 0; size < head.size(); size++) {
        const std::unique_ptr<uint8_t[]> cut(new uint8_t[size_t(qMax(size, 1))]);
        std::memcpy(cut.get(), head.constData(), size_t(size));
        // a cut past the tag's last field leaves it whole
        const auto tag = Mp3InfoTag::sRead(cut.get(), size_t(size));
        if (tag) {
            EXPECT_EQ(tag->samples(), whole->samples()) << size;
        }
    }
}

// An MP3 whose info frame counts more frames than its bytes can hold, or far fewer than they
// hold, has a damaged header: it lasts what its frames decode to, as a file without the frame
// does, and reads as the tool decodes it (or it is refused). A 1 s tone with each count.
TEST(SoundReading, AnMp3WhoseInfoFrameMiscountsItsFramesLastsWhatItsFramesDecodeTo)
{
    QTemporaryDir dir;
    const QString made = dir.filePath("made.mp3");
    kelotest::makeSound(made, kelotest::SoundSignal::sine, sRate, 2, 1);
    QFile file(made);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // the frame count follows the tag's name and flags
    const int frame = int(Mp3InfoTag::sId3v2Length(
        reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    const int name = bytes.indexOf("Info", frame);
    ASSERT_GT(name, frame);
    ASSERT_LT(name, frame + 64);
    const int countAt = name + 8;
    const auto countIn = [&](const QByteArray& in) {
        return qFromBigEndian<quint32>(in.constData() + countAt);
    };
    const quint32 trueCount = countIn(bytes);
    ASSERT_GT(trueCount, 30u);
    const auto opensAsDecoded = [&](const quint32 count) {
        QByteArray damaged = bytes;
        qToBigEndian(count, damaged.data() + countAt);
        const QString path = dir.filePath(QString("counted%1.mp3").arg(count));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
        out.close();
        const QVector<float> expected = kelotest::referenceDecode(path, sRate, 2);
        const qint64 total = expected.count() / 2;
        ASSERT_GT(total, sRate * 99 / 100);
        std::shared_ptr<AudioStreamsData> stream;
        const std::string failure =
            kelotest::failureChainOf([&] { stream = AudioStreamsData::sOpen(path); });
        if (!stream) {
            EXPECT_NE(failure, "");
            return;
        }
        if (count == trueCount) {
            EXPECT_EQ(stream->durationSec, 1.0);
        } else {
            EXPECT_EQ(qRound64(stream->durationSec * sRate), total);
        }
        for (const int s : {0, 1}) {
            const auto block = readSecond(stream, s);
            ASSERT_TRUE(block);
            const qint64 first = qint64(s) * sRate;
            const qint64 wanted = qBound(qint64(0), total - first, qint64(sRate));
            ASSERT_GE(block->sampleCount(), wanted) << "second " << s;
            const Difference difference = differenceFrom(*block, expected, first, wanted);
            EXPECT_LT(difference.worst, 1e-6) << "second " << s << " at sample " << difference.at;
        }
    };
    for (const quint32 count : {1u, trueCount, 1500000u, 0xffffffffu}) {
        SCOPED_TRACE("counting " + std::to_string(count) + " frames");
        opensAsDecoded(count);
    }
}

// An Ogg stream whose first granule lies well after its time 0 lasts what the decoder gives
// of it, heard from its first sample.
TEST(SoundReading, AnOggStreamThatStartsLateLastsWhatTheDecoderGives)
{
    const QString path = kelotest::regressionInput("sound-opus-oga-start-10s.oga");
    const QVector<float> expected = kelotest::referenceDecode(path, sRate, 2);
    ASSERT_EQ(expected.count(), 2 * sRate);
    const auto stream = AudioStreamsData::sOpen(path);
    EXPECT_EQ(stream->durationSec, 1.0);
    const auto block = readSecond(stream, 0);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->sampleRange(), (iValueRange{0, sRate - 1}));
    const Difference difference = differenceFrom(*block, expected, 0, sRate);
    EXPECT_LT(difference.worst, 1e-6) << "at sample " << difference.at;
    EXPECT_EQ(readSecond(stream, 1)->sampleCount(), 0);
}

TEST(SoundReading, AVideoFirstFileOpensItsAudio)
{
    const QString path = SoundFiles::path("pink44s.wav") + ".mp4";
    kelotest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=2", "-i",
                         SoundFiles::path("pink44s.wav"), "-map", "0:v", "-map", "1:a", "-t", "2",
                         "-c:v", "mpeg4", "-c:a", "aac", path});
    const auto stream = AudioStreamsData::sOpen(path);
    EXPECT_EQ(stream->audioStreamIndex, 1);
    EXPECT_GT(readSecond(stream, 1)->sampleCount(), sRate - 2048);
}

TEST(SoundReading, FramesThatChangeTheirChannelCountReadAlikeFromAnyPosition)
{
    // two mono frames, then a stereo one; the demuxer learns of the second channel as it reads
    const auto stream =
        AudioStreamsData::sOpen(kelotest::regressionInput("sound-mp3-channels.mp3"));
    const auto first = readSecond(stream, 0);
    // read again after a seek, when the stream's parameters say stereo
    const auto again = readSecond(stream, 0);
    ASSERT_TRUE(first && again);
    ASSERT_EQ(again->sampleRange(), first->sampleRange());
    // the three frames of 576 samples at 8 kHz
    EXPECT_NEAR(double(first->sampleCount()), 3 * 576 * sRate / 8000., 600);
    const qint64 monoPart = 2 * 576 * sRate / 8000 - 1000;
    for (const auto& block : {first, again}) {
        for (qint64 i = 0; i < monoPart; i++)
            ASSERT_EQ(sampleAt(*block, i, 0), sampleAt(*block, i, 1)) << i;
    }
    for (qint64 i = 0; i < monoPart; i++)
        ASSERT_EQ(sampleAt(*again, i, 0), sampleAt(*first, i, 0)) << i;
}

namespace {
struct ShortFile
{
    const char* name;
    int rate;
    int channels;
    QStringList encodeArgs;
    // a regression input rather than a file made here
    bool kept;
};
// the longest block the encoder makes at these rates
constexpr qint64 kVorbisBlock = 1024;
} // namespace

// A file shorter than a second is heard from its first sample whatever its first frame's
// timestamp says, from any position, at its own rate and resampled. (Ogg stamps the first
// frame of a one-page stream a codec block late, later still once read to its end.)
TEST(SoundReading, AShortFileIsHeardFromItsFirstSampleFromAnyPosition)
{
    const QStringList vorbis{"-c:a", "libvorbis"};
    const ShortFile files[] = {
        // its first frame is stamped 256
        {"sound-ogg-vorbis-0.6s.ogg", 8000, 1, {}, true},
        {"short8s.ogg", 8000, 2, vorbis, false},
        {"short44m.ogg", 44100, 1, vorbis, false},
        {"short44s.ogg", 44100, 2, vorbis, false},
        {"short44s.wav", 44100, 2, {}, false},
        {"short44s.mp3", 44100, 2, {}, false},
    };
    QTemporaryDir dir;
    for (const ShortFile& file : files) {
        const QString path =
            file.kept ? kelotest::regressionInput(file.name) : dir.filePath(file.name);
        if (!file.kept)
            kelotest::makeSound(path, kelotest::SoundSignal::sine, file.rate, file.channels, 0.6,
                                file.encodeArgs);
        for (const int rate : {file.rate, sRate}) {
            SCOPED_TRACE(std::string(file.name) + " at " + std::to_string(rate));
            const GlobalFormat format({rate, AV_SAMPLE_FMT_FLT, 3});
            const QVector<float> expected = kelotest::referenceDecode(path, rate, 2);
            const qint64 count = expected.count() / 2;
            // fresh, after a read past the end, and again after itself
            for (const QList<int>& order : {QList<int>{0}, QList<int>{1, 0}, QList<int>{0, 0}}) {
                SCOPED_TRACE(order.count() == 1 ? "fresh" : order.first() ? "after 1" : "again");
                const auto stream = AudioStreamsData::sOpen(path);
                std::shared_ptr<Samples> block;
                for (const int s : order)
                    block = readSecond(stream, s);
                ASSERT_TRUE(block);
                ASSERT_EQ(block->sampleRange().min, 0);
                ASSERT_GE(block->sampleCount(), count);
                const Difference difference = differenceFrom(*block, expected, 0, count);
                EXPECT_LT(difference.worst, 1e-6) << "at sample " << difference.at;
                // once read to its end, the Ogg demuxer no longer trims the encoder's padding
                // of the last block
                EXPECT_LE(block->sampleCount() - count, kVorbisBlock * rate / file.rate);
            }
        }
    }
}

// Plain tones past their first second, from every position a player, a scrub or a render
// reaches them: the samples are those the tool decodes from the file.
TEST(SoundReading, PlainTonesReadPastTheirFirstSecondAsTheToolDecodesThem)
{
    struct File
    {
        QString path;
        qint64 rate;
        // the source samples a decoder may add at the end (the encoder's padding)
        qint64 padding;
        double tolerance;
    };
    QList<File> files{
        {kelotest::regressionInput("sound-mp3-44k-2s.mp3"), 44100, 1152, 1e-6},
        {kelotest::regressionInput("sound-m4a-8k-2s.m4a"), 8000, 1024, 1e-6},
        {kelotest::regressionInput("sound-ogg-vorbis-1.2s.ogg"), 8000, kVorbisBlock, 1e-6},
        // nothing trims the encoder's priming of a bare AAC stream, and the decoder decodes
        // that first frame a little otherwise after a seek than when fresh
        {kelotest::regressionInput("sound-aac-adts-8k-1s.aac"), 8000, 1024, 1e-3},
    };
    // from their start too: the low rates' first frames hold more than the encoder's delay
    for (const int rate : kelotest::kMp3Rates)
        files.append({kelotest::mp3Chirp(rate), rate, 1152, 1e-6});
    const QList<QList<int>> orders{{0, 1}, {1}, {1, 0}, {1, 1}, {2, 1, 0}, {0, 1, 2, 1}};
    for (const File& file : files) {
        const QString& path = file.path;
        const std::string name = QFileInfo(path).fileName().toStdString();
        const QVector<float> expected = kelotest::referenceDecode(path, sRate, 2);
        const qint64 total = expected.count() / 2;
        ASSERT_GT(total, sRate * 9 / 10) << name;
        for (const QList<int>& order : orders) {
            const auto stream = AudioStreamsData::sOpen(path);
            for (const int s : order) {
                SCOPED_TRACE(name + ", second " + std::to_string(s) + " of the order " +
                             std::to_string(order.first()) + "..." + std::to_string(order.count()));
                const auto block = readSecond(stream, s);
                ASSERT_TRUE(block);
                const qint64 first = qint64(s) * sRate;
                const qint64 wanted = qBound(qint64(0), total - first, qint64(sRate));
                ASSERT_GE(block->sampleCount(), wanted);
                EXPECT_LE(block->sampleCount(), wanted + file.padding * sRate / file.rate + 1);
                if (block->sampleCount() > 0) {
                    ASSERT_EQ(block->sampleRange().min, first);
                }
                const Difference difference = differenceFrom(*block, expected, first, wanted);
                EXPECT_LT(difference.worst, file.tolerance) << "at sample " << difference.at;
            }
        }
    }
}

namespace {
// Leaves the stack below the caller full of channel layouts of the custom order whose map no
// allocator gave, as a decoder's calls may leave it.
[[gnu::noinline]] void litterStack()
{
    volatile quint64 words[4096];
    // order 2 (custom) of one channel; as a map, an address nothing allocated
    for (auto& word : words)
        word = 0x0000000100000002;
}

// A sanitizer keeps the top of a frame free: the call goes two kilobytes below the caller.
template <class F> [[gnu::noinline]] void below(const F& call)
{
    volatile char pad[2048];
    pad[0] = 0;
    call();
    static_cast<void>(pad[0]);
}

template <class F> void onLitteredStack(const F& call)
{
    litterStack();
    below(call);
}
} // namespace

// Every read sets up and checks the resampler against the frames it decodes: what the stack
// held before must not reach FFmpeg as a layout to free.
TEST(SoundReading, TheResamplerIsSetUpWhateverLiesOnTheStack)
{
    // the file declares its layout, which the set-up copies
    const auto stream = AudioStreamsData::sOpen(kelotest::regressionInput("sound-m4a-8k-2s.m4a"));
    const std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                             [](AVFrame* f) { av_frame_free(&f); });
    ASSERT_TRUE(frame);
    // a frame as the stream's decoder gives it
    frame->format = stream->codecContext->sample_fmt;
    frame->sample_rate = stream->codecContext->sample_rate;
    ASSERT_EQ(av_channel_layout_copy(&frame->ch_layout, &stream->codecContext->ch_layout), 0);
    // The first call of each binds its symbol, which takes the stack the call then finds: the
    // littered calls come second.
    for (const bool littered : {false, true}) {
        const auto run = [littered](const auto& call) {
            if (littered)
                onLitteredStack(call);
            else
                call();
        };
        bool takes = false;
        run([&] { stream->resetResampler(kSoundSettings::sData()); });
        run([&] { takes = stream->resamplerTakes(*frame); });
        EXPECT_TRUE(takes);
        run([&] { stream->refitResampler(*frame); });
        takes = false;
        run([&] { takes = stream->resamplerTakes(*frame); });
        EXPECT_TRUE(takes);
    }
}

// How alike the two channels run over the samples: 1 the same, -1 opposite.
double channelCorrelation(const Samples& block, const qint64 from, const qint64 to)
{
    double lr = 0;
    double ll = 0;
    double rr = 0;
    for (qint64 i = from; i < to; i++) {
        const double l = sampleAt(block, i, 0);
        const double r = sampleAt(block, i, 1);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    return lr / std::sqrt(ll * rr);
}

TEST(SoundReading, AStreamThatTurnsStereoMidWayPlaysBothParts)
{
    // a mono second and a stereo one of opposite channels, their frames one after the other
    QTemporaryDir dir;
    const QStringList raw{"-f", "mp3", "-write_xing", "0", "-id3v2_version", "0"};
    kelotest::runFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=1"} + raw +
                        QStringList{dir.filePath("mono")});
    kelotest::runFfmpeg(
        QStringList{"-f", "lavfi", "-i", "aevalsrc=sin(880*PI*t)|-sin(880*PI*t):s=44100:d=1"} +
        raw + QStringList{dir.filePath("stereo")});
    QByteArray whole;
    for (const char* part : {"mono", "stereo"}) {
        QFile file(dir.filePath(part));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole += file.readAll();
    }
    const QString path = dir.filePath("both.mp3");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(whole);
    out.close();
    for (const QList<int>& order : {QList<int>{0, 1}, QList<int>{1, 0}, QList<int>{1, 0, 1}}) {
        const auto stream = AudioStreamsData::sOpen(path);
        QList<std::shared_ptr<Samples>> blocks{nullptr, nullptr};
        for (const int s : order)
            blocks[s] = readSecond(stream, s);
        ASSERT_EQ(blocks[0]->sampleCount(), sRate);
        ASSERT_GT(blocks[1]->sampleCount(), sRate * 3 / 4);
        EXPECT_GT(channelCorrelation(*blocks[0], 0, sRate * 9 / 10), 0.999) << order.first();
        EXPECT_LT(channelCorrelation(*blocks[1], sRate / 4, sRate * 3 / 4), -0.9) << order.first();
    }
}

struct RefusedFile
{
    const char* name;
    QStringList args;
    const char* failure;
};

void PrintTo(const RefusedFile& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedFileTest : public ::testing::TestWithParam<RefusedFile>
{
};

TEST_P(RefusedFileTest, FailsNamingWhyInsideBothWrappers)
{
    const RefusedFile& c = GetParam();
    const QString path = SoundFiles::path("pink44s.wav") + "." + c.name;
    kelotest::runFfmpeg(c.args + QStringList{path});
    std::shared_ptr<AudioStreamsData> stream;
    const std::string chain =
        kelotest::failureChainOf([&]() { stream = AudioStreamsData::sOpen(path); });
    EXPECT_FALSE(stream);
    EXPECT_NE(chain.find("Failed to set audio file path to '" + path.toStdString()),
              std::string::npos)
        << chain;
    EXPECT_NE(chain.find("Failed to setup audio stream for '"), std::string::npos) << chain;
    EXPECT_NE(chain.find(c.failure), std::string::npos) << chain;
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest,
                         ::testing::Values(RefusedFile{"silent.mp4",
                                                       {"-f", "lavfi", "-i",
                                                        "testsrc2=size=64x48:rate=10:duration=1",
                                                        "-c:v", "mpeg4"},
                                                       "Could not retrieve audio stream"}),
                         [](const auto& info) {
                             QString name = info.param.name;
                             return name.replace('.', '_').toStdString();
                         });

TEST(SoundReading, AMissingFileFailsToOpen)
{
    const std::string chain = kelotest::failureChainOf(
        [&]() { AudioStreamsData::sOpen(SoundFiles::path("pink44s.wav") + ".gone"); });
    EXPECT_NE(chain.find("Could not open file"), std::string::npos) << chain;
}

namespace {
// A 16-bit PCM WAV file whose header claims the rate and channels, with a second of silence
// at 1000 sample frames.
void writeWav(const QString& path, const quint32 rate, const quint16 channels)
{
    const quint32 dataBytes = 1000u * channels * 2;
    QByteArray bytes;
    const auto u32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    bytes.append("RIFF");
    u32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(quint16(channels * 2));
    u16(16);
    bytes.append("data");
    u32(dataBytes);
    bytes.append(QByteArray(int(dataBytes), 0));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(SoundReading, ClaimsBeyondTheLimitsAreRefusedByValue)
{
    const struct
    {
        quint32 rate;
        quint16 channels;
        const char* failure;
    } cases[] = {{1, 2, "Invalid sample rate 1 "}, {44100, 65, "Invalid channel count 65 "}};
    for (const auto& c : cases) {
        const QString path = SoundFiles::path("pink44s.wav") + QString(".%1.wav").arg(c.rate);
        writeWav(path, c.rate, c.channels);
        const std::string chain =
            kelotest::failureChainOf([&]() { AudioStreamsData::sOpen(path); });
        EXPECT_NE(chain.find(c.failure), std::string::npos) << chain;
    }
}

TEST(SoundReading, AFormatChangeDuringAReadCachesNothingStale)
{
    TaskScheduler scheduler{2};
    const QString path = SoundFiles::path("pink44s.wav");
    const auto data = FileDataCacheHandler::sCreateDataHandler<SoundDataHandler>(path);
    ASSERT_TRUE(data);
    const auto handler =
        StdSelfRef::sCreate<SoundHandler>(data.get(), AudioStreamsData::sOpen(path));
    ASSERT_TRUE(handler->addSecondReader(1));
    {
        // the reader keeps the format it was made in; its block no longer fits
        const GlobalFormat changed({48000, AV_SAMPLE_FMT_FLT, 3});
        ASSERT_TRUE(kelotest::waitUntil([&]() { return data->secondsBeingRead().isEmpty(); }));
        EXPECT_FALSE(handler->getSamplesForSecond(1));
        // read again, at the new rate
        ASSERT_TRUE(handler->addSecondReader(1));
        ASSERT_TRUE(kelotest::waitUntil([&]() { return bool(handler->getSamplesForSecond(1)); }));
        EXPECT_EQ(handler->getSamplesForSecond(1)->sampleRange(), (iValueRange{48000, 95999}));
        EXPECT_EQ(handler->audioStreamsData()->inUse, 0);
        EXPECT_EQ(handler->audioStreamsData()->swrSettings.sampleRate, 48000);
    }
    // the format went back: what was cached in the other is dropped
    EXPECT_FALSE(handler->getSamplesForSecond(1));
    scheduler.waitTillFinished();
}

TEST(SoundReading, AFailedReadStillTakesTheNextFormatChange)
{
    TaskScheduler scheduler{2};
    kelotest::clearShownMessages();
    const QString path = SoundFiles::path("pink44s.wav");
    const auto data = FileDataCacheHandler::sCreateDataHandler<SoundDataHandler>(path);
    ASSERT_TRUE(data);
    const auto handler =
        StdSelfRef::sCreate<SoundHandler>(data.get(), AudioStreamsData::sOpen(path));
    AudioStreamsData& stream = *handler->audioStreamsData();
    const kSoundSettingsData before = kSoundSettings::sData();
    {
        // no channels: the resampler is refused, on the signal and again by the read
        const GlobalFormat refused({44100, AV_SAMPLE_FMT_FLT, 0});
        EXPECT_EQ(stream.swrContext, nullptr);
        ASSERT_TRUE(handler->addSecondReader(1));
        // the reader holds the stream from its hand-out: this change waits for its end
        EXPECT_EQ(stream.inUse, 1);
        kSoundSettings::sInstance->setAll({48000, AV_SAMPLE_FMT_FLT, 3});
        EXPECT_TRUE(stream.resamplerUpdatePending);
        ASSERT_TRUE(kelotest::waitUntil([&]() { return data->secondsBeingRead().isEmpty(); }));
        EXPECT_FALSE(handler->getSamplesForSecond(1));
        EXPECT_EQ(stream.inUse, 0);
        EXPECT_FALSE(stream.resamplerUpdatePending);
        ASSERT_NE(stream.swrContext, nullptr);
        EXPECT_EQ(stream.swrSettings.sampleRate, 48000);
        ASSERT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Resampler"))
            << kelotest::shownMessages().first().text.toStdString();
        // the stream reads on in the new format
        ASSERT_TRUE(handler->addSecondReader(1));
        ASSERT_TRUE(kelotest::waitUntil([&]() { return bool(handler->getSamplesForSecond(1)); }));
        EXPECT_EQ(handler->getSamplesForSecond(1)->sampleRange(), (iValueRange{48000, 95999}));
    }
    // and follows the format back when idle
    EXPECT_EQ(stream.swrSettings, before);
    EXPECT_NE(stream.swrContext, nullptr);
    scheduler.waitTillFinished();
}
