/*
 * Checks how a scene is turned into bytes and read back: its settings as a block of their own, and
 * its record with the gradients. Bytes are written through the kelotest helpers into an array and
 * then read into a fresh Canvas, whose getters show what arrived. Gradient ids last only until
 * SimpleTask::sProcessAll runs, which fixes the order of steps in the last test.
 */
#include "Animators/sceneboundgradient.h"
#include "Private/Tasks/simpletask.h"
#include "canvas.h"

#include "support/kelotest.h"
#include "support/scenesettings.h"
#include "support/streams.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

constexpr int kCurrent = FileFooter::sCurrentVersion;
constexpr int kSettingsSize = kelotest::kSceneSettingsSize;

// The size, rate and current frame differ from a new scene's 1920 by 1080, 24 fps and frame 0, so
// a value that was not read back stands out.
qsptr<Canvas> sceneWithSettings()
{
    const auto scene = SelfRef::sCreate<Canvas>();
    scene->setCanvasSize(640, 360);
    scene->setFps(30);
    scene->setFrameRange({5, 95});
    scene->setClipToCanvas(true);
    scene->anim_setAbsFrame(12);
    return scene;
}

TEST(SceneRecord, SettingsAreTheirFieldsInOrder)
{
    const auto bytes =
        kelotest::written([](kWriteStream& dst) { sceneWithSettings()->writeSettings(dst); });
    // Stops on a wrong size, because the reads below use fixed offsets into the array.
    ASSERT_EQ(bytes.size(), kSettingsSize);
    // The fields are packed without padding: the current frame takes bytes 0 to 3 and the clip
    // flag byte 4, so the width starts at the odd offset 5. The fps double fills bytes 13 to 20
    // and the frame range follows at 21.
    const auto int32At = [&bytes](int at) { return qFromLittleEndian<qint32>(bytes.data() + at); };
    EXPECT_EQ(int32At(0), 12);
    EXPECT_EQ(bytes.at(4), 1);
    EXPECT_EQ(int32At(5), 640);
    EXPECT_EQ(int32At(9), 360);
    EXPECT_EQ(qFromLittleEndian<double>(bytes.data() + 13), 30);
    EXPECT_EQ(int32At(21), 5);
    EXPECT_EQ(int32At(25), 95);

    const auto read = SelfRef::sCreate<Canvas>();
    kelotest::readFrom(bytes, kCurrent, [&read](kReadStream& src) { read->readSettings(src); });
    EXPECT_EQ(read->getCanvasSize(), QSize(640, 360));
    EXPECT_EQ(read->getFps(), 30);
    EXPECT_EQ(read->getFrameRange(), (iValueRange{5, 95}));
    EXPECT_TRUE(read->getClipToCanvas());
    EXPECT_EQ(read->getCurrentFrame(), 12);
}

TEST(SceneRecord, SettingsOutOfRangeFailNamingTheFieldAndKeepTheScene)
{
    struct Case
    {
        int width;
        int height;
        double fps;
        const char* message;
    };
    const Case cases[] = {{0, 360, 24, "Invalid scene width 0"},
                          {640, -3, 24, "Invalid scene height -3"},
                          {2000000000, 360, 24, "Invalid scene width 2000000000 (1 to 16384)"},
                          {640, 360, 0, "Invalid scene fps 0"},
                          {640, 360, qInf(), "Invalid scene fps inf"},
                          {640, 360, qQNaN(), "Invalid scene fps nan"}};
    for (const auto& c : cases) {
        const auto bytes = kelotest::written([&c](kWriteStream& dst) {
            // Follows the field order of writeSettings by hand. Frame 3 comes first and is valid,
            // yet the scene must still be at frame 0 after the failure: what was read before the
            // bad field must not be applied.
            dst << 3 << false << c.width << c.height << c.fps << iValueRange{0, 10};
        });
        const auto scene = SelfRef::sCreate<Canvas>();
        const auto failure = kelotest::failureOf([&]() {
            kelotest::readFrom(bytes, kCurrent,
                               [&scene](kReadStream& src) { scene->readSettings(src); });
        });
        // Looks for the text anywhere in the failure, so a case may give just a part of the
        // message.
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
        EXPECT_EQ(scene->getCanvasSize(), QSize(1920, 1080));
        EXPECT_EQ(scene->getFps(), 24);
        EXPECT_EQ(scene->getCurrentFrame(), 0);
    }
}

TEST(SceneRecord, GradientsComeBeforeTheTreeAndSettingsAreNotInTheRecord)
{
    for (const int version : {kCurrent}) {
        const bool settings = false;
        const auto source = sceneWithSettings();
        source->createNewGradient();
        source->createNewGradient();
        const auto bytes = kelotest::written([&](kWriteStream& dst) {
            source->writeBoundingBox(dst);
            if (settings)
                source->writeSettings(dst);
        });
        const auto read = SelfRef::sCreate<Canvas>();
        kelotest::readFrom(bytes, version, [&read](kReadStream& src) {
            read->readBoundingBox(src);
            // The reader must use up exactly what the writer wrote; bytes left over would mean the
            // two disagree about the record.
            EXPECT_TRUE(src.device()->atEnd());
        });
        EXPECT_EQ(read->getGradients().count(), 2) << version;
        // The source is 640 by 360, but the reader keeps its own 1920 by 1080, since the record
        // carries no size.
        EXPECT_EQ(read->getCanvasSize(), settings ? QSize(640, 360) : QSize(1920, 1080)) << version;
    }
}

TEST(SceneRecord, GradientIdsHoldUntilTheDeferredCallsRun)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto first = scene->createNewGradient();
    const auto second = scene->createNewGradient();
    const auto bytes =
        kelotest::written([&scene](kWriteStream& dst) { scene->writeBoundingBox(dst); });
    // Writing numbers the gradients from 0 in their order, and the ids are still set after the
    // write has returned.
    EXPECT_EQ(first->getReadWriteId(), 0);
    EXPECT_EQ(second->getReadWriteId(), 1);
    SimpleTask::sProcessAll();
    EXPECT_EQ(first->getReadWriteId(), -1);
    EXPECT_EQ(second->getReadWriteId(), -1);

    const auto read = SelfRef::sCreate<Canvas>();
    kelotest::readFrom(bytes, kCurrent, [&read](kReadStream& src) { read->readBoundingBox(src); });
    ASSERT_EQ(read->getGradients().count(), 2);
    // Id 1 finds the second gradient only until the deferred calls run, so a lookup by id has to
    // come before sProcessAll; afterwards it gives null.
    EXPECT_EQ(read->getGradientWithRWId(1), read->getGradients().at(1).get());
    SimpleTask::sProcessAll();
    EXPECT_EQ(read->getGradientWithRWId(1), nullptr);
}

} // namespace
