#include "videotestsupport.h"

#include <random>

namespace {

struct Clip
{
    const char* name;
    const char* file;
    QStringList encodeArgs;
    bool alpha;
    int fps;
};

const QStringList gH264{"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p"};
const QStringList gMpeg2{"-c:v", "mpeg2video", "-g", "25", "-bf", "2"};

// Two seconds each, keyframes a second apart and B-frames where the codec has them, so
// that reading forward, seeking and backing off all happen.
const Clip gClips[] = {
    {"H264Mp4", "clip.mp4", gH264, false, 25},
    {"H264Mkv", "clip.mkv", gH264, false, 25},
    {"H264MpegTs", "clip.mpeg", gH264 + QStringList{"-f", "mpegts"}, false, 25},
    {"Mpeg2Mpg", "clip.mpg", gMpeg2 + QStringList{"-f", "mpeg"}, false, 25},
    {"Mpeg2Vob", "clip.vob", gMpeg2 + QStringList{"-f", "vob"}, false, 25},
    {"Mpeg4BFramesAvi", "clip.avi", {"-c:v", "mpeg4", "-g", "25", "-bf", "2"}, false, 25},
    {"Vp9Webm",
     "clip.webm",
     {"-c:v", "libvpx-vp9", "-g", "25", "-deadline", "realtime", "-cpu-used", "8"},
     false,
     25},
    {"Wmv2", "clip.wmv", {"-c:v", "wmv2", "-g", "25"}, false, 25},
    {"Flv", "clip.flv", {"-c:v", "flv1", "-g", "25"}, false, 25},
    {"ProRes4444",
     "clip.mov",
     {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"},
     true,
     25},
    {"QuickTimeRle", "clip.mov", {"-c:v", "qtrle", "-pix_fmt", "argb"}, true, 25},
    {"Ffv1Yuva420p", "clip.mkv", {"-c:v", "ffv1", "-pix_fmt", "yuva420p"}, true, 25},
    {"GifTransparent",
     "clip.gif",
     {"-filter_complex",
      "split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128"},
     true,
     10},
};

class VideoAgainstFfmpeg : public VideoFixture, public ::testing::WithParamInterface<Clip>
{
protected:
    void SetUp() override
    {
        const Clip& clip = GetParam();
        path = clipPath(clip.file);
        kelotest::makeClip(path, sSize, clip.fps, 2, clip.encodeArgs, clip.alpha);
        openBesideTheTool(path);
    }

    void clear()
    {
        waitIdle();
        data->clearCache();
    }

    QString path;
};

TEST_P(VideoAgainstFfmpeg, ReadsEveryFrameAsTheToolDecodesIt)
{
    const int count = frames->getFrameCount();
    // a duration estimated from timestamps (program streams) may fall short of the last
    // frames, never past them
    ASSERT_LE(count, expected.count());
    ASSERT_GE(count, expected.count() - 3);

    // forward, queued all at once as preview rendering does
    QList<int> all;
    for (int frame = 0; frame < count; frame++)
        all << frame;
    ASSERT_TRUE(loadAll(all));
    EXPECT_EQ(data->getCacheHandler().count(), count);
    EXPECT_EQ(wrongCachedFrames(), QList<int>());
    EXPECT_EQ(seeks(), 0) << "reading forward from the start never seeks";

    // random positions, each waited for; what was kept on the way is checked too
    std::mt19937 random(34);
    QList<int> missing;
    for (int i = 0; i < 100; i++) {
        clear();
        const int frame = std::uniform_int_distribution<int>(0, count - 1)(random);
        if (load(frame).isNull())
            missing << frame;
        waitIdle();
        EXPECT_EQ(wrongCachedFrames(), QList<int>()) << "after loading frame " << frame;
    }
    EXPECT_EQ(missing, QList<int>());

    // the last frames, which a threaded decoder holds until it is drained
    clear();
    for (int frame = qMax(0, count - 12); frame < count; frame++)
        EXPECT_FALSE(load(frame).isNull()) << frame;
    EXPECT_EQ(wrongCachedFrames(), QList<int>());
    EXPECT_EQ(frames->getFrameCount(), count);
}

void PrintTo(const Clip& clip, std::ostream* os)
{
    *os << clip.name;
}

INSTANTIATE_TEST_SUITE_P(Clips, VideoAgainstFfmpeg, ::testing::ValuesIn(gClips),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
