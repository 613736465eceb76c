/*
 * Moves output profiles between OutputSettingsProfile objects and text files of "Key: value"
 * lines, and checks what survives the trip. Tests either save a profile and look at the file, or
 * write a file by hand, load it and look at the settings, name, path and changed signal. They work
 * in one real directory under the settings directory, which the fixture empties before each test.
 * The list of loaded profiles belongs to the process instead, so emptying the directory does not
 * reset it.
 */
#include "Render/outputsettingsprofile.h"

#include "Private/ksettings.h"
#include "support/kelotest.h"
#include "support/regressioninputs.h"
#include "support/streams.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using kelotest::failureOf;

// Built here independently of the class, so a change to where save puts its files shows up as a
// failed path comparison.
QString profilesDir()
{
    return kSettings::sSettingsDir() + "/OutputProfiles";
}

// Dropping empty parts keeps the newline at the end of the file from adding an item. A file that
// cannot be opened gives an empty list, which then fails the caller's comparison.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Opened without the Text flag, so the bytes reach the disk as given, including the NULs and
// control characters some cases need. The file closes when the function returns, before the caller
// loads it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class OutputSettingsProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Files left by an earlier test would otherwise turn up in the listing tests. The
        // directory is made again because writeFile creates only the file, not its folder.
        QDir(profilesDir()).removeRecursively();
        QDir().mkpath(profilesDir());
    }
};

// Each field differs from its default, so one that save or load drops cannot pass unnoticed.
OutputSettings mp4Settings()
{
    OutputSettings s;
    s.outputFormat = av_guess_format("mp4", nullptr, nullptr);
    s.videoEnabled = true;
    s.videoCodec = avcodec_find_encoder_by_name("mpeg4");
    s.videoPixelFormat = AV_PIX_FMT_YUV420P;
    s.videoBitrate = 9000000;
    s.audioEnabled = true;
    s.audioCodec = avcodec_find_encoder_by_name("aac");
    s.audioSampleFormat = AV_SAMPLE_FMT_FLTP;
    s.audioChannelsLayout = AV_CH_LAYOUT_STEREO;
    s.audioSampleRate = 48000;
    s.audioBitrate = 192000;
    return s;
}

TEST_F(OutputSettingsProfileTest, SavesEveryFieldAndLoadsItBack)
{
    OutputSettingsProfile profile;
    profile.setSettings(mp4Settings());
    profile.save();
    // A profile that was never given a name is called "Untitled", and the file name is the
    // profile's name with .kProf added.
    const QString path = profilesDir() + "/Untitled.kProf";
    EXPECT_EQ(profile.getPath(), path);
    EXPECT_EQ(
        linesOf(path),
        QStringList({"Name: Untitled", "Format: mp4", "Video enabled: true", "Video codec: mpeg4",
                     "Pixel format: yuv420p", "Video bitrate: 9000000", "Audio enabled: true",
                     "Audio codec: aac", "Sample format: fltp", "Channel layout: Stereo",
                     "Audio sample-rate: 48000", "Audio bitrate: 192000"}));
    OutputSettingsProfile loaded;
    // The spy must exist before load, since it counts only signals sent after its creation. One
    // signal is expected for the whole file, not one for each line.
    QSignalSpy changed(&loaded, &OutputSettingsProfile::changed);
    loaded.load(path);
    EXPECT_EQ(changed.count(), 1);
    const OutputSettings& s = loaded.getSettings();
    const OutputSettings expected = mp4Settings();
    EXPECT_EQ(s.outputFormat, expected.outputFormat);
    EXPECT_EQ(s.videoCodec, expected.videoCodec);
    EXPECT_EQ(s.videoPixelFormat, expected.videoPixelFormat);
    EXPECT_EQ(s.videoBitrate, expected.videoBitrate);
    EXPECT_EQ(s.audioCodec, expected.audioCodec);
    EXPECT_EQ(s.audioSampleFormat, expected.audioSampleFormat);
    EXPECT_EQ(s.audioChannelsLayout, expected.audioChannelsLayout);
    EXPECT_EQ(s.audioSampleRate, expected.audioSampleRate);
    EXPECT_EQ(s.audioBitrate, expected.audioBitrate);
}

// A disabled stream writes only its enabled line, so its codec, format and rate lines are absent
// and keep their defaults on loading.
TEST_F(OutputSettingsProfileTest, ProfileWithoutStreamsIsFourLinesAndNullReadsAsNone)
{
    OutputSettingsProfile profile;
    profile.setName("Empty");
    profile.save();
    EXPECT_EQ(linesOf(profile.getPath()),
              QStringList(
                  {"Name: Empty", "Format: null", "Video enabled: false", "Audio enabled: false"}));
    OutputSettingsProfile loaded;
    loaded.load(profile.getPath());
    // FFmpeg has a muxer named "null"; the word stands for no format here
    EXPECT_EQ(loaded.getSettings().outputFormat, nullptr);
}

// Empty lines are skipped, but a line of spaces is an error. Only the exact word "true" enables a
// stream, the last of repeated lines wins, and a value runs from the first ": " to the end of its
// line, so "with: colons" stays whole.
TEST_F(OutputSettingsProfileTest, LoadsLinesAsTheyStand)
{
    const struct
    {
        const char* content;
        const char* failure; // empty when the file loads
        const char* name;
        bool videoEnabled;
    } cases[] = {
        {"Name: A\n\n\nVideo enabled: true\n", "", "A", true},
        {"Name: B\nVideo enabled: True\n", "", "B", false},
        {"Video enabled: true\nVideo enabled: false\n", "", "Untitled", false},
        {"Name: with: colons\n", "", "with: colons", false},
        {"Name: C\n   \n", "Unrecognized line '   ' in '", "C", false},
        {"Name: D\nColour: red\n", "Unrecognized line 'Colour: red' in '", "D", false},
    };
    const QString path = profilesDir() + "/case.kProf";
    for (const auto& c : cases) {
        writeFile(path, c.content);
        OutputSettingsProfile profile;
        QSignalSpy changed(&profile, &OutputSettingsProfile::changed);
        const std::string failure = failureOf([&] { profile.load(path); });
        // Loading is not all or nothing: lines before the bad one stay applied, which is why the
        // failing cases still expect the names C and D. What a failed load leaves out is the
        // changed signal.
        if (*c.failure) {
            EXPECT_NE(failure.find(c.failure), std::string::npos) << c.content << failure;
            EXPECT_EQ(changed.count(), 0);
        } else {
            EXPECT_EQ(failure, "") << c.content;
        }
        EXPECT_EQ(profile.getName(), c.name) << c.content;
        EXPECT_EQ(profile.getSettings().videoEnabled, c.videoEnabled) << c.content;
        // The path is set whether or not the load succeeds.
        EXPECT_EQ(profile.getPath(), path);
    }
}

// A damaged profile's text, past the byte that marked it as one, as a profile file.
QString profileFromInput(const char* name)
{
    QFile input(kelotest::regressionInput(name));
    EXPECT_TRUE(input.open(QIODevice::ReadOnly));
    const QString path = profilesDir() + "/" + name;
    writeFile(path, input.readAll().mid(1));
    return path;
}

// the whole record, each field as the project file holds it
QByteArray recordOf(const OutputSettings& settings)
{
    return kelotest::written([&](kWriteStream& s) { settings.write(s); });
}

// Loads a file, saves it, loads the result and compares both settings as binary records. That
// record keeps a codec's id rather than its name, so the comparison would not tell two encoders of
// one id apart.
TEST_F(OutputSettingsProfileTest, WhatLoadsSavesToWhatLoadsTheSame)
{
    const QString copy = profilesDir() + "/copy.kProf";
    // The layout 0x5 has no name in the table. Saved as "Unrecognized" it would come back as
    // stereo, so the hexadecimal form has to survive both directions.
    writeFile(copy, "Name: Q\nAudio enabled: true\nChannel layout: 0x5\n");
    // FFmpeg matches muxer names without case and takes either name of a muxer that has two
    const QString names = profilesDir() + "/names.kProf";
    writeFile(names, "Format: MP4\nVideo enabled: true\nVideo codec: libvpx-vp9\n");
    const QString twoNames = profilesDir() + "/two.kProf";
    writeFile(twoNames, "Format: stream_segment,ssegment\n");
    const struct
    {
        QString path;
        uint64_t layout;
    } cases[] = {{profileFromInput("output-profile-no-layout.kprof"), AV_CH_LAYOUT_STEREO},
                 {profileFromInput("output-profile-format-NULL.kprof"), 0},
                 {copy, 0x5},
                 {names, 0},
                 {twoNames, 0}};
    for (const auto& c : cases) {
        OutputSettingsProfile loaded;
        loaded.load(c.path);
        EXPECT_EQ(loaded.getSettings().audioChannelsLayout, c.layout) << c.path.toStdString();
        loaded.setName("again");
        loaded.save();
        OutputSettingsProfile again;
        // The path is asked for after save, so the second load follows the file just written
        // rather than the one first read.
        again.load(loaded.getPath());
        EXPECT_EQ(recordOf(again.getSettings()).toHex(), recordOf(loaded.getSettings()).toHex())
            << c.path.toStdString();
    }
}

// FFmpeg takes names as C strings, which end at the first NUL: "mpeg4" followed by a NUL would be
// found as mpeg4 although the file says something else. Such values must fail, with the odd
// character escaped in the message.
TEST_F(OutputSettingsProfileTest, NamesFFmpegCannotTakeWholeFailNamingTheValue)
{
    int files = 0;
    // The paths are all made before the first load, so each needs its own file; a shared one would
    // leave only the last line to test.
    const auto withLine = [&files](const QByteArray& line) {
        const QString path = profilesDir() + QString("/case%1.kProf").arg(files++);
        writeFile(path, "Name: N\n" + line + "\n");
        return path;
    };
    // The explicit lengths count the NUL: "Video codec: mpeg4" has 18 characters, so 19 are
    // passed. Without a length QByteArray would stop before the NUL and the name would be valid.
    // The bytes c3 a9 are one character in UTF-8, hence the single \xe9 in the message.
    const struct
    {
        QString path;
        const char* failure;
    } cases[] = {
        // FFmpeg would read "null", find its null muxer and save it as no muxer
        {profileFromInput("output-profile-format-null-nul.kprof"),
         R"(Invalid muxer name 'null\x00')"},
        {withLine("Format: mp4\x01"), R"(Invalid muxer name 'mp4\x01')"},
        {withLine("Format: mp-4"), "Invalid muxer name 'mp-4'"},
        {withLine("Format: mp4\xc3\xa9"), R"(Invalid muxer name 'mp4\xe9')"},
        {withLine(QByteArray("Video codec: mpeg4\0", 19)), R"(Invalid encoder name 'mpeg4\x00')"},
        {withLine(QByteArray("Audio codec: aac\0", 17)), R"(Invalid encoder name 'aac\x00')"},
        {withLine(QByteArray("Pixel format: yuv420p\0", 22)),
         R"(Invalid pixel format name 'yuv420p\x00')"},
        {withLine(QByteArray("Sample format: fltp\0", 20)),
         R"(Invalid sample format name 'fltp\x00')"},
    };
    for (const auto& c : cases) {
        OutputSettingsProfile profile;
        const std::string failure = failureOf([&] { profile.load(c.path); });
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.failure << "\n" << failure;
        // A refused name leaves no muxer or encoder behind, not even the one its first part would
        // match.
        EXPECT_EQ(profile.getSettings().outputFormat, nullptr) << c.failure;
        EXPECT_EQ(profile.getSettings().videoCodec, nullptr) << c.failure;
        EXPECT_EQ(profile.getSettings().audioCodec, nullptr) << c.failure;
    }
}

// The limit is the same 768000 that the binary record has. The rate is checked before it is
// stored, so the settings keep 0.
TEST_F(OutputSettingsProfileTest, SampleRateBeyondTheMixersLimitFailsNamingIt)
{
    OutputSettingsProfile profile;
    const std::string failure =
        failureOf([&] { profile.load(profileFromInput("output-profile-rate-400MHz.kprof")); });
    EXPECT_NE(failure.find("Invalid audio sample rate 400000000 (0 to 768000)"), std::string::npos)
        << failure;
    EXPECT_EQ(profile.getSettings().audioSampleRate, 0);
}

TEST_F(OutputSettingsProfileTest, MissingFileFailsNamingIt)
{
    OutputSettingsProfile profile;
    const QString path = profilesDir() + "/none.kProf";
    EXPECT_NE(failureOf([&] {
                  profile.load(path);
              }).find("Failed to open file: '" + path.toStdString() + "'."),
              std::string::npos);
    // The profile remembers the path it was asked to load even though nothing was there.
    EXPECT_EQ(profile.getPath(), path);
}

TEST_F(OutputSettingsProfileTest, SaveRefusesNamesThatAreNoFileNameAndKeepsTheOldFile)
{
    for (const QString name : {"sub/dir", "back\\slash"}) {
        OutputSettingsProfile profile;
        profile.setName(name);
        EXPECT_NE(failureOf([&] { profile.save(); }).find("cannot hold"), std::string::npos);
        EXPECT_EQ(profile.getPath(), "");
    }
    // Neither attempt left anything on disk: no partial file and no "sub" folder made on the way.
    EXPECT_TRUE(QDir(profilesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // a name holding a colon saves and loads whole
    OutputSettingsProfile colon;
    colon.setName("a:b");
    colon.save();
    OutputSettingsProfile loaded;
    loaded.load(colon.getPath());
    EXPECT_EQ(loaded.getName(), "a:b");
}

// A path therefore does not prove that the file exists; it only tells where the profile was last
// saved or loaded.
TEST_F(OutputSettingsProfileTest, RemoveFileLeavesThePath)
{
    OutputSettingsProfile profile;
    profile.save();
    const QString path = profile.getPath();
    profile.removeFile();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(profile.getPath(), path);
    profile.removeFile(); // a missing file is no error
}

// Runs once per process: the list fills only at its first call.
TEST_F(OutputSettingsProfileTest, ListLoadsKProfFilesOnceAndFindsTheFirstOfAName)
{
    // A file is picked when its name contains .kProf in exactly this case. So two.kProf.old is
    // loaded as a second "Same", while three.KPROF is passed over, as is the folder.
    writeFile(profilesDir() + "/one.kProf", "Name: Same\nVideo enabled: true\n");
    writeFile(profilesDir() + "/two.kProf.old", "Name: Same\n");
    writeFile(profilesDir() + "/three.KPROF", "Name: Other case\n");
    writeFile(profilesDir() + "/broken.kProf", "Nonsense\n");
    QDir().mkpath(profilesDir() + "/folder.kProf");
    kelotest::clearShownMessages();
    OutputSettingsProfile::sLoadProfiles();
    QStringList names;
    for (const auto& profile : OutputSettingsProfile::sOutputProfiles)
        names << profile->getName();
    // Sorted because the order in which the files are loaded is not part of what is tested.
    names.sort();
    EXPECT_EQ(names, QStringList({"Same", "Same", "Untitled"}));
    // The one message is for broken.kProf. That profile stays in the list all the same, under the
    // default name "Untitled".
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    OutputSettingsProfile* const first = OutputSettingsProfile::sGetByName("Same");
    ASSERT_TRUE(first);
    // Two profiles share the name, so the lookup must return the one that comes first in the list.
    for (const auto& profile : OutputSettingsProfile::sOutputProfiles) {
        if (profile->getName() == "Same") {
            EXPECT_EQ(profile.get(), first);
            break;
        }
    }
    // The lookup by name distinguishes case.
    EXPECT_EQ(OutputSettingsProfile::sGetByName("same"), nullptr);
    writeFile(profilesDir() + "/later.kProf", "Name: Later\n");
    OutputSettingsProfile::sLoadProfiles();
    // The second call does not look at the directory again: later.kProf is there, yet the count
    // stays at 3.
    EXPECT_EQ(OutputSettingsProfile::sOutputProfiles.count(), 3);
}

} // namespace
