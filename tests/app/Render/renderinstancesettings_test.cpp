/*
 * Tests a render job on its own: what it takes from its scene and keeps following, which run
 * states and error texts it holds, and how it is copied and serialised. The fixture makes scenes
 * in the one document the process shares and removes them after each test, so a job in a test body
 * is gone before its scene is. The serialisation tests share one path: a job becomes bare record
 * bytes, which are read into a fresh job and compared. Damaged and fuzzed input goes through the
 * same reader, with the format version taken from the input itself.
 */
#include "Render/renderinstancesettings.h"

#include "canvas.h"
#include "document.h"
#include "processobjects.h"
#include "support/apptestmain.h"
#include "support/kelotest.h"
#include "support/regressioninputs.h"
#include "support/streams.h"

#include <QFile>
#include <QSignalSpy>

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

using kelotest::readFrom;
using kelotest::written;

// Compares the parts, not the value, so 2/50 does not equal 1/25 and the tests also demand the
// reduced form. Argument-dependent lookup does not find an operator in this unnamed namespace for
// AVRational, which is why the tests write EXPECT_TRUE(a == b) and not EXPECT_EQ.
bool operator==(const AVRational& a, const AVRational& b)
{
    return a.num == b.num && a.den == b.den;
}

// A scene of the process's document, removed again at the end.
class RenderJobTest : public ::testing::Test
{
protected:
    // The range includes both ends: frames 0 to 199 are 200 frames, or 8 s at 25 fps.
    void SetUp() override { scene = newScene(1920, 1080, 25, {0, 199}); }
    void TearDown() override
    {
        // The document outlives the test, so a scene left in it would still be there for the next
        // one.
        for (Canvas* s : scenes)
            document().removeScene(s->ref<Canvas>());
    }

    static Document& document() { return kelotest::processObjects().document(); }

    // Adds the scene to the list TearDown walks; a scene made directly through the document would
    // not be removed.
    Canvas* newScene(int width, int height, qreal fps, const iValueRange& range)
    {
        Canvas* const s = document().createNewScene();
        s->setCanvasSize(width, height);
        s->setFps(fps);
        s->setFrameRange(range);
        scenes << s;
        return s;
    }

    QList<Canvas*> scenes;
    Canvas* scene = nullptr;
};

TEST_F(RenderJobTest, NewJobTakesTheScenesSettingsAndTimeBaseAtStart)
{
    RenderInstanceSettings job(scene);
    // A reference to the job's live settings, so the checks after renderingAboutToStart() see the
    // new time base without asking again.
    const RenderSettings& s = job.getRenderSettings();
    EXPECT_EQ(s.resolution, 1.0);
    EXPECT_EQ(s.baseFps, 25.0);
    EXPECT_EQ(s.videoFps, 25.0);
    EXPECT_EQ(s.timeStretch, 1.0);
    // Still 1/24 although the scene runs at 25 fps: the time base is derived from the rate only
    // when rendering is about to start.
    EXPECT_TRUE(s.timeBase == AVRational({1, 24}));
    EXPECT_EQ(s.baseWidth, 1920);
    EXPECT_EQ(s.baseHeight, 1080);
    EXPECT_EQ(s.videoWidth, 1920);
    EXPECT_EQ(s.videoHeight, 1080);
    EXPECT_EQ(s.minFrame, 0);
    EXPECT_EQ(s.maxFrame, 199);
    job.renderingAboutToStart();
    EXPECT_TRUE(s.timeBase == AVRational({1, 25}));
    EXPECT_EQ(job.getName(), scene->prp_getName());
    // A job without a scene has no name to borrow and gives this fixed text.
    EXPECT_EQ(RenderInstanceSettings().getName(), "-none-");
}

// The rate is a double but the time base must be an exact fraction: 23.976 is 2997/125, giving
// 125/2997, while 24000/1001 must come back as 1001/24000. The two rates differ by less than
// 0.0001, so a coarse approximation would merge them and let long renders drift.
TEST_F(RenderJobTest, TimeBaseIsTheRatesExactInverse)
{
    const struct
    {
        qreal fps;
        AVRational timeBase;
    } cases[] = {{24, {1, 24}},
                 {23.976, {125, 2997}},
                 {29.5, {2, 59}},
                 {30, {1, 30}},
                 // video rates
                 {24000.0 / 1001, {1001, 24000}},
                 {120000.0 / 1001, {1001, 120000}},
                 // the most a rate field takes
                 {299.999, {1000, 299999}}};
    for (const auto& c : cases) {
        scene->setFps(c.fps);
        // A new job for each row, since it takes the scene's rate when constructed and turns it
        // into a time base at the start.
        RenderInstanceSettings job(scene);
        job.renderingAboutToStart();
        const AVRational& got = job.getRenderSettings().timeBase;
        EXPECT_TRUE(got == c.timeBase) << c.fps << ": " << got.num << "/" << got.den;
    }
}

TEST_F(RenderJobTest, FollowsTheScenesSizeAndRate)
{
    RenderInstanceSettings job(scene);
    job.getRenderSettings().resolution = 0.5;
    scene->setCanvasSize(1001, 501);
    scene->setFps(30);
    const RenderSettings& s = job.getRenderSettings();
    // Half of 1001 is 500.5 and half of 501 is 250.5; both go up to the next whole pixel.
    EXPECT_EQ(s.videoWidth, 501);
    EXPECT_EQ(s.videoHeight, 251);
    EXPECT_EQ(s.baseFps, 30.0);
    EXPECT_EQ(s.videoFps, 30.0);
    // another scene keeps the settings, and only it is followed
    Canvas* const other = newScene(640, 480, 12, {5, 9});
    job.setTargetCanvas(other);
    EXPECT_EQ(s.baseWidth, 1001);
    // The old scene changes first: were the job still listening to it, the base width would become
    // 100 here.
    scene->setCanvasSize(100, 100);
    EXPECT_EQ(s.baseWidth, 1001);
    other->setCanvasSize(200, 100);
    EXPECT_EQ(s.baseWidth, 200);
}

TEST_F(RenderJobTest, StateKeepsTheErrorTextOnlyWithTheErrorState)
{
    RenderInstanceSettings job(scene);
    QSignalSpy changed(&job, &RenderInstanceSettings::stateChanged);
    job.setCurrentState(RenderState::error, "Disk full");
    // A text passed with a state other than error is dropped, and the earlier one stays readable
    // although the state is now none. Only the next start clears it.
    job.setCurrentState(RenderState::none, "Interrupted");
    EXPECT_EQ(job.getRenderError(), "Disk full");
    EXPECT_EQ(changed.count(), 2);
    job.renderingAboutToStart();
    EXPECT_EQ(job.getRenderError(), "");
}

TEST_F(RenderJobTest, DuplicateFollowsTheProfileOnItsOwn)
{
    const auto profile = SelfRef::sCreate<OutputSettingsProfile>();
    RenderInstanceSettings job(scene);
    job.setOutputDestination("/out/a.mp4");
    job.setOutputSettingsProfile(profile.get());
    job.getRenderSettings().minFrame = 7;
    job.setCurrentState(RenderState::error, "failed");
    RenderInstanceSettings copy(job);
    EXPECT_EQ(copy.getTargetCanvas(), scene);
    EXPECT_EQ(copy.getOutputDestination(), "/out/a.mp4");
    EXPECT_EQ(copy.getRenderSettings().minFrame, 7);
    EXPECT_EQ(copy.getCurrentState(), RenderState::none);
    EXPECT_EQ(copy.getRenderError(), "");
    // The source lets go of the profile before the profile changes, so the 1234 can reach the copy
    // only through the copy's own link to it. The source keeps the bitrate it had, 0.
    job.setOutputSettingsProfile(nullptr);
    OutputSettings changed;
    changed.videoBitrate = 1234;
    profile->setSettings(changed);
    EXPECT_EQ(copy.getOutputSettings().videoBitrate, 1234);
    EXPECT_EQ(job.getOutputSettings().videoBitrate, 0);
}

// The bare bytes of one job, with no project around them. The list of written boxes is static, so
// it is cleared after each record to keep one write from affecting the next.
QByteArray jobRecord(const RenderInstanceSettings& job)
{
    const QByteArray data = written([&](kWriteStream& s) { job.write(s); });
    BoundingBox::sClearWriteBoxes();
    return data;
}

TEST_F(RenderJobTest, RecordReadsBackWithItsSceneAndWithoutRunStates)
{
    // States that describe a run in progress make no sense after loading and come back as none, as
    // does a number outside the enum such as 9. Error and finished are results and survive.
    const struct
    {
        RenderState saved;
        RenderState read;
    } cases[] = {{RenderState::none, RenderState::none},
                 {RenderState::error, RenderState::error},
                 {RenderState::finished, RenderState::finished},
                 {RenderState::rendering, RenderState::none},
                 {RenderState::paused, RenderState::none},
                 {RenderState::waiting, RenderState::none},
                 {RenderState(9), RenderState::none}};
    for (const auto& c : cases) {
        RenderInstanceSettings job(scene);
        job.setOutputDestination("/out/b.mkv");
        job.setCurrentState(c.saved, "failed");
        job.getRenderSettings().videoWidth = 320;
        QByteArray data = jobRecord(job);
        // The record ends in two ints for the scene, the first being its id. Putting 4 there and
        // registering readScene under 4 lets the reader resolve the job's target to a scene other
        // than the one saved.
        const int writeId = 4;
        // the scene's id in the record, as the document's reader registers it
        const int idAt = data.size() - 8;
        memcpy(data.data() + idAt, &writeId, sizeof(int));
        Canvas* const readScene = newScene(64, 36, 24, {0, 10});
        RenderInstanceSettings read;
        QSignalSpy changed(&read, &RenderInstanceSettings::stateChanged);
        readFrom(data, FileFooter::sCurrentVersion, [&](kReadStream& s) {
            s.addReadBox(writeId, readScene);
            read.read(s);
        });
        EXPECT_EQ(read.getCurrentState(), c.read) << int(c.saved);
        // One signal is expected even where the state read is none, the state a new job already
        // has.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<RenderState>(), c.read);
        EXPECT_EQ(read.getOutputDestination(), "/out/b.mkv");
        EXPECT_EQ(read.getTargetCanvas(), readScene);
        // the file's settings, not the scene's
        EXPECT_EQ(read.getRenderSettings().videoWidth, 320);
    }
}

TEST_F(RenderJobTest, RecordWithoutSceneOrWithAProfileName)
{
    RenderInstanceSettings none;
    const QByteArray data = jobRecord(none);
    // Both trailing ints are -1 when the job has no scene.
    EXPECT_EQ(data.right(8).toHex(), "ffffffffffffffff");
    // Starts with a scene, so the null target below shows that reading replaces the old target.
    RenderInstanceSettings read(scene);
    readFrom(data, FileFooter::sCurrentVersion, [&](kReadStream& s) { read.read(s); });
    EXPECT_EQ(read.getTargetCanvas(), nullptr);

    const auto profile = SelfRef::sCreate<OutputSettingsProfile>();
    profile->setName("Stored profile");
    // The reader looks a profile up by name in this static list, so the profile must be in it
    // before the read; it is taken out at the end for the sake of later tests.
    OutputSettingsProfile::sOutputProfiles.append(profile);
    RenderInstanceSettings bound(scene);
    bound.setOutputSettingsProfile(profile.get());
    const QByteArray boundData = jobRecord(bound);
    OutputSettings present;
    present.videoBitrate = 777;
    // Changed after the record was written, so 777 can come only from the profile as it is now,
    // not from the settings at the time of saving.
    profile->setSettings(present);
    RenderInstanceSettings boundRead;
    readFrom(boundData, FileFooter::sCurrentVersion, [&](kReadStream& s) { boundRead.read(s); });
    EXPECT_EQ(boundRead.getOutputSettingsProfile(), profile.get());
    EXPECT_EQ(boundRead.getOutputSettings().videoBitrate, 777);
    OutputSettingsProfile::sOutputProfiles.removeAll(profile);
}

TEST_F(RenderJobTest, DamagedRecordsFailNamingTheValue)
{
    const struct
    {
        const char* input;
        const char* failure;
    } cases[] = {
        {"output-job-rate-570MHz.bin", "Invalid audio sample rate 570447394 (0 to 768000)"},
        {"output-job-bad-sample-format.bin", "Invalid sample format 19532"}};
    for (const auto& c : cases) {
        QFile file(kelotest::regressionInput(c.input));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Guards at(1) and leaves at least one byte of record after the two leading ones.
        ASSERT_GT(bytes.size(), 2);
        // the second byte picks the version the record is read in
        const int version = 1 + quint8(bytes.at(1)) % FileFooter::sCurrentVersion;
        RenderInstanceSettings read(scene);
        // The failure is a chain of messages, so the text is searched for within it rather than
        // compared whole.
        const std::string chain = kelotest::failureChainOf(
            [&]() { readFrom(bytes.mid(2), version, [&](kReadStream& s) { read.read(s); }); });
        EXPECT_NE(chain.find(c.failure), std::string::npos) << c.input << chain;
    }
}

// A record read in, written, read back and written again: the two writes agree, and what
// the second read gives is what the first gave.
void expectSavesBackTheSame(const QByteArray& record, const int version, const std::string& name)
{
    // The input may be of an older version while writing uses the current one, so the input itself
    // is no yardstick; the first write is.
    RenderInstanceSettings first;
    readFrom(record, version, [&](kReadStream& s) { first.read(s); });
    const QByteArray once = jobRecord(first);
    RenderInstanceSettings second;
    readFrom(once, FileFooter::sCurrentVersion, [&](kReadStream& s) { second.read(s); });
    EXPECT_EQ(jobRecord(second).toHex().toStdString(), once.toHex().toStdString()) << name;
    // A writer that dropped something would still produce two equal records, so the texts are also
    // held against the first read.
    EXPECT_EQ(second.getOutputDestination(), first.getOutputDestination()) << name;
    EXPECT_EQ(second.getRenderError(), first.getRenderError()) << name;
}

// A fuzzed job record whose destination starts with U+FFFE lost a unit at each save.
TEST_F(RenderJobTest, FuzzedRecordSavesBackTheSame)
{
    QFile file(kelotest::regressionInput("output-job-second-write-differs-177.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 2);
    // The remainder plus 1 keeps the version within 1 to sCurrentVersion whatever the byte is.
    const int version = 1 + quint8(bytes.at(1)) % FileFooter::sCurrentVersion;
    expectSavesBackTheSame(bytes.mid(2), version, "fuzzed record");
}

// Every field of a job the program writes, each at its edges, saves back as it was.
TEST_F(RenderJobTest, EveryFieldAtItsEdgesSavesBackTheSame)
{
    // Builds the string from raw UTF-16 units, so marks, lone surrogates and a zero unit get in
    // without passing through a decoder that might alter them.
    const auto units = [](std::initializer_list<ushort> codes) {
        QString text;
        for (const ushort code : codes)
            text += QChar(code);
        return text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int least = std::numeric_limits<int>::min();
    const int most = std::numeric_limits<int>::max();
    const struct
    {
        const char* name;
        // Gets the job itself for the destination and state, and separate copies of the two
        // settings structs, which the loop hands to the job afterwards.
        std::function<void(RenderInstanceSettings&, RenderSettings&, OutputSettings&)> set;
    } cases[] = {
        {"default", [](auto&, auto&, auto&) {}},
        {"destination behind a byte-order mark",
         [&](auto& j, auto&, auto&) {
             j.setOutputDestination(units({0xfeff, '/', 'a'}));
         }},
        {"destination behind a swapped mark",
         [&](auto& j, auto&, auto&) {
             // 0x2f00 is '/' (0x002f) with its bytes swapped: a reader that obeyed the mark would
             // drop it and turn the next unit into a slash.
             j.setOutputDestination(units({0xfffe, 0x2f00, 'a'}));
         }},
        {"destination of a mark alone",
         [&](auto& j, auto&, auto&) { j.setOutputDestination(units({0xfffe})); }},
        {"destination of lone surrogates",
         [&](auto& j, auto&, auto&) {
             // The low surrogate comes before the high one, so they form no pair, and the zero
             // unit checks that the length does not stop at a terminator.
             j.setOutputDestination(units({0xdc00, 0xd800, 0}));
         }},
        {"error behind a mark",
         [&](auto& j, auto&, auto&) {
             j.setCurrentState(RenderState::error, units({0xfeff, 0xfffe, 'x'}));
         }},
        {"finished", [](auto& j, auto&, auto&) { j.setCurrentState(RenderState::finished); }},
        {"doubles at their ends",
         [&](auto&, RenderSettings& r, auto&) {
             // Comparing bytes matters for this row: -0.0 equals 0.0 and NaN does not equal
             // itself, so comparing values would miss a lost sign and reject a kept NaN.
             r.resolution = -0.0;
             r.baseFps = inf;
             r.videoFps = nan;
             r.timeStretch = std::numeric_limits<double>::denorm_min();
         }},
        {"integers at their ends",
         [&](auto&, RenderSettings& r, auto&) {
             // A zero denominator has to survive as data; nothing on the way may divide by it or
             // reduce it.
             r.timeBase = {least, 0};
             r.videoWidth = most;
             r.videoHeight = least;
             r.baseWidth = -1;
             r.baseHeight = 0;
             r.minFrame = least;
             r.maxFrame = most;
         }},
        {"every stream",
         [](auto&, auto&, OutputSettings& o) {
             o.outputFormat = av_guess_format("matroska", nullptr, nullptr);
             o.videoEnabled = true;
             o.videoCodec = avcodec_find_encoder_by_name("mpeg4");
             // The last format before the enum's count, the highest number this FFmpeg build
             // defines.
             o.videoPixelFormat = AVPixelFormat(AV_PIX_FMT_NB - 1);
             o.videoBitrate = std::numeric_limits<int>::max();
             o.audioEnabled = true;
             o.audioCodec = avcodec_find_encoder_by_name("flac");
             o.audioSampleFormat = AVSampleFormat(AV_SAMPLE_FMT_NB - 1);
             o.audioChannelsLayout = std::numeric_limits<uint64_t>::max();
             o.audioSampleRate = OutputSettings::sMaxSampleRate;
             o.audioBitrate = std::numeric_limits<int>::min();
         }},
        // read back as FFmpeg's preferred encoder of the id, which writes the same id
        {"an encoder FFmpeg does not prefer",
         [](auto&, auto&, OutputSettings& o) {
             o.videoCodec = avcodec_find_encoder_by_name("libopenh264");
             // Either encoder may be absent from the FFmpeg build; with neither, the pointer is
             // null and the row saves a job without a video codec.
             if (!o.videoCodec)
                 o.videoCodec = avcodec_find_encoder_by_name("h264_v4l2m2m");
         }},
        {"formats none and numbers zero",
         [](auto&, auto&, OutputSettings& o) {
             o.videoPixelFormat = AV_PIX_FMT_NONE;
             o.audioSampleFormat = AV_SAMPLE_FMT_NONE;
             o.audioChannelsLayout = 0;
             o.audioSampleRate = 0;
         }},
    };
    for (const auto& c : cases) {
        RenderInstanceSettings job(scene);
        // Copied from the job, so fields a row leaves alone keep the values taken from the scene.
        RenderSettings render = job.getRenderSettings();
        OutputSettings output;
        c.set(job, render, output);
        job.setRenderSettings(render);
        job.setOutputSettings(output);
        expectSavesBackTheSame(jobRecord(job), FileFooter::sCurrentVersion, c.name);
    }
}

} // namespace
