#include "app/renderfixture.h"

#include "Animators/coloranimator.h"
#include "Private/Tasks/kcustomcputask.h"
#include "Private/Tasks/taskscheduler.h"
#include "Render/outputsettingsprofile.h"
#include "Sound/soundcomposition.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "support/filesizelimit.h"
#include "support/kelotest.h"
#include "support/smallmachine.h"
#include "support/videoclips.h"
#include "support/watchdog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using kelotest::ChildRun;
using kelotest::childRuns;
using kelotest::decodedFrames;
using kelotest::probedStreams;
using kelotest::says;
using kelotest::SmallMachine;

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
        // a job read from a project holds what no dialog takes
        {"frame range backwards",
         [&qtrle](RenderInstanceSettings& job, const QString& dir) {
             qtrle(job, dir);
             job.getRenderSettings().minFrame = 9;
             job.getRenderSettings().maxFrame = 2;
         },
         "out.mov", RenderState::error, "Frame range 9 to 2 runs backwards", 1},
        {"resolution below the dialog's",
         [&qtrle](RenderInstanceSettings& job, const QString& dir) {
             qtrle(job, dir);
             job.getRenderSettings().resolution = 0.001;
         },
         "out.mov", RenderState::error, "Resolution 0.1 % is not within 1 % to 1000 %", 1},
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

// A sequence whose first picture does not fit on the disk fails there, while the scene still
// hands in pictures: the failing step closed the file under them, and the next picture's
// conversion ran without its converter and crashed.
TEST_F(RenderToFileTest, SequenceStoppedByAFailureLeavesNoPartOfAPictureAndSaysHowMany)
{
    const OutputSettings pictures = videoOutput("image2", "png", AV_PIX_FMT_RGBA);
    // a render that fits first, as a user's earlier one: the start's checks are answered
    RenderInstanceSettings* const first = newJob(pictures, path("first%05d.png"));
    ASSERT_EQ(render(*first), RenderState::finished) << first->getRenderError().toStdString();
    for (const QString& picture : entries())
        ASSERT_TRUE(QFile::remove(path(picture)));
    // Scenes none of whose frames is drawn yet: they come in after the failure. The crash
    // needed a picture to come in just as the step closed the file, so several try.
    for (int attempt = 0; attempt < 64; attempt++) {
        scene = newScene({{0, 10.}, {kLastFrame, 54.}});
        RenderInstanceSettings* const job = newJob(pictures, path("seq%05d.png"));
        RenderState state;
        {
            // no picture fits
            kelotest::FileSizeLimit limit(1);
            state = render(*job);
        }
        EXPECT_EQ(state, RenderState::error);
        EXPECT_TRUE(job->getRenderError().contains("File too large"))
            << job->getRenderError().toStdString();
        EXPECT_TRUE(job->getRenderError().contains("(0 whole frames written)"))
            << job->getRenderError().toStdString();
        EXPECT_EQ(entries(), QStringList());
    }
}

// A start whose read-back check cannot write for the machine's file size limit fails saying
// so, and once the limit is lifted the same choice renders: the failure was the machine's, not
// the choice's (it was kept for the run as the container refusing the choice).
TEST_F(RenderToFileTest, AFileSizeLimitAtTheStartRefusesNoChoiceForLater)
{
    // a choice no other test renders, so that this start checks it
    const OutputSettings output = videoOutput("image2", "bmp", AV_PIX_FMT_BGR24);
    RenderInstanceSettings* const refused = newJob(output, path("refused%05d.bmp"));
    {
        kelotest::FileSizeLimit limit(1);
        EXPECT_EQ(render(*refused), RenderState::error);
    }
    EXPECT_TRUE(refused->getRenderError().contains("File too large"))
        << refused->getRenderError().toStdString();
    RenderInstanceSettings* const job = newJob(output, path("seq%05d.bmp"));
    EXPECT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
    EXPECT_EQ(entries().count(), kLastFrame + 1);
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

// What a render changes outside itself while it runs.
struct RenderSideState
{
    bool alwaysQue;
    bool outputRendering;
    std::map<Canvas*, int> visibleScenes;
    int frame;
    qreal resolution;
    bool schedulerCallbacks;
    iValueRange framesUseRange;
    iValueRange soundUseRange;
    bool running;

    static RenderSideState of(const Document& document, Canvas& scene, const RenderHandler& handler)
    {
        const TaskScheduler& scheduler = *TaskScheduler::sInstance;
        return {scheduler.alwaysQue(),
                scene.isRenderingOutput(),
                document.getVisibleScenes(),
                scene.getCurrentFrame(),
                scene.getResolution(),
                scheduler.hasCallbacks(),
                scene.getSceneFramesUsedRange().range(),
                scene.getSoundComposition()->useRange().range(),
                handler.outputRendering()};
    }
};

void expectSame(const RenderSideState& after, const RenderSideState& before)
{
    EXPECT_EQ(after.alwaysQue, before.alwaysQue) << "always-queue";
    EXPECT_EQ(after.outputRendering, before.outputRendering) << "output rendering";
    EXPECT_EQ(after.visibleScenes, before.visibleScenes) << "visible scenes";
    EXPECT_EQ(after.frame, before.frame) << "frame";
    EXPECT_EQ(after.resolution, before.resolution) << "resolution";
    EXPECT_EQ(after.schedulerCallbacks, before.schedulerCallbacks) << "scheduler's callbacks";
    EXPECT_EQ(after.framesUseRange, before.framesUseRange) << "frames' use range";
    EXPECT_EQ(after.soundUseRange, before.soundUseRange) << "sound's use range";
    EXPECT_EQ(after.running, before.running) << "running";
}

struct RunEndCase
{
    const char* name;
    std::function<void(RenderInstanceSettings&)> setUp;
    FileRender::End end;
    RenderState state;
};

// However a render ends, the scene and the scheduler are as they were before it, once it has
// told its end, and it tells it once. The scene renders at another resolution than it shows,
// on another frame than the job's first, and no window shows it.
TEST_F(RenderToFileTest, EveryEndPutsBackWhatTheRenderChangedAndIsToldOnce)
{
    const RunEndCase cases[] = {
        {"start refused",
         [](RenderInstanceSettings& job) {
             OutputSettings s = videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB);
             s.videoEnabled = false;
             job.setOutputSettings(s);
         },
         FileRender::End::failed, RenderState::error},
        {"stop as it starts",
         [this](RenderInstanceSettings& job) {
             FileRender& render = handler->fileRender();
             QObject::connect(&render, &FileRender::started, &job, [&render, &job] {
                 if (render.currentJob() == &job)
                     render.interrupt();
             });
         },
         FileRender::End::interrupted, RenderState::none},
        {"failure", [](RenderInstanceSettings&) { FrameConverter::sSetFailFrom(5); },
         FileRender::End::failed, RenderState::error},
        {"a frame nothing renders",
         [this](RenderInstanceSettings& job) {
             // taken out of the scenes that are queued, as no caller would
             QObject::connect(&job, &RenderInstanceSettings::renderFrameChanged, [this](int f) {
                 if (f == 5)
                     document().removeVisibleScene(scene);
             });
         },
         FileRender::End::failed, RenderState::error},
        {"stop",
         [](RenderInstanceSettings& job) {
             QObject::connect(&job, &RenderInstanceSettings::renderFrameChanged, [](int f) {
                 if (f >= 5)
                     VideoEncoder::sInterruptEncoding();
             });
         },
         FileRender::End::interrupted, RenderState::none},
        {"finish", [](RenderInstanceSettings&) {}, FileRender::End::finished,
         RenderState::finished},
    };
    qRegisterMetaType<FileRender::End>();
    document().removeVisibleScene(scene);
    for (const RunEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene->anim_setAbsFrame(7);
        scene->setResolution(0.5);
        document().actionFinished();
        TaskScheduler::sInstance->waitTillFinished();
        const RenderSideState before = RenderSideState::of(document(), *scene, *handler);
        ASSERT_FALSE(before.alwaysQue);
        ASSERT_FALSE(before.schedulerCallbacks);
        RenderInstanceSettings* const job =
            newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("out.mov"));
        job->getRenderSettings().resolution = 1;
        c.setUp(*job);
        QSignalSpy ended(&handler->fileRender(), &FileRender::ended);
        const RenderState state = render(*job);
        FrameConverter::sSetFailFrom(-1);
        EXPECT_EQ(state, c.state);
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended.at(0).at(0).value<FileRender::End>(), c.end);
        expectSame(RenderSideState::of(document(), *scene, *handler), before);
        QFile::remove(path("out.mov"));
    }
}

// Waits for the render's end; a render that does not end in time is stopped, so that the
// next case finds the encoder free.
bool waitForTheEnd(const QSignalSpy& ended, RenderHandler& handler)
{
    if (kelotest::waitUntil([&] { return ended.count() > 0; }, 20000))
        return true;
    handler.fileRender().interrupt();
    kelotest::waitUntil([&] { return !handler.outputRendering(); }, 20000);
    return false;
}

struct GoneCase
{
    const char* name;
    // what goes away once the job reported frame 5
    std::function<void(Canvas* scene, std::unique_ptr<RenderInstanceSettings>& job)> takeAway;
    const char* text;
};

// A render whose scene or job goes away ends at once as failed, saying why, with no file
// and no part of one left, the scheduler as it was and the encoder free for the next job.
TEST_F(RenderToFileTest, WhatGoesAwayUnderARenderEndsItAsFailed)
{
    const GoneCase cases[] = {
        {"Delete Scene", [](Canvas*, auto&) { RenderFixture::deleteActiveSceneLater(); },
         "The scene \"Doomed\" was deleted while it rendered"},
        {"the scene removed as its frame is reported",
         [this](Canvas* doomed, auto&) { document().removeScene(doomed->ref<Canvas>()); },
         "The scene \"Doomed\" was deleted while it rendered"},
        {"the job deleted",
         [](Canvas*, std::unique_ptr<RenderInstanceSettings>& job) {
             QTimer::singleShot(0, [&job] { job.reset(); });
         },
         "The render job was deleted while it rendered"},
    };
    qRegisterMetaType<FileRender::End>();
    Canvas* const kept = scene;
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas* const doomed = newScene({{0, 10.}, {kLastFrame, 54.}});
        doomed->prp_setName("Doomed");
        document().setActiveScene(doomed);
        auto job = std::make_unique<RenderInstanceSettings>(doomed);
        job->setOutputSettings(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB));
        job->setOutputDestination(path("doomed.mov"));
        bool taken = false;
        QObject::connect(job.get(), &RenderInstanceSettings::renderFrameChanged, [&](int f) {
            if (f < 5 || std::exchange(taken, true))
                return;
            c.takeAway(doomed, job);
        });
        kelotest::clearShownMessages();
        QSignalSpy ended(&handler->fileRender(), &FileRender::ended);
        ASSERT_TRUE(handler->renderFromSettings(job.get()));
        if (!waitForTheEnd(ended, *handler)) {
            ADD_FAILURE() << "the render waited for what went";
            continue;
        }
        QCoreApplication::processEvents();
        TaskScheduler::sInstance->waitTillFinished();
        EXPECT_TRUE(taken);
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended.at(0).at(0).value<FileRender::End>(), FileRender::End::failed);
        if (job) {
            EXPECT_EQ(job->getCurrentState(), RenderState::error);
            EXPECT_EQ(job->getRenderError().toStdString(), c.text);
        }
        ASSERT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_EQ(kelotest::shownMessages().first().text.toStdString(), c.text);
        EXPECT_EQ(entries(), QStringList());
        EXPECT_FALSE(TaskScheduler::sInstance->alwaysQue());
        EXPECT_FALSE(TaskScheduler::sInstance->hasCallbacks());
        EXPECT_FALSE(handler->outputRendering());
        // the encoder takes the next job
        scene = kept;
        RenderInstanceSettings* const next =
            newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("next.mov"));
        EXPECT_EQ(render(*next), RenderState::finished);
        EXPECT_EQ(entries(), QStringList({"next.mov"}));
        QFile::remove(path("next.mov"));
    }
}

// What a failure's box finds while it is open.
struct AtTheBox
{
    bool shown = false;
    int endsTold = 0;
    bool running = true;
    bool alwaysQue = true;
    bool schedulerCallbacks = true;
    bool outputRendering = true;
    // work queued while the box is open is reported done
    bool owedCallbacksPaid = false;
};

struct BoxCase
{
    const char* name;
    std::function<void(RenderInstanceSettings& job)> setUp;
};

// The box of a failure opens once the render is over: the scene is out of output mode, the
// scheduler queues as usual and pays what it owes while the box's own loop runs, and the
// end has been told.
TEST_F(RenderToFileTest, AFailuresBoxOpensOnceTheRenderIsOver)
{
    const BoxCase cases[] = {
        {"the start refused",
         [](RenderInstanceSettings& job) {
             OutputSettings s = videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB);
             s.videoEnabled = false;
             job.setOutputSettings(s);
         }},
        {"the encoder fails", [](RenderInstanceSettings&) { FrameConverter::sSetFailFrom(5); }},
        {"a frame nothing renders",
         [this](RenderInstanceSettings& job) {
             // no window shows it: taken out of the scenes that are queued, as no caller would
             document().removeVisibleScene(scene);
             QObject::connect(&job, &RenderInstanceSettings::renderFrameChanged, [this](int f) {
                 if (f == 5)
                     document().removeVisibleScene(scene);
             });
         }},
        {"Delete Scene",
         [](RenderInstanceSettings& job) {
             QObject::connect(&job, &RenderInstanceSettings::renderFrameChanged, [](int f) {
                 if (f == 5)
                     RenderFixture::deleteActiveSceneLater();
             });
         }},
    };
    qRegisterMetaType<FileRender::End>();
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene = newScene({{0, 10.}, {kLastFrame, 54.}});
        document().setActiveScene(scene);
        const QPointer<Canvas> rendered = scene;
        RenderInstanceSettings* const job =
            newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("out.mov"));
        c.setUp(*job);
        QSignalSpy ended(&handler->fileRender(), &FileRender::ended);
        AtTheBox at;
        const MessageBoxHook old =
            gSetMessageBoxHook([&](bool, const QString&, const QString&, const QString&) {
                at.shown = true;
                at.endsTold = ended.count();
                at.running = handler->outputRendering();
                at.alwaysQue = TaskScheduler::sInstance->alwaysQue();
                at.schedulerCallbacks = TaskScheduler::sInstance->hasCallbacks();
                at.outputRendering = rendered && rendered->isRenderingOutput();
                QSignalSpy allDone(TaskScheduler::sInstance, &TaskScheduler::finishedAllQuedTasks);
                StdSelfRef::sCreate<kCustomCpuTask>(nullptr, nullptr, nullptr, nullptr)->queTask();
                at.owedCallbacksPaid =
                    kelotest::waitUntil([&] { return allDone.count() > 0; }, 5000);
            });
        const auto restore = qScopeGuard([&old] { gSetMessageBoxHook(old); });
        ASSERT_TRUE(handler->renderFromSettings(job));
        const bool over = waitForTheEnd(ended, *handler);
        kelotest::waitUntil([&] { return at.shown; }, 5000);
        FrameConverter::sSetFailFrom(-1);
        TaskScheduler::sInstance->waitTillFinished();
        ASSERT_TRUE(over);
        ASSERT_TRUE(at.shown);
        EXPECT_EQ(at.endsTold, 1);
        EXPECT_FALSE(at.running);
        EXPECT_FALSE(at.alwaysQue);
        EXPECT_FALSE(at.schedulerCallbacks);
        EXPECT_FALSE(at.outputRendering);
        EXPECT_TRUE(at.owedCallbacksPaid);
        EXPECT_EQ(entries(), QStringList());
    }
}

// An edit while a job renders drops the scene's frames rendered or rendering for its old
// state; the render asks for them again instead of waiting for them for ever.
TEST_F(RenderToFileTest, FramesAnEditDroppedAreRenderedAgain)
{
    RenderInstanceSettings* const job =
        newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("out.mov"));
    bool edited = false;
    QObject::connect(job, &RenderInstanceSettings::renderFrameChanged, [&](int f) {
        if (f < 10 || edited)
            return;
        edited = true;
        scene->getBgColorAnimator()->setColor(QColor(0, 0, 255, 255));
        document().actionFinished();
    });
    ASSERT_EQ(render(*job), RenderState::finished);
    EXPECT_TRUE(edited);
    EXPECT_EQ(probedStreams(path("out.mov")).value("0.nb_frames"), QString::number(kLastFrame + 1));
}

// A press on a number field while a job renders makes a drag, during which a scene queues
// only its current group's boxes for the canvas to follow: the job's frames still render.
TEST_F(RenderToFileTest, ADragInADockWhileAJobRendersHoldsBackNoFrame)
{
    Actions& actions = *Actions::sInstance;
    const auto released = qScopeGuard([&actions] { actions.finishSmoothChange(); });
    RenderInstanceSettings* const job =
        newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("out.mov"));
    QObject::connect(job, &RenderInstanceSettings::renderFrameChanged, [&actions](int f) {
        if (f >= 5)
            actions.smoothChange = true;
    });
    ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
    EXPECT_TRUE(actions.smoothChange);
    EXPECT_EQ(probedStreams(path("out.mov")).value("0.nb_frames"), QString::number(kLastFrame + 1));
}

// Renders in processes of their own, nothing of them cached: six circles crossing 640 x 360
// pictures.
// what a child says of its render, for the parent to count
constexpr char kStartLine[] = "render start:";
constexpr char kEndLine[] = "render end:";
const std::string kWatchdogLine = std::string(kEndLine) + " watchdog";

class FullSizeRenderRun : public RenderFixture
{
protected:
    Canvas* fullSizeScene(const int frames)
    {
        Canvas* const s = newScene({{0, 40.}, {frames - 1, 600.}});
        s->setCanvasSize(640, 360);
        s->setFrameRange({0, frames - 1});
        for (int i = 1; i < 6; i++) {
            const qreal from = 40 + 90 * i;
            addMovingCircle(s, {{0, from}, {frames - 1, 640 - from}}, 30 + 55 * i, 25 + 4 * i,
                            QColor::fromHsv(60 * i, 200, 230));
        }
        return s;
    }
};

// A check of the read-back that could not run for want of a temporary folder was kept for
// the run as the codec's answer: the job failed again, once the folder was there, until the
// program was started anew. In a process of its own, so that no check before it answered for
// the same settings and none runs while the folder is set.
constexpr char kMissingTempChild[] = "KELO_TEST_MISSING_TEMP_CHILD";
constexpr char kMissingTempEnd[] = "missing temp end:";

using ReadBackWithoutTempRun = RenderToFileTest;

TEST_F(ReadBackWithoutTempRun, AJobFailsForWantOfTheFolderAndRendersOnceItIsMade)
{
    if (qEnvironmentVariableIsEmpty(kMissingTempChild))
        GTEST_SKIP() << "ReadBackWithoutTemp runs it in a child of its own";
    const kelotest::Watchdog watchdog(50, std::string(kMissingTempEnd) + " watchdog");
    // set before any check began: nothing reads it meanwhile
    const QString temp = path("missing");
    qputenv("TMPDIR", QFile::encodeName(temp));
    RenderInstanceSettings* const job =
        newJob(videoOutput("matroska", "ffv1", AV_PIX_FMT_YUV444P), path("again.mkv"));
    ASSERT_EQ(render(*job), RenderState::error);
    EXPECT_TRUE(job->getRenderError().contains("no temporary folder"))
        << job->getRenderError().toStdString();
    EXPECT_TRUE(job->getRenderError().startsWith("Could not check that"))
        << job->getRenderError().toStdString();
    // the user makes the folder
    ASSERT_TRUE(QDir().mkpath(temp));
    EXPECT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
    EXPECT_EQ(kelotest::probedStreams(path("again.mkv")).value("0.nb_read_frames"),
              QString::number(kLastFrame + 1));
    std::printf("%s rendered\n", kMissingTempEnd);
    std::fflush(stdout);
}

TEST(ReadBackWithoutTemp, AFreshProcessRendersOnceTheFolderIsMade)
{
    const SmallMachine machine{"2 cores", 2, 0, 1};
    for (const ChildRun& run : childRuns(machine, kMissingTempChild, "ReadBackWithoutTempRun.*")) {
        EXPECT_TRUE(says(run, std::string(kMissingTempEnd) + " rendered")) << run.output;
        EXPECT_TRUE(run.passed) << run.output;
    }
}

// A render started while its scene is still drawing another frame.
constexpr int kStallFrames = 24;
// where the scene stands, still drawing, when its job starts
constexpr int kDrawnFrame = 18;
// set in the child that the stall test starts
constexpr char kStallChild[] = "KELO_TEST_STALL_CHILD";

// The child's side of RenderStall: one qtrle render of a fresh scene, started at once after
// the scene moved to another frame, while that frame draws. A render whose scheduler has
// nothing left to do while its job still runs has stalled: it is stopped and told.
class RenderStallRun : public FullSizeRenderRun
{
protected:
    enum class End
    {
        finished,
        stalled,
        other
    };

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

TEST_F(RenderStallRun, QtrleRenderStartedWhileTheSceneDrawsAnotherFrame)
{
    if (qEnvironmentVariableIsEmpty(kStallChild))
        GTEST_SKIP() << "RenderStall runs it in a child of its own";
    const kelotest::Watchdog watchdog(50, kWatchdogLine);
    scene = fullSizeScene(kStallFrames);
    scene->anim_setAbsFrame(kDrawnFrame);
    document().actionFinished();
    const QString file = path("run.mov");
    RenderInstanceSettings* const job = newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), file);
    const TaskScheduler& scheduler = *TaskScheduler::sInstance;
    std::printf("%s gpu %s, frame 0 %s\n", kStartLine,
                scheduler.tasksOut(Hardware::gpu) > 0 ? "busy" : "idle",
                scene->getSceneFramesHandler().getContainerAtFrame(0) ? "cached" : "not cached");
    const End end = renderWatched(*job);
    std::printf("%s %s\n", kEndLine,
                end == End::finished  ? "finished"
                : end == End::stalled ? "stalled"
                                      : "other");
    std::fflush(stdout);
    ASSERT_EQ(end, End::finished);
    // the container's count: every frame went into a file that was closed whole
    EXPECT_EQ(kelotest::probedStreams(file).value("0.nb_frames"), QString::number(kStallFrames));
}

// A render whose scene "Delete Scene" deletes midway.
constexpr int kDeletedFrames = 100;
// the frame the job has reported when the scene is deleted
constexpr int kDeletedFrom = 5;
// set in the child that the test of a deleted scene starts
constexpr char kDeletedChild[] = "KELO_TEST_DELETED_SCENE_CHILD";

// The child's side of RenderSceneDeleted: a qtrle render of a fresh scene, whose scene the
// user deletes once the job reported frame 5; the render is waited for 20 s, then stopped and
// told. The next job, of another scene, renders whole.
using RenderSceneDeletedRun = FullSizeRenderRun;

TEST_F(RenderSceneDeletedRun, QtrleRenderWhoseSceneIsDeletedMidway)
{
    if (qEnvironmentVariableIsEmpty(kDeletedChild))
        GTEST_SKIP() << "RenderSceneDeleted runs it in a child of its own";
    const kelotest::Watchdog watchdog(50, kWatchdogLine);
    Canvas* const kept = scene;
    scene = fullSizeScene(kDeletedFrames);
    scene->prp_setName("Doomed");
    document().setActiveScene(scene);
    RenderInstanceSettings* const job =
        newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("doomed.mov"));
    bool deleted = false;
    QObject::connect(job, &RenderInstanceSettings::renderFrameChanged, [&deleted](int f) {
        if (f >= kDeletedFrom && !std::exchange(deleted, true))
            RenderFixture::deleteActiveSceneLater();
    });
    qRegisterMetaType<FileRender::End>();
    QSignalSpy ended(&handler->fileRender(), &FileRender::ended);
    ASSERT_TRUE(handler->renderFromSettings(job));
    const bool over = waitForTheEnd(ended, *handler);
    std::printf("%s %s\n", kEndLine, over ? "ended" : "waited");
    std::fflush(stdout);
    ASSERT_TRUE(over) << "the render waited for its deleted scene";
    QCoreApplication::processEvents();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(job->getCurrentState(), RenderState::error);
    EXPECT_EQ(job->getRenderError(), "The scene \"Doomed\" was deleted while it rendered");
    EXPECT_EQ(entries(), QStringList());
    scene = kept;
    RenderInstanceSettings* const next =
        newJob(videoOutput("mov", "qtrle", AV_PIX_FMT_ARGB), path("next.mov"));
    EXPECT_EQ(render(*next), RenderState::finished);
    EXPECT_EQ(entries(), QStringList({"next.mov"}));
}

TEST(RenderStall, FreshProcessesStartedWhileTheSceneDrawsNeverStall)
{
    const SmallMachine machines[] = {
        {"2 cores", 2, 0, 6},
        {"1 core", 1, 0, 6},
        {"2 cores with two busy loops", 2, 2, 4},
    };
    for (const SmallMachine& m : machines) {
        SCOPED_TRACE(m.name);
        int stalls = 0;
        int busyStarts = 0;
        for (const ChildRun& run : childRuns(m, kStallChild, "RenderStallRun.*")) {
            if (says(run, std::string(kStartLine) + " gpu busy"))
                busyStarts++;
            if (says(run, std::string(kEndLine) + " stalled")) {
                stalls++;
                continue;
            }
            EXPECT_TRUE(run.passed) << run.output;
        }
        std::printf("%s: %d of %d runs stalled (%d started with the GPU busy)\n", m.name, stalls,
                    m.runs, busyStarts);
        EXPECT_EQ(stalls, 0);
    }
}

// "Delete Scene" while the scene's job renders ends the job at once, on a small machine in a
// fresh process as on any.
TEST(RenderSceneDeleted, FreshProcessesEndTheRenderAtOnce)
{
    const SmallMachine machines[] = {
        {"2 cores", 2, 0, 3},
        {"1 core", 1, 0, 3},
        {"2 cores with two busy loops", 2, 2, 3},
    };
    for (const SmallMachine& m : machines) {
        SCOPED_TRACE(m.name);
        int waits = 0;
        for (const ChildRun& run : childRuns(m, kDeletedChild, "RenderSceneDeletedRun.*")) {
            if (says(run, std::string(kEndLine) + " waited") || says(run, kWatchdogLine))
                waits++;
            EXPECT_TRUE(run.passed) << run.output;
        }
        std::printf("%s: %d of %d renders waited for their deleted scene\n", m.name, waits, m.runs);
        EXPECT_EQ(waits, 0);
    }
}

} // namespace
