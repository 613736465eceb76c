/*
 * Drives the output settings dialog, the profiles dialog and the settings summary through their
 * widgets and compares what they show and return. A dialog test builds a record, opens a dialog on
 * it without showing it, changes a box as a user would, then reads getSettings() or the box's
 * entries. The profile tests work on the static list OutputSettingsProfile::sOutputProfiles, so
 * their fixture swaps it out around each test. Encoders and containers are looked up in FFmpeg by
 * name, so the build in use has to offer them.
 */
#include "GUI/RenderQueue/outputprofilesdialog.h"
#include "GUI/RenderQueue/outputsettingsdialog.h"
#include "GUI/RenderQueue/outputsettingsdisplaywidget.h"
#include "GUI/editablecombobox.h"

#include "Private/ksettings.h"
#include "Render/outputsettingsprofile.h"
#include "renderqueuefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Keeps the box's order, so comparing the result with a list checks the order of the entries as
// well as their texts.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); i++)
        items << box->itemText(i);
    return items;
}

// The boxes list encoders by this text, so it serves both to choose one and to compare. The lookup
// gives null for a name FFmpeg does not have, and the result is read at once: pass only encoders
// the build holds.
QString longName(const char* encoder)
{
    return avcodec_find_encoder_by_name(encoder)->long_name;
}

TEST(OutputSettingsDialog, DefaultRecordOpensOnImages)
{
    OutputSettingsDialog dialog{OutputSettings()};
    // With no muxer name given, FFmpeg picks the container by the file extension, here the one for
    // image files.
    EXPECT_EQ(dialog.formatsBox()->currentText(),
              av_guess_format(nullptr, "*.jpg", nullptr)->long_name);
    EXPECT_EQ(
        itemsOf(dialog.videoCodecsBox()),
        QStringList({longName("png"), longName("tiff"), longName("mjpeg"), longName("ljpeg")}));
    EXPECT_EQ(dialog.videoCodecsBox()->currentIndex(), 0);
    EXPECT_TRUE(dialog.videoGroup()->isEnabled());
    // a new record renders video
    EXPECT_TRUE(dialog.videoGroup()->isChecked());
    EXPECT_TRUE(dialog.getSettings().videoEnabled);
    // The box counts in megabits per second, so 9.0 is 9000000 b/s, which a record holding 0 also
    // comes back with in VideoBitrateInMegabits.
    EXPECT_EQ(dialog.videoBitrateBox()->value(), 9.0);
    EXPECT_FALSE(dialog.audioGroup()->isChecked());
    EXPECT_FALSE(dialog.audioGroup()->isEnabled());
}

TEST(OutputSettingsDialog, DefaultsFollowTheChosenContainer)
{
    // AV_CODEC_ID_NONE as video marks a container the dialog offers no pictures for; its video
    // must then be off as well.
    const struct
    {
        const char* muxer;
        AVCodecID video;
        AVCodecID audio;
    } cases[] = {
        {"mp4", AV_CODEC_ID_H264, AV_CODEC_ID_AAC},
        {"mov", AV_CODEC_ID_PNG, AV_CODEC_ID_AAC},
        {"matroska", AV_CODEC_ID_H264, AV_CODEC_ID_AAC},
        {"mp3", AV_CODEC_ID_NONE, AV_CODEC_ID_MP3},
        {"wav", AV_CODEC_ID_NONE, AV_CODEC_ID_PCM_S16LE},
        {"ogg", AV_CODEC_ID_NONE, AV_CODEC_ID_VORBIS},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each row, so that no choice made for one container carries over to
        // the next.
        OutputSettingsDialog dialog{OutputSettings()};
        dialog.formatsBox()->setCurrentText(av_guess_format(c.muxer, nullptr, nullptr)->long_name);
        const OutputSettings s = dialog.getSettings();
        // Stops here if the container was not chosen, since the codecs checked below would then
        // belong to another one.
        ASSERT_EQ(s.outputFormat, av_guess_format(c.muxer, nullptr, nullptr)) << c.muxer;
        EXPECT_EQ(s.videoCodec ? s.videoCodec->id : AV_CODEC_ID_NONE, c.video) << c.muxer;
        EXPECT_EQ(s.videoEnabled, c.video != AV_CODEC_ID_NONE) << c.muxer;
        ASSERT_TRUE(s.audioCodec) << c.muxer;
        EXPECT_EQ(s.audioCodec->id, c.audio) << c.muxer;
        EXPECT_TRUE(s.audioEnabled) << c.muxer;
    }
}

// Goes from MP4 to MP3 and back: the empty list of video codecs must untick and disable the group,
// and the record's own encoder must return although the list lost it in between.
TEST(OutputSettingsDialog, SoundOnlyContainerTurnsVideoOff)
{
    OutputSettings mp4;
    mp4.outputFormat = av_guess_format("mp4", nullptr, nullptr);
    mp4.videoEnabled = true;
    mp4.videoCodec = avcodec_find_encoder_by_name("libx264");
    OutputSettingsDialog dialog(mp4);
    EXPECT_TRUE(dialog.videoGroup()->isChecked());
    dialog.formatsBox()->setCurrentText(av_guess_format("mp3", nullptr, nullptr)->long_name);
    EXPECT_EQ(dialog.videoCodecsBox()->count(), 0);
    EXPECT_FALSE(dialog.videoGroup()->isChecked());
    EXPECT_FALSE(dialog.videoGroup()->isEnabled());
    const OutputSettings s = dialog.getSettings();
    EXPECT_EQ(s.outputFormat, av_guess_format("mp3", nullptr, nullptr));
    EXPECT_FALSE(s.videoEnabled);
    // back to the record
    dialog.restoreInitialSettings();
    EXPECT_EQ(dialog.getSettings().outputFormat, mp4.outputFormat);
    EXPECT_TRUE(dialog.getSettings().videoEnabled);
    EXPECT_EQ(dialog.getSettings().videoCodec, mp4.videoCodec);
}

TEST(OutputSettingsDialog, VideoBitrateInMegabits)
{
    // The bitrate passes through a box in Mbps with two decimals and a top of 100: 2345678 is
    // 2.345678, shown as 2.35 and returned as 2350000, while 200000000 is cut to 100000000. A
    // record with 0 gets the default of 9.
    const struct
    {
        int given;
        int returned;
    } cases[] = {{2500000, 2500000}, {0, 9000000}, {2345678, 2350000}, {200000000, 100000000}};
    for (const auto& c : cases) {
        OutputSettings s;
        s.videoBitrate = c.given;
        EXPECT_EQ(OutputSettingsDialog(s).getSettings().videoBitrate, c.returned) << c.given;
    }
}

// A dialog opened from deep in a pane, a floating dock or another dialog looks as the window
// does; one opened from nothing keeps its own look.
TEST(OutputSettingsDialog, TakesTheStyleSheetOfTheWindowItOpensFrom)
{
    const QString sheet = "QDialog { background: rgb(1, 2, 3); }";
    QMainWindow window;
    window.setStyleSheet(sheet);
    const auto pane = new QWidget(&window);
    const auto row = new QWidget(pane);
    const auto dock = new QDockWidget(&window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // A floating dock is a window of its own, so a search from inside it that stops at the nearest
    // window would miss the main window's sheet.
    dock->setFloating(true);
    const auto docked = new QWidget(dock);
    dock->setWidget(docked);
    // Declared after the window, so it is destroyed first and leaves its parent before the window
    // deletes its children.
    OutputProfilesDialog profiles(OutputSettings(), row);
    const struct
    {
        const char* from;
        QWidget* parent;
        QString sheet;
    } cases[] = {{"a row of a pane", row, sheet},
                 {"a floating dock", docked, sheet},
                 {"another dialog", &profiles, sheet},
                 {"nothing", nullptr, QString()}};
    // styleSheet() returns only the sheet set on the widget itself, so the dialog must have been
    // given a copy; inheriting the look from a parent would not pass.
    for (const auto& c : cases)
        EXPECT_EQ(OutputSettingsDialog(OutputSettings(), c.parent).styleSheet(), c.sheet) << c.from;
}

TEST(OutputSettingsDialog, AudioListsFollowTheEncoder)
{
    OutputSettings mkv;
    mkv.outputFormat = av_guess_format("matroska", nullptr, nullptr);
    mkv.audioEnabled = true;
    mkv.audioCodec = avcodec_find_encoder_by_name("aac");
    mkv.audioSampleRate = 22050;
    mkv.audioBitrate = 128000;
    OutputSettingsDialog dialog(mkv);
    EXPECT_TRUE(dialog.audioGroup()->isChecked());
    EXPECT_EQ(dialog.sampleRatesBox()->currentData().toInt(), 22050);
    EXPECT_EQ(dialog.audioBitratesBox()->currentData().toInt(), 128000);
    // Kept to compare after the detour through FLAC, which must leave neither the list of rates
    // nor the chosen 22050 changed.
    const int rates = dialog.sampleRatesBox()->count();
    dialog.audioCodecsBox()->setCurrentText(longName("flac"));
    // A lossless encoder has no bitrate to choose, so a single entry stands in for the list.
    EXPECT_EQ(itemsOf(dialog.audioBitratesBox()), QStringList({"Loseless"}));
    dialog.audioCodecsBox()->setCurrentText(longName("aac"));
    EXPECT_EQ(dialog.sampleRatesBox()->count(), rates);
    EXPECT_EQ(dialog.sampleRatesBox()->currentData().toInt(), 22050);
    // The record names no layout, so this is the dialog's own choice.
    EXPECT_EQ(dialog.channelLayoutsBox()->currentText(), "Stereo");
    // the whole list keeps the chosen format
    dialog.showAllBox()->setChecked(true);
    EXPECT_EQ(dialog.getSettings().outputFormat, mkv.outputFormat);
    // The short list holds 11 containers, as OutputDialogVisitRun counts them; more than that
    // shows the whole list is in.
    EXPECT_GT(dialog.formatsBox()->count(), 11);
}

// A bitrate that the encoder no longer takes once the rate or the channels change goes to the
// nearest it takes: a 192 kbps MP3 switched to 22.05 kHz fell to the list's first entry, 24
// kbps, and mono Vorbis kept 320 kbps, which it refuses.
TEST(OutputSettingsDialog, ABitrateThatNoLongerFitsGoesToTheNearestTaken)
{
    const struct
    {
        const char* name;
        const char* muxer;
        const char* encoder;
        int rate;
        int bitrate;
        // the change: a rate, or the channels' name
        int newRate;
        // Read only where newRate is 0, and must be set there.
        const char* newLayout;
        // The largest bitrate left when the old one is too high: MP3 at 22.05 kHz ends at 160
        // kbps, so 192000 becomes 160000.
        int expected;
    } cases[] = {
        {"MP3 to 22.05 kHz", "mp3", "libmp3lame", 44100, 192000, 22050, nullptr, 160000},
        {"Vorbis to mono", "webm", "libvorbis", 48000, 320000, 0, "Mono", 192000},
        {"AAC to 8 kHz", "matroska", "aac", 44100, 320000, 8000, nullptr, 64000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputSettings s;
        s.outputFormat = av_guess_format(c.muxer, nullptr, nullptr);
        s.audioEnabled = true;
        s.audioCodec = avcodec_find_encoder_by_name(c.encoder);
        ASSERT_TRUE(s.audioCodec);
        // The encoder's first listed format, so that the record is one it can open with.
        s.audioSampleFormat = s.audioCodec->sample_fmts[0];
        s.audioChannelsLayout = AV_CH_LAYOUT_STEREO;
        s.audioSampleRate = c.rate;
        s.audioBitrate = c.bitrate;
        OutputSettingsDialog dialog(s);
        // Entries may still go while their checks run, so the bitrate is read only once the lists
        // have settled.
        ASSERT_TRUE(kelotest::waitSettled(dialog));
        // Makes sure the record's bitrate was taken to begin with; otherwise a different value at
        // the end would not come from the change.
        ASSERT_EQ(dialog.audioBitratesBox()->currentData().toInt(), c.bitrate);
        if (c.newRate > 0)
            dialog.sampleRatesBox()->setCurrentIndex(dialog.sampleRatesBox()->findData(c.newRate));
        else
            dialog.channelLayoutsBox()->setCurrentText(c.newLayout);
        // The new rate or layout brings checks of its own, so the lists have to settle a second
        // time.
        ASSERT_TRUE(kelotest::waitSettled(dialog));
        EXPECT_EQ(dialog.getSettings().audioBitrate, c.expected);
    }
}

// Gives each test an empty profile list and puts the real one back in TearDown, which GoogleTest
// runs even after a failed assertion. The profiles folder is made beforehand because saving writes
// into it.
class OutputProfilesDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = OutputSettingsProfile::sOutputProfiles;
        OutputSettingsProfile::sOutputProfiles.clear();
        QDir().mkpath(kSettings::sSettingsDir() + "/OutputProfiles");
    }
    void TearDown() override { OutputSettingsProfile::sOutputProfiles = mSaved; }

private:
    QList<qsptr<OutputSettingsProfile>> mSaved;
};

TEST_F(OutputProfilesDialogTest, WithoutProfilesOnlyNewIsOn)
{
    OutputProfilesDialog dialog{OutputSettings()};
    EXPECT_FALSE(dialog.profilesBox()->isEnabled());
    for (const char* text : {"Duplicate", "Edit...", "Save", "Delete"})
        EXPECT_FALSE(dialog.button(text)->isEnabled()) << text;
    EXPECT_TRUE(dialog.button("New...")->isEnabled());
    // isHidden() rather than isVisible(): the dialog is never shown, so isVisible() would be false
    // for any of its widgets.
    EXPECT_TRUE(dialog.summary()->isHidden());
    EXPECT_EQ(dialog.getCurrentProfile(), nullptr);
}

TEST_F(OutputProfilesDialogTest, DuplicateRenameSaveAndDelete)
{
    const auto profile = SelfRef::sCreate<OutputSettingsProfile>();
    profile->setName("Film");
    OutputSettingsProfile::sOutputProfiles << profile;
    OutputProfilesDialog dialog{OutputSettings()};
    dialog.duplicateCurrentProfile();
    // Acts on the copy just made, since duplicating also selects the new profile; hence "Film copy
    // copy" rather than a second "Film copy".
    dialog.duplicateCurrentProfile();
    EXPECT_EQ(itemsOf(dialog.profilesBox()), QStringList({"Film", "Film copy", "Film copy copy"}));
    EXPECT_EQ(dialog.getCurrentProfile()->getName(), "Film copy copy");
    // Typing in the box renames the current profile at once, and the save below takes its file
    // name from the new name.
    dialog.profilesBox()->setEditText("Renamed");
    EXPECT_EQ(dialog.getCurrentProfile()->getName(), "Renamed");
    dialog.saveCurrentProfile();
    // Copied before the deletion, as the profile can no longer be asked for its path afterwards.
    const QString path = dialog.getCurrentProfile()->getPath();
    EXPECT_TRUE(path.endsWith("/OutputProfiles/Renamed.kProf"));
    EXPECT_TRUE(QFile::exists(path));
    dialog.deleteCurrentProfile();
    EXPECT_FALSE(QFile::exists(path));
    // The two left, "Film" and "Film copy", were never saved, so deleting has to work without a
    // file too.
    dialog.deleteCurrentProfile();
    dialog.deleteCurrentProfile();
    EXPECT_TRUE(OutputSettingsProfile::sOutputProfiles.isEmpty());
    EXPECT_FALSE(dialog.profilesBox()->isEnabled());
    EXPECT_TRUE(dialog.summary()->isHidden());
}

TEST(OutputSettingsDisplayWidget, ShowsTheEnabledStreams)
{
    OutputSettingsDisplayWidget summary;
    OutputSettings s;
    summary.setOutputSettings(s);
    EXPECT_EQ(summary.formatText(), "<b>Format:</b> -");
    EXPECT_FALSE(summary.videoShown());
    EXPECT_FALSE(summary.audioShown());
    // Only the switches and bitrates are set, so the lines for the rest must show their fallbacks:
    // 0 Hz, a dash and "Unrecognized".
    s.videoEnabled = s.audioEnabled = true;
    s.videoBitrate = 2500000;
    s.audioBitrate = 192000;
    summary.setOutputSettings(s);
    EXPECT_TRUE(summary.videoShown());
    const QStringList texts = summary.texts();
    // The summary gives whole megabits, so 2500000 reads as 2 here, while the dialog's box keeps
    // 2.5.
    EXPECT_TRUE(texts.contains("<b>Video bitrate:</b> 2 Mbps"));
    EXPECT_TRUE(texts.contains("<b>Audio bitrate:</b> 192 kbps"));
    EXPECT_TRUE(texts.contains("<b>Audio sample rate:</b> 0 Hz"));
    EXPECT_TRUE(texts.contains("<b>Audio sample format:</b> -"));
    EXPECT_TRUE(texts.contains("<b>Audio channel layout:</b> Unrecognized"));
}

} // namespace
