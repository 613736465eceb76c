#include "app/renderfixture.h"

#include "Private/Tasks/taskscheduler.h"
#include "Render/outputsettingsprofile.h"
#include "canvas.h"
#include "support/filesizelimit.h"
#include "support/kelotest.h"
#include "support/videoclips.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>

#include <cmath>
#include <cstdio>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kelotest::decodedFrames;
using kelotest::probedStreams;

OutputSettings videoOutput(const char* muxer, const char* encoder, AVPixelFormat format,
                           int bitrate = 0)
{
    OutputSettings s;
    s.outputFormat = muxer ? av_guess_format(muxer, nullptr, nullptr) : nullptr;
    s.videoEnabled = true;
    s.videoCodec = avcodec_find_encoder_by_name(encoder);
    s.videoPixelFormat = format;
    s.videoBitrate = bitrate;
    return s;
}

// What a file in the format shows of a premultiplied picture, as straight ARGB32: formats
// with alpha the straight colour, opaque ones the premultiplied colour over black.
QImage expectedPicture(const QImage& premultiplied, bool alpha)
{
    if (alpha)
        return premultiplied.convertToFormat(QImage::Format_ARGB32);
    QImage opaque = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < opaque.height(); y++) {
        auto line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); x++)
            line[x] |= 0xff000000;
    }
    return opaque.convertToFormat(QImage::Format_ARGB32);
}

struct Difference
{
    int most = 0;
    double psnr = 0;
};

Difference differenceOf(const QImage& a, const QImage& b)
{
    Difference d;
    double squares = 0;
    int count = 0;
    for (int y = 0; y < a.height(); y++) {
        const auto la = reinterpret_cast<const uchar*>(a.constScanLine(y));
        const auto lb = reinterpret_cast<const uchar*>(b.constScanLine(y));
        for (int i = 0; i < a.width() * 4; i++) {
            const int diff = qAbs(int(la[i]) - int(lb[i]));
            d.most = qMax(d.most, diff);
            squares += diff * diff;
            count++;
        }
    }
    const double mse = squares / count;
    d.psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    return d;
}

class RenderToFileTest : public RenderFixture
{
};

struct MatrixRow
{
    const char* name;
    const char* muxer;
    const char* encoder;
    AVPixelFormat format;
    const char* file;
    const char* codecName; // as the file's reader names it
    const char* probedFormat;
    bool alpha;
    int mostDifference; // lossless rows: per channel
    double leastPsnr;   // lossy rows
};

const MatrixRow kMatrix[] = {
    {"h264", "mp4", "libx264", AV_PIX_FMT_YUV420P, "out.mp4", "h264", "yuv420p", false, 255, 30},
    {"mpeg4", "matroska", "mpeg4", AV_PIX_FMT_YUV420P, "out.mkv", "mpeg4", "yuv420p", false, 255,
     25},
    {"vp9", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, "out.webm", "vp9", "yuv420p", false, 255, 30},
    {"qtrle", "mov", "qtrle", AV_PIX_FMT_ARGB, "out.mov", "qtrle", "argb", true, 1, 0},
    {"rawvideo", "avi", "rawvideo", AV_PIX_FMT_BGR24, "out.avi", "rawvideo", "bgr24", false, 1, 0},
    {"png", "image2", "png", AV_PIX_FMT_RGBA, "out%05d.png", "png", "rgba", true, 1, 0},
};

TEST_F(RenderToFileTest, EncoderMatrixWritesFilesThatDecodeToTheScene)
{
    for (const MatrixRow& row : kMatrix) {
        SCOPED_TRACE(row.name);
        const QString destination = path(row.file);
        RenderInstanceSettings* const job =
            newJob(videoOutput(row.muxer, row.encoder, row.format, 2000000), destination);
        ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
        const bool sequence = QString(row.muxer) == "image2";
        const QString read = sequence ? path("out%05d.png") : destination;
        const auto probed = probedStreams(read);
        EXPECT_EQ(probed.value("0.codec_name"), row.codecName);
        EXPECT_EQ(probed.value("0.pix_fmt"), row.probedFormat);
        EXPECT_EQ(probed.value("0.width"), QString::number(kWidth));
        EXPECT_EQ(probed.value("0.height"), QString::number(kHeight));
        EXPECT_EQ(probed.value("0.nb_read_frames"), QString::number(kLastFrame + 1));
        if (!sequence) {
            EXPECT_EQ(probed.value("0.r_frame_rate"), "24/1");
            EXPECT_NEAR(probed.value("duration").toDouble(), 2.0, 0.05);
        }
        const QList<QImage> frames = decodedFrames(read, {kWidth, kHeight});
        ASSERT_EQ(frames.count(), kLastFrame + 1);
        for (const int frame : {0, 23, kLastFrame}) {
            const QImage expected = expectedPicture(sceneFrame(frame), row.alpha);
            const Difference d = differenceOf(frames.at(frame), expected);
            EXPECT_LE(d.most, row.mostDifference) << "frame " << frame;
            EXPECT_GE(d.psnr, row.leastPsnr) << "frame " << frame;
        }
        // only the finished output is left
        for (const QString& entry : entries())
            EXPECT_FALSE(entry.startsWith('.') || entry.endsWith(".tmp")) << entry.toStdString();
        for (const QString& entry : entries())
            QFile::remove(path(entry));
    }
}

// The durations of a file's first video stream as its packets give them, in seconds, and
// its average frame rate.
struct VideoTimes
{
    QList<double> durations;
    AVRational averageRate{0, 1};
};

VideoTimes videoTimesOf(const QString& file)
{
    VideoTimes times;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(file).constData(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        return times;
    }
    const auto close = qScopeGuard([&] { avformat_close_input(&format); });
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (avformat_find_stream_info(format, nullptr) < 0 || index < 0) {
        ADD_FAILURE() << "no video in " << file.toStdString();
        return times;
    }
    const AVStream* const stream = format->streams[index];
    times.averageRate = stream->avg_frame_rate;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index)
            times.durations << packet->duration * av_q2d(stream->time_base);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return times;
}

// Every picture lasts its frame in the file, the last one too.
TEST_F(RenderToFileTest, EveryFrameLastsItsDurationToTheLast)
{
    const struct
    {
        const char* muxer;
        const char* encoder;
        AVPixelFormat format;
        const char* file;
    } rows[] = {
        // with pictures sent ahead of their turn
        {"mp4", "libx264", AV_PIX_FMT_YUV420P, "out.mp4"},
        {"mov", "qtrle", AV_PIX_FMT_ARGB, "out.mov"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        RenderInstanceSettings* const job =
            newJob(videoOutput(row.muxer, row.encoder, row.format), path(row.file));
        ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
        const VideoTimes times = videoTimesOf(path(row.file));
        EXPECT_EQ(times.averageRate.num, 24);
        EXPECT_EQ(times.averageRate.den, 1);
        ASSERT_EQ(times.durations.count(), kLastFrame + 1);
        for (int i = 0; i < times.durations.count(); i++)
            EXPECT_NEAR(times.durations.at(i), 1 / 24.0, 1e-6) << "frame " << i;
        EXPECT_NEAR(probedStreams(path(row.file)).value("0.duration").toDouble(), 2.0, 1e-3);
    }
}

TEST_F(RenderToFileTest, RepeatedPictureIsWrittenForEachFrameOfTheJob)
{
    // frames 10 to 19 render alike
    scene = newScene({{0, 10.}, {10, 20.}, {19, 20.}, {kLastFrame, 54.}});
    RenderInstanceSettings* const job =
        newJob(videoOutput("avi", "rawvideo", AV_PIX_FMT_BGR24), path("held.avi"));
    job->getRenderSettings().minFrame = 15;
    job->getRenderSettings().maxFrame = 30;
    ASSERT_EQ(render(*job), RenderState::finished);
    const QList<QImage> frames = decodedFrames(path("held.avi"), {kWidth, kHeight});
    ASSERT_EQ(frames.count(), 16);
    for (int i = 1; i < 5; i++)
        EXPECT_EQ(frames.at(i), frames.at(0)) << i;
    EXPECT_NE(frames.at(5), frames.at(0));
}

TEST_F(RenderToFileTest, SceneKeepsItsFrameAndResolutionAfterRendering)
{
    scene->anim_setAbsFrame(12);
    scene->setResolution(0.5);
    RenderInstanceSettings* const job =
        newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("a.mov"));
    job->getRenderSettings().resolution = 1;
    ASSERT_EQ(render(*job), RenderState::finished);
    EXPECT_EQ(scene->getCurrentFrame(), 12);
    EXPECT_EQ(scene->getResolution(), 0.5);
    EXPECT_EQ(probedStreams(path("a.mov")).value("0.width"), QString::number(kWidth));
}

// a destination that exists before the failing job
const QByteArray kOldContent = "the file that was there";

struct FailureCase
{
    const char* name;
    std::function<void(RenderInstanceSettings&, const QString& dir)> setUp;
    const char* file;
    RenderState state;
    const char* text; // what the job's text holds
    int reports;
};

// The folder's writing is taken away for the case's length.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& dir) : mDir(QFile::encodeName(dir))
    {
        chmod(mDir.constData(), 0500);
    }
    ~ReadOnlyFolder() { chmod(mDir.constData(), 0700); }

private:
    QByteArray mDir;
};

TEST_F(RenderToFileTest, FailuresLeaveNoFileAndTheNextJobRuns)
{
    const auto qtrle = [](RenderInstanceSettings& job, const QString&) {
        job.setOutputSettings(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB));
    };
    const FailureCase cases[] = {
        {"no known suffix",
         [](RenderInstanceSettings& job, const QString&) {
             job.setOutputSettings(videoOutput(nullptr, "qtrle", AV_PIX_FMT_ARGB));
         },
         "out.nosuchsuffix", RenderState::error,
         "No AVOutputFormat provided. Could not guess AVOutputFormat from file extension", 1},
        {"no streams",
         [](RenderInstanceSettings& job, const QString&) {
             OutputSettings s = videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB);
             s.videoEnabled = false;
             job.setOutputSettings(s);
         },
         "out.mov", RenderState::error, "No streams to render", 1},
        {"no encoder",
         [](RenderInstanceSettings& job, const QString&) {
             job.setOutputSettings(videoOutput("mov", "nosuchencoder", AV_PIX_FMT_ARGB));
         },
         "out.mov", RenderState::error, "Video is enabled without an encoder", 1},
        {"pixel format not listed",
         [](RenderInstanceSettings& job, const QString&) {
             job.setOutputSettings(videoOutput("image2", "png", AV_PIX_FMT_YUV420P));
         },
         "out%05d.png", RenderState::error,
         "Video pixel format yuv420p is not one encoder png takes", 1},
        {"odd size",
         [](RenderInstanceSettings& job, const QString&) {
             job.setOutputSettings(videoOutput("mp4", "libx264", AV_PIX_FMT_YUV420P));
             job.getRenderSettings().resolution = 0.5;
             job.getTargetCanvas()->setCanvasSize(1001, 501);
         },
         "out.mp4", RenderState::error,
         "Video size 501 x 251 does not suit yuv420p: width and height must be even", 1},
        {"missing folder", qtrle, "missing/out.mov", RenderState::error,
         "No such file or directory", 1},
        {"unwritable folder", qtrle, "out.mov", RenderState::error, "Permission denied", 1},
        {"disk full", qtrle, "out.mov", RenderState::error, "No space left on device", 1},
        {"file size limit", qtrle, "out.mov", RenderState::error, "File too large", 1},
        {"conversion fails midway", qtrle, "out.mov", RenderState::error,
         "Could not allocate frame data", 1},
        {"stop midway", qtrle, "out.mov", RenderState::none, "", 0},
    };
    const QString dir = path("");
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = c.name;
        // permissions do not hold back the superuser
        if (name == "unwritable folder" && geteuid() == 0)
            continue;
        const QString destination = path(c.file);
        const bool hasFolder = QFileInfo(destination).dir().exists();
        if (hasFolder) {
            QFile old(destination);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(kOldContent);
        }
        scene->setCanvasSize(kWidth, kHeight);
        scene->anim_setAbsFrame(3);
        // the job renders at another resolution than the scene shows
        scene->setResolution(0.5);
        RenderInstanceSettings* const job = newJob(OutputSettings(), destination);
        c.setUp(*job, dir);
        kelotest::clearShownMessages();
        std::unique_ptr<ReadOnlyFolder> readOnly;
        std::unique_ptr<kelotest::FileSizeLimit> limit;
        QMetaObject::Connection stop;
        if (name == "unwritable folder")
            readOnly = std::make_unique<ReadOnlyFolder>(dir);
        else if (name == "file size limit")
            limit = std::make_unique<kelotest::FileSizeLimit>(20000);
        else if (name == "disk full")
            EncoderOutput::sSetWriteLimit(20000);
        else if (name == "conversion fails midway")
            FrameConverter::sSetFailFrom(5);
        else if (name == "stop midway")
            stop = QObject::connect(job, &RenderInstanceSettings::renderFrameChanged, [](int f) {
                if (f >= 5)
                    VideoEncoder::sInterruptEncoding();
            });
        const RenderState state = render(*job);
        EncoderOutput::sSetWriteLimit(-1);
        FrameConverter::sSetFailFrom(-1);
        QObject::disconnect(stop);
        readOnly.reset();
        limit.reset();
        EXPECT_EQ(state, c.state);
        if (c.state == RenderState::error) {
            EXPECT_TRUE(job->getRenderError().contains(c.text))
                << job->getRenderError().toStdString();
        }
        EXPECT_EQ(kelotest::shownMessages().count(), c.reports);
        // the queue and the box word a failure alike
        if (c.reports == 1 && !kelotest::shownMessages().isEmpty()) {
            EXPECT_EQ(kelotest::shownMessages().first().text.toStdString(),
                      job->getRenderError().toStdString());
        }
        EXPECT_EQ(entries(), hasFolder ? QStringList({c.file}) : QStringList());
        QFile old(destination);
        EXPECT_EQ(old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray(),
                  hasFolder ? kOldContent : QByteArray());
        EXPECT_EQ(scene->getCurrentFrame(), 3);
        EXPECT_EQ(scene->getResolution(), 0.5);
        EXPECT_FALSE(VideoEncoder::sEncoding());
        QFile::remove(destination);
    }
    // the encoder takes the next job
    scene->setCanvasSize(kWidth, kHeight);
    scene->setResolution(1);
    RenderInstanceSettings* const next =
        newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("next.mov"));
    EXPECT_EQ(render(*next), RenderState::finished);
}

// A rendered file is made as any new file is, and one rendered over keeps its mode.
TEST_F(RenderToFileTest, RenderedFileTakesTheUmaskOrTheModeOfTheFileItReplaces)
{
    const struct
    {
        const char* name;
        mode_t mask;
        int existing; // the mode of the file there before, -1 for none
        mode_t expected;
    } cases[] = {
        {"new under 022", 022, -1, 0644},
        {"new under 027", 027, -1, 0640},
        {"over a shared file", 077, 0664, 0664},
        {"over a private file", 022, 0600, 0600},
    };
    const mode_t maskBefore = umask(022);
    const auto restore = qScopeGuard([&] { umask(maskBefore); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString destination = path("moded.avi");
        QFile::remove(destination);
        if (c.existing >= 0) {
            QFile old(destination);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            ASSERT_EQ(chmod(QFile::encodeName(destination).constData(), mode_t(c.existing)), 0);
        }
        umask(c.mask);
        RenderInstanceSettings* const job =
            newJob(videoOutput("avi", "rawvideo", AV_PIX_FMT_BGR24), destination);
        const RenderState state = render(*job);
        umask(022);
        ASSERT_EQ(state, RenderState::finished) << job->getRenderError().toStdString();
        struct stat info;
        ASSERT_EQ(stat(QFile::encodeName(destination).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected);
    }
}

// A sequence into a folder that takes no file fails before its first picture, naming the
// folder and the reason, as a single file does.
TEST_F(RenderToFileTest, SequenceIntoAFolderItCannotWriteFailsAtTheStartNamingIt)
{
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(path("")).mkdir("locked"));
    const struct
    {
        const char* name;
        const char* folder;
        const char* reason;
        bool needsUser; // permissions do not hold back the superuser
    } cases[] = {
        {"missing folder", "missing", "No such file or directory", false},
        {"a file for a folder", "plain", "Not a directory", false},
        {"folder without writing", "locked", "Permission denied", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUser && geteuid() == 0)
            continue;
        const QString folder = path(c.folder);
        ReadOnlyFolder readOnly(path("locked"));
        RenderInstanceSettings* const job =
            newJob(videoOutput("image2", "png", AV_PIX_FMT_RGBA), folder + "/seq%05d.png");
        QSignalSpy frames(job, &RenderInstanceSettings::renderFrameChanged);
        kelotest::clearShownMessages();
        EXPECT_EQ(render(*job), RenderState::error);
        const QString error = job->getRenderError();
        EXPECT_EQ(error, "Could not write in " + folder + ": " + c.reason) << error.toStdString();
        EXPECT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_EQ(frames.count(), 0);
    }
    EXPECT_EQ(entries(), QStringList({"locked", "plain"}));
}

TEST_F(RenderToFileTest, SequenceStoppedByAFailureLeavesNoPartOfAPictureAndSaysHowMany)
{
    RenderInstanceSettings* const job =
        newJob(videoOutput("image2", "png", AV_PIX_FMT_RGBA), path("seq%05d.png"));
    RenderState state;
    {
        // no picture fits
        kelotest::FileSizeLimit limit(1);
        state = render(*job);
    }
    EXPECT_EQ(state, RenderState::error);
    EXPECT_TRUE(job->getRenderError().contains("File too large"))
        << job->getRenderError().toStdString();
    EXPECT_TRUE(job->getRenderError().contains("(0 whole frames written)"));
    EXPECT_EQ(entries(), QStringList());
}

// Pictures convert side by side, yet a failed one stops the sequence just before it: the
// frames ahead of it are all on disk, none after it.
TEST_F(RenderToFileTest, SequenceStopsAtTheFrameWhoseConversionFailed)
{
    RenderInstanceSettings* const job =
        newJob(videoOutput("image2", "png", AV_PIX_FMT_RGBA), path("seq%05d.png"));
    FrameConverter::sSetFailFrom(6);
    kelotest::clearShownMessages();
    const RenderState state = render(*job);
    FrameConverter::sSetFailFrom(-1);
    EXPECT_EQ(state, RenderState::error);
    EXPECT_TRUE(job->getRenderError().contains("Could not allocate frame data"))
        << job->getRenderError().toStdString();
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    const QStringList written = entries();
    EXPECT_TRUE(
        job->getRenderError().contains(QString("(%1 whole frames written)").arg(written.count())))
        << job->getRenderError().toStdString();
    QStringList expected;
    for (int i = 0; i < written.count(); i++)
        expected << QString("seq%1.png").arg(i + 1, 5, 10, QChar('0'));
    EXPECT_EQ(written, expected);
    EXPECT_LE(written.count(), 6);
}

// A scene whose encoder falls behind its frames: six circles crossing 640 x 360 pictures.
constexpr int kStallFrames = 100;
constexpr int kStallRuns = 20;
// set in the child that the stall test starts
constexpr char kStallChild[] = "KELO_TEST_STALL_CHILD";

// The child's side of RenderStall: one qtrle render after the other on the threads the parent
// chose. A render whose scheduler has nothing left to do while its job still runs has
// stalled: it is stopped and counted, and the next goes on, so the child always ends.
class RenderStallRun : public RenderFixture
{
protected:
    enum class End
    {
        finished,
        stalled,
        other
    };

    Canvas* fullSizeScene()
    {
        Canvas* const s = newScene({{0, 40.}, {kStallFrames - 1, 600.}});
        s->setCanvasSize(640, 360);
        s->setFrameRange({0, kStallFrames - 1});
        for (int i = 1; i < 6; i++) {
            const qreal from = 40 + 90 * i;
            addMovingCircle(s, {{0, from}, {kStallFrames - 1, 640 - from}}, 30 + 55 * i, 25 + 4 * i,
                            QColor::fromHsv(60 * i, 200, 230));
        }
        return s;
    }

    End renderWatched(RenderInstanceSettings& job)
    {
        VideoEncoderEmitter* const e = encoder->getEmitter();
        QSignalSpy finished(e, &VideoEncoderEmitter::encodingFinished);
        QSignalSpy stopped(e, &VideoEncoderEmitter::encodingInterrupted);
        QSignalSpy failed(e, &VideoEncoderEmitter::encodingFailed);
        QSignalSpy startFailed(e, &VideoEncoderEmitter::encodingStartFailed);
        const auto ended = [&] {
            return finished.count() + stopped.count() + failed.count() + startFailed.count() > 0;
        };
        handler->renderFromSettings(&job);
        QElapsedTimer wall;
        wall.start();
        QElapsedTimer idle;
        while (!ended() && wall.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!TaskScheduler::sAllTasksFinished())
                idle.invalidate();
            else if (!idle.isValid())
                idle.start();
            else if (idle.elapsed() > 2000)
                break;
        }
        if (ended())
            return finished.count() == 1 ? End::finished : End::other;
        VideoEncoder::sInterruptEncoding();
        EXPECT_TRUE(kelotest::waitUntil(ended, 10000)) << "a stopped render went on";
        return End::stalled;
    }
};

TEST_F(RenderStallRun, QtrleRendersOfAFullSizeScene)
{
    if (qEnvironmentVariableIsEmpty(kStallChild))
        GTEST_SKIP() << "RenderStall runs it in a child of its own";
    scene = fullSizeScene();
    int stalls = 0;
    int others = 0;
    int broken = 0;
    for (int run = 0; run < kStallRuns; run++) {
        const QString file = path(QString("run%1.mov").arg(run));
        RenderInstanceSettings* const job =
            newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), file);
        switch (renderWatched(*job)) {
        case End::stalled:
            stalls++;
            continue;
        case End::other:
            others++;
            continue;
        case End::finished:
            break;
        }
        const auto streams = kelotest::probedStreams(file);
        // the container's count: every frame went into a file that was closed whole
        if (streams.value("0.nb_frames") != QString::number(kStallFrames))
            broken++;
        QFile::remove(file);
    }
    std::printf("stalled runs: %d of %d\n", stalls, kStallRuns);
    EXPECT_EQ(stalls, 0);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(broken, 0) << "files without all their frames";
}

// A small machine: the render of RenderStallRun in a copy of this program with two CPU threads,
// pinned to two cores. Bounded: the child stops its stalled renders, and is killed if it
// still does not end.
class PinnedProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
            return;
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; cpu++) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &two);
                taken++;
            }
        }
        sched_setaffinity(0, sizeof(two), &two);
    }
};

TEST(RenderStall, QtrleRendersOnTwoPinnedThreadsNeverStall)
{
    PinnedProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kStallChild, "1");
    environment.insert("KELO_TEST_CPU_THREADS", "2");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RenderStallRun.*"});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(105000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const std::string output = child.readAll().toStdString();
    ASSERT_TRUE(ended) << "the child outlived its own watchdogs\n" << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_NE(output.find("stalled runs: 0 of"), std::string::npos) << output;
}

} // namespace
