#include "CacheHandlers/imagepool.h"
#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/videofilehandler.h"
#include "FileCacheHandlers/videoframeloader.h"
#include "core/Private/Tasks/tasktestutils.h"
#include "core/signalcounter.h"
#include "support/regressioninputs.h"
#include "videotestsupport.h"

#include <QFile>
#include <QScopeGuard>

#include <random>
#include <set>

namespace {

const QStringList gH264{"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p"};

class VideoStreams : public VideoFixture
{
protected:
    QString makeH264(const QString& name, QSize size = sSize, double seconds = 2,
                     const QStringList& more = {})
    {
        const QString path = clipPath(name);
        kelotest::makeClip(path, size, 25, seconds, gH264 + more);
        return path;
    }

    void writeText(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a video\n");
    }
};

// each failure names the file
TEST_F(VideoStreams, RefusesWhatItCannotShowNamingTheFile)
{
    const QString text = clipPath("text.mp4");
    writeText(text);
    const QString sound = clipPath("tone.wav");
    kelotest::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", sound});
    const QString fast = clipPath("fast.mp4");
    kelotest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=2000:duration=0.01", "-c:v",
                         "mpeg4", fast});
    const QString raw = clipPath("raw.mpeg");
    kelotest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=0.2", "-c:v",
                         "libx264", "-f", "h264", raw});
    const QString wide = clipPath("wide.avi");
    kelotest::runFfmpeg({"-f", "lavfi", "-i", "color=c=red:size=16400x8:rate=25:duration=0.08",
                         "-c:v", "ffv1", wide});
    const struct
    {
        QString path;
        std::string cause;
    } cases[] = {
        {clipPath("missing.mp4"), "Could not open file"}, {text, "Could not open file"},
        {sound, "Could not retrieve video stream"},       {fast, "Invalid video frame rate 2000"},
        {raw, "neither a frame count nor a duration"},    {wide, "16400 x 8 pixels"},
    };
    for (const auto& c : cases) {
        const std::string chain =
            kelotest::failureChainOf([&]() { VideoStreamsData::sOpen(c.path); });
        EXPECT_NE(chain.find(c.cause), std::string::npos) << chain;
        EXPECT_NE(chain.find(c.path.toStdString()), std::string::npos) << chain;
    }
    // what an error box says names the file that would not open, and why
    try {
        VideoStreamsData::sOpen(clipPath("missing.mp4"));
        ADD_FAILURE() << "a missing file opened";
    } catch (const std::exception& e) {
        EXPECT_EQ(gInnermostMessage(e),
                  "Could not open file " + clipPath("missing.mp4") + ": No such file or directory");
    }
}

TEST_F(VideoStreams, ReadsForwardWithinASecondAndSeeksBeyond)
{
    open(makeH264("clip.mp4"));
    ASSERT_FALSE(load(10).isNull());
    EXPECT_EQ(seeks(), 0) << "the first frames follow the one decoded on opening";
    ASSERT_FALSE(load(11).isNull());
    EXPECT_EQ(seeks(), 0);
    // past a second from the last frame read ahead of 11 too
    ASSERT_FALSE(load(11 + VideoFrameHandler::sAheadFrames + 26).isNull());
    EXPECT_EQ(seeks(), 1);
}

class VideoPlayback : public VideoStreams
{
protected:
    void SetUp() override { openBesideTheTool(makeH264("clip.mp4")); }
};

// Frames asked for one after another, as playback asks, are decoded a few frames ahead on
// the same input; each lands under its own number as the tool decodes it.
TEST_F(VideoPlayback, DecodesAheadOfFramesAskedForInOrder)
{
    constexpr int ahead = VideoFrameHandler::sAheadFrames;
    for (int frame = 0; frame < 5; frame++)
        ASSERT_FALSE(load(frame).isNull()) << frame;
    ASSERT_TRUE(waitIdle());
    QList<int> decoded;
    for (int frame = 0; frame <= 4 + ahead; frame++)
        decoded << frame;
    EXPECT_EQ(cachedFrames(), decoded);
    EXPECT_EQ(wrongCachedFrames(), QList<int>());
    EXPECT_EQ(seeks(), 0);
    EXPECT_EQ(data->loaderCount(), 0);

    // every other frame, as a video played twice as fast: ahead at that step (the frames
    // between are decoded on the way and kept)
    data->clearCache();
    ASSERT_FALSE(load(20).isNull());
    ASSERT_FALSE(load(22).isNull());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(cachedFrames().contains(22 + 2 * ahead));
    EXPECT_FALSE(cachedFrames().contains(23 + 2 * ahead));
    EXPECT_EQ(wrongCachedFrames(), QList<int>());

    // nothing ahead while memory runs short
    data->clearCache();
    scheduler.enterCriticalMemoryState();
    ASSERT_FALSE(load(23).isNull());
    ASSERT_FALSE(load(24).isNull());
    scheduler.finishCriticalMemoryState();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cachedFrames().last(), 24);
}

// A jump after frames asked for in order cancels what was queued ahead and nobody asked
// for, never a frame asked for meanwhile, and reads the right frames.
TEST_F(VideoPlayback, JumpAfterPlaybackStillReadsTheRightFrames)
{
    ASSERT_FALSE(load(0).isNull());
    ASSERT_FALSE(load(1).isNull());
    // 3 is being read ahead; asked for now (by a caller that does not wait on it), the
    // jump to 40 must not cancel it
    frames->scheduleFrameLoad(3);
    ASSERT_TRUE(loadAll({40}));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(cached(3).isNull());
    EXPECT_FALSE(cached(40).isNull());
    EXPECT_FALSE(cachedFrames().contains(3 + VideoFrameHandler::sAheadFrames))
        << "the jump cancels what was to be read ahead of 3";
    EXPECT_EQ(wrongCachedFrames(), QList<int>());
    EXPECT_EQ(data->loaderCount(), 0);
    for (const int frame : {20, 21, 22, 7})
        EXPECT_EQ(load(frame), expected.at(frame)) << frame;
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(wrongCachedFrames(), QList<int>());
}

// Reading ahead ends when the box or the file goes: nothing is left running or holding
// the input, and nothing read lands after the file was reloaded. The disk thread is held
// meanwhile, as other reading holds it, so that what is read ahead still waits when the box
// or the file goes.
TEST_F(VideoPlayback, ReadingAheadStopsWhenTheBoxOrTheFileGoes)
{
    const struct
    {
        const char* what;
        bool boxGoes;
    } cases[] = {{"box", true}, {"file", false}};
    for (const auto& c : cases) {
        data->clearCache();
        frames = SelfRef::sCreate<VideoFrameHandler>(data);
        const std::weak_ptr<VideoStreamsData> input = frames->getStreams();
        ASSERT_FALSE(load(0).isNull()) << c.what;
        // the task keeps its gate; a failing check leaves no thread waiting on it
        const auto gate = std::make_shared<taskstest::Gate>();
        const auto release = qScopeGuard([gate]() { gate->open(); });
        const auto hold = StdSelfRef::sCreate<taskstest::HddTask>([gate]() { gate->pass(); });
        hold->queTask();
        ASSERT_TRUE(kelotest::waitUntil([&]() { return hold->processed() > 0; })) << c.what;
        // frame 1 asked for, and those after it read ahead
        ASSERT_TRUE(frames->scheduleFrameLoad(1)) << c.what;
        EXPECT_EQ(data->loaderCount(), 1 + VideoFrameHandler::sAheadFrames) << c.what;
        const int cachedBefore = data->getCacheHandler().count();
        if (c.boxGoes)
            frames.reset();
        else
            data->clearCache();
        EXPECT_EQ(data->loaderCount(), 0) << c.what;
        gate->open();
        ASSERT_TRUE(waitIdle()) << c.what;
        EXPECT_EQ(data->getCacheHandler().count(), c.boxGoes ? cachedBefore : 0) << c.what;
        if (c.boxGoes) {
            EXPECT_TRUE(input.expired()) << "the input stays open";
        }
    }
}

TEST_F(VideoStreams, SwappedFrameComesBackFromItsTemporaryFile)
{
    open(makeH264("clip.mp4"));
    const QImage shown = load(5);
    ASSERT_FALSE(shown.isNull());
    ImageCacheContainer* const container = frames->getFrameAtFrame(5);
    container->scheduleSaveToTmpFile();
    ASSERT_TRUE(waitIdle());
    container->free_RAM_k();
    ASSERT_FALSE(container->storesDataInMemory());
    EXPECT_NE(frames->scheduleFrameLoad(5), nullptr) << "the frame is read back, not decoded";
    ASSERT_TRUE(waitIdle());
    // the temporary file keeps the pixels in its own layout
    EXPECT_EQ(cached(5).convertToFormat(shown.format()), shown);
    EXPECT_EQ(frames->scheduleFrameLoad(5), nullptr);
}

TEST_F(VideoStreams, ReadersNotYetHandedOutRunInFrameOrder)
{
    open(makeH264("clip.mp4"));
    const auto at10 = frames->addFrameLoader(10);
    const auto at30 = frames->addFrameLoader(30);
    const auto at20 = frames->addFrameLoader(20);
    EXPECT_EQ(at20->unfinishedDependencies(), 1);
    EXPECT_EQ(at30->unfinishedDependencies(), 2);
    QList<int> order;
    for (const auto& loader : {at10, at30, at20}) {
        const int frame = loader->targetFrame();
        loader->addDependent({[&order, frame]() { order << frame; }, nullptr});
        loader->queTask();
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(order, (QList<int>{10, 20, 30}));
    EXPECT_EQ(seeks(), 0);
}

// Frames convert into pixels the cache let go, which go back once the cache lets them go
// again; a reused buffer holds another frame's pixels until the conversion overwrites it.
TEST_F(VideoStreams, FramesReusePixelsTheCacheLetGoAndStayRight)
{
    // frames large enough for the pool
    const QSize size(512, 512);
    openBesideTheTool(makeH264("large.mp4", size, 0.4), size);
    const int count = frames->getFrameCount();
    ASSERT_EQ(count, expected.count());
    QList<int> all;
    for (int frame = 0; frame < count; frame++)
        all << frame;
    const auto pixelsOfAll = [&]() {
        std::set<const uchar*> pixels;
        for (int frame = 0; frame < count; frame++) {
            EXPECT_EQ(cached(frame), expected.at(frame)) << frame;
            pixels.insert(cached(frame).constBits());
        }
        return pixels;
    };
    ImagePool::sClear();
    ASSERT_TRUE(loadAll(all));
    ASSERT_TRUE(waitIdle());
    const auto first = pixelsOfAll();
    EXPECT_EQ(int(first.size()), count);
    data->clearCache();
    EXPECT_EQ(ImagePool::sKeptCount(), count);

    // the last buffer given back serves first: frames meet buffers that held others
    ASSERT_TRUE(loadAll(all));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(pixelsOfAll(), first);
    EXPECT_EQ(ImagePool::sKeptCount(), 0);
    data->clearCache();
    EXPECT_EQ(ImagePool::sKeptCount(), count);
    ImagePool::sClear();
}

TEST_F(VideoStreams, ShortFileIsCorrectedByOneRead)
{
    const QString path = makeH264("clip.mkv");
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() / 2));
    const auto expected = kelotest::decodedFrames(path, sSize);
    open(path);
    const int counted = frames->getFrameCount();
    ASSERT_GT(counted, expected.count()) << "the header still counts the whole clip";
    const auto updates = countOf(data.get(), &VideoDataHandler::frameCountUpdated);

    load(counted - 1);
    const int last = frames->getFrameCount() - 1;
    EXPECT_EQ(*updates, 1);
    EXPECT_EQ(seeks(), 1);
    // frames that lost what they refer to are left out by both, so numbers run past the
    // tool's count of frames; the last is the same
    EXPECT_GE(last, expected.count() - 1);
    EXPECT_EQ(cached(last), kelotest::premultiplied(expected.last()));
    EXPECT_EQ(frames->scheduleFrameLoad(counted - 1), nullptr) << "past the count: nothing";
}

// Garbage in the middle of a clip: every frame is asked for, no failure leaves a loader,
// at most one is reported, and the frames before the damage show as the tool decodes them.
TEST_F(VideoStreams, DamagedMiddleLeavesTheFramesBeforeItReadable)
{
    const QString path = makeH264("clip.mkv");
    const auto intact = kelotest::decodedFrames(path, sSize);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    std::mt19937 random(34);
    QByteArray garbage(int(file.size() / 8), Qt::Uninitialized);
    for (char& c : garbage)
        c = char(random());
    file.seek(file.size() / 2);
    file.write(garbage);
    file.close();
    kelotest::clearShownMessages();
    open(path);
    QList<int> all;
    for (int frame = 0; frame < frames->getFrameCount(); frame++)
        all << frame;
    ASSERT_TRUE(loadAll(all));
    ASSERT_TRUE(waitIdle());
    EXPECT_LE(kelotest::shownMessages().count(), 1);
    for (int frame = 0; frame < 10; frame++)
        EXPECT_EQ(cached(frame), kelotest::premultiplied(intact.at(frame))) << frame;
}

// A stream of 5/256 frames a second whose frames do not decode: the rate is kept, and
// searching back for frame 1 ends in at most one reported failure.
TEST_F(VideoStreams, RateBelowOneASecondStaysReadable)
{
    kelotest::clearShownMessages();
    open(kelotest::regressionInput("video-fps-below-one.avi"));
    ASSERT_TRUE(frames);
    EXPECT_DOUBLE_EQ(frames->getStreams()->fps, 5. / 256);
    loadAll({1, 0});
    ASSERT_TRUE(waitIdle());
    EXPECT_LE(kelotest::shownMessages().count(), 1);
}

// The joined file changes size midway: each frame converts at its own size.
TEST_F(VideoStreams, StreamThatChangesSizeConvertsEachFrameAtItsOwn)
{
    const QString small = makeH264("small.mpeg", {320, 240}, 0.4, {"-f", "mpegts"});
    const QString large = makeH264("large.mpeg", {640, 480}, 0.4, {"-f", "mpegts"});
    const auto bytes = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    for (const auto& [first, second] : {std::pair{small, large}, {large, small}}) {
        const QString joined = clipPath("joined.mpeg");
        QFile file(joined);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes(first) + bytes(second));
        file.close();
        open(joined);
        QList<QSize> sizes;
        for (int frame = 0; frame < frames->getFrameCount(); frame++) {
            const QImage image = load(frame);
            if (!image.isNull() && !sizes.contains(image.size()))
                sizes << image.size();
        }
        EXPECT_FALSE(sizes.isEmpty());
        for (const QSize& size : sizes)
            EXPECT_TRUE(size == QSize(320, 240) || size == QSize(640, 480)) << size.width();
        waitIdle();
        frames.reset();
        data.reset();
    }
}

TEST_F(VideoStreams, ReloadDuringALoadNeverShowsTheOldFrames)
{
    const QString path = makeH264("clip.mp4");
    const QString blue = clipPath("blue.mp4");
    kelotest::runFfmpeg(QStringList{"-f", "lavfi", "-i", "color=c=blue:size=160x120:duration=2"} +
                        gH264 + QStringList{blue});
    QList<QImage> expected;
    for (const QImage& frame : kelotest::decodedFrames(blue, sSize))
        expected << kelotest::premultiplied(frame);
    const auto handler = FilesHandler::sInstance->getFileHandler<VideoFileHandler>(path);
    ASSERT_TRUE(handler && handler->dataHandler());
    data = handler->dataHandler();
    frames = SelfRef::sCreate<VideoFrameHandler>(data, handler);
    for (int frame = 0; frame < 30; frame++)
        frames->scheduleFrameLoad(frame);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(blue, path));
    handler->reloadAction();
    ASSERT_EQ(handler->dataHandler(), data) << "the path keeps its data";
    frames = SelfRef::sCreate<VideoFrameHandler>(data, handler);
    QList<int> first;
    for (int frame = 0; frame < 30; frame++)
        first << frame;
    ASSERT_TRUE(loadAll(first));
    ASSERT_TRUE(waitIdle());
    EXPECT_GE(data->getCacheHandler().count(), 30);
    for (const auto& entry : data->getCacheHandler().containers())
        EXPECT_EQ(cached(entry.first.min), expected.at(entry.first.min)) << entry.first.min;
    FilesHandler::sInstance->clear();
}

TEST_F(VideoStreams, FindsSoundAnywhereAmongTheStreams)
{
    const QString silent = makeH264("silent.mkv", sSize, 0.2);
    const QString withSound = clipPath("sound.mkv");
    kelotest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:duration=0.2", "-f", "lavfi",
                         "-i", "sine=duration=0.2", "-map", "0", "-map", "1", "-c:v", "libx264",
                         withSound});
    EXPECT_FALSE(hasSound(silent.toUtf8().constData()));
    EXPECT_TRUE(hasSound(withSound.toUtf8().constData()));
    EXPECT_NE(kelotest::failureOf([&]() {
                  hasSound(clipPath("none.mkv").toUtf8().constData());
              }).find("Could not open file"),
              std::string::npos);
}

} // namespace
