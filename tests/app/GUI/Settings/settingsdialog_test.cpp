/*
 * Works the settings dialog through its own widgets. Most cases assign values on the process-wide
 * kSettings instance, build a SettingsDialog that reads them into its controls, change a control
 * or click a button, and then compare the settings in memory, the settings file or the messages
 * shown. The instance is shared by the whole process, so the fixture loads the defaults before and
 * after each case. Values have to be assigned before the dialog is built, since the controls are
 * read right after construction. The last two cases turn to the Timeline tab's look and its effect
 * on the timeline's rows.
 */
#include "../shellfixture.h"
#include "GUI/ObjectTree/timelinehighlightwidget.h"
#include "GUI/Settings/externalappssettingswidget.h"
#include "GUI/Settings/interfacesettingswidget.h"
#include "GUI/Settings/performancesettingswidget.h"
#include "GUI/Settings/settingsdialog.h"
#include "GUI/labeledslider.h"
#include "Private/ksettings.h"
#include "memorysizes.h"
#include "sizesetter.h"
#include "support/golden.h"
#include "support/kelotest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The process's settings, put back after each case; the settings file lives in the
// test's own HOME.
class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { settings().loadDefaults(); }
    void TearDown() override
    {
        settings().loadDefaults();
        // The timeline cases overwrite kSizesUI::widget with set(20), which would otherwise carry
        // over into later cases of the same process.
        kSizesUI::font.updateSize();
        kSizesUI::widget.updateSize();
    }

    static kSettings& settings() { return *kSettings::sInstance; }

    // Looks a tab up by type, not by index: the first settings widget that casts to T is returned,
    // or nullptr if none does. Callers use the result unchecked, so T has to be a tab the dialog
    // holds.
    template <class T> static T* tab(SettingsDialog& dialog)
    {
        for (const auto widget : dialog.settingsWidgets()) {
            if (const auto found = dynamic_cast<T*>(widget))
                return found;
        }
        return nullptr;
    }

    // Goes through the real button, so the dialog's own reaction to a click runs, with its status
    // message and error report.
    static void apply(SettingsDialog& dialog)
    {
        QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    }
};

TEST_F(SettingsDialogTest, TabsComeInOrder)
{
    SettingsDialog dialog;
    QStringList titles;
    for (int i = 0; i < dialog.tabs()->count(); i++)
        titles << dialog.tabs()->tabText(i);
    // The order matters to the golden case below too, which picks the Timeline tab by index 3.
    EXPECT_EQ(titles,
              QStringList({"Performance", "Interface", "Canvas", "Timeline", "External Apps"}));
}

TEST_F(SettingsDialogTest, CapsRoundTripAndAnUntickedCapStoresZero)
{
    // Zero means no cap: the box then shows unticked and the slider rests at the machine's full
    // thread count.
    settings().cpuThreadsCap = 0;
    settings().ramMBCap = 250;
    {
        SettingsDialog dialog;
        const auto performance = tab<PerformanceSettingsWidget>(dialog);
        EXPECT_FALSE(performance->cpuCapCheck()->isChecked());
        EXPECT_EQ(performance->cpuCapSlider()->value(), settings().cpuThreads);
        EXPECT_EQ(performance->cpuCapLabel()->text(),
                  QString("%1 / %1").arg(settings().cpuThreads));
        // a stored cap shows ticked, so that applying unchanged keeps it
        EXPECT_TRUE(performance->ramCapCheck()->isChecked());
        EXPECT_EQ(performance->ramCapSpin()->value(), 250);
        // The slider moves while its box stays unticked. The apply still has to store 0, so the
        // tick decides and not the slider.
        performance->cpuCapSlider()->setValue(1);
        apply(dialog);
    }
    EXPECT_EQ(settings().cpuThreadsCap, 0);
    EXPECT_EQ(settings().ramMBCap, 250);

    // A stored cap of 100 lies below the smallest value offered, so the spin box shows 250
    // instead.
    settings().ramMBCap = 100;
    SettingsDialog below;
    EXPECT_EQ(tab<PerformanceSettingsWidget>(below)->ramCapSpin()->value(), 250);
    // Without a cap the spin box proposes the machine's memory in MB, raised to 250 on a smaller
    // machine.
    settings().ramMBCap = 0;
    SettingsDialog none;
    EXPECT_FALSE(tab<PerformanceSettingsWidget>(none)->ramCapCheck()->isChecked());
    EXPECT_EQ(tab<PerformanceSettingsWidget>(none)->ramCapSpin()->value(),
              qMax(250, intMB(settings().ramKB).value));
}

TEST_F(SettingsDialogTest, ScalingOf58PercentStaysThrough)
{
    // In binary floating point 0.58 * 100 comes out just below 58. Cutting off the fraction would
    // show 57, and the apply would then store 0.57.
    settings().interfaceScaling = 0.58;
    SettingsDialog dialog;
    EXPECT_EQ(tab<InterfaceSettingsWidget>(dialog)->scalingSlider()->mSlider->value(), 58);
    apply(dialog);
    EXPECT_DOUBLE_EQ(settings().interfaceScaling, 0.58);
    EXPECT_EQ(dialog.statusBar()->currentMessage(), "Settings Applied, you might have to restart");
}

TEST_F(SettingsDialogTest, RestoreDefaultsThenCancelKeepsTheDefaultsUnsaved)
{
    const QString file = settings().settingsFilePath();
    // Removed first, so that its absence at the end shows that neither button wrote it.
    QFile::remove(file);
    settings().krita = "my-krita --new";
    SettingsDialog dialog;
    EXPECT_EQ(tab<ExternalAppsSettingsWidget>(dialog)->krita()->lineEdit()->text(),
              "my-krita --new");
    // Restoring changes the settings in memory as well as the controls; the Cancel that follows
    // neither brings "my-krita --new" back nor saves.
    QTest::mouseClick(dialog.restoreDefaultsButton(), Qt::LeftButton);
    EXPECT_EQ(tab<ExternalAppsSettingsWidget>(dialog)->krita()->lineEdit()->text(), "krita");
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(settings().krita, "krita");
    EXPECT_FALSE(QFile::exists(file));
}

// A regular file where the settings folder should be: nobody, root included, can write the
// settings there. The apply reports that once and keeps what was set for this run.
TEST_F(SettingsDialogTest, AFailedSaveIsReportedOnceAndTheSettingsStayInMemory)
{
    const QString file = settings().settingsFilePath();
    const QString folder = QFileInfo(file).path();
    const QString aside = folder + ".aside";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().rename(folder, aside));
    // Set up only once the rename has succeeded. The blocking file has to go first, because the
    // folder needs its name back, and the guard also runs when an ASSERT leaves the case early.
    const auto restore = qScopeGuard([&] {
        QFile::remove(folder);
        QDir().rename(aside, folder);
    });
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Starts the count at zero, so that the 1 and the 2 expected below come from the two applies
    // alone.
    kelotest::clearShownMessages();
    SettingsDialog dialog;
    tab<ExternalAppsSettingsWidget>(dialog)->krita()->lineEdit()->setText("my-krita");
    apply(dialog);
    EXPECT_EQ(settings().krita, "my-krita");
    const auto& messages = kelotest::shownMessages();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.first().text.contains("Could not open"))
        << messages.first().text.toStdString();
    EXPECT_TRUE(messages.first().text.contains(file)) << messages.first().text.toStdString();
    // The failed save has left the blocking file in place, so the second apply meets the same
    // obstacle.
    EXPECT_TRUE(QFileInfo(folder).isFile());
    // the dialog goes on: a later apply tries again
    apply(dialog);
    EXPECT_EQ(kelotest::shownMessages().count(), 2);
}

TEST_F(SettingsDialogTest, TheTimelineTabLooksAsItsGolden)
{
    const kelotest::GoldenFont font;
    // the swatches' side, which start-up derives from the machine's font
    kSizesUI::widget.set(20);
    SettingsDialog dialog;
    dialog.tabs()->setCurrentIndex(3);
    ASSERT_EQ(dialog.tabs()->tabText(3), "Timeline");
    // Done before show(), because changing the flags of a visible widget hides it.
    dialog.setWindowFlags(dialog.windowFlags() | Qt::FramelessWindowHint);
    dialog.resize(520, 420);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(kelotest::matchesGoldenWithin(kelotest::picture(&dialog),
                                              KELO_TEST_DATA_DIR "/settingsdialog_timeline.png"));
}

// The tab's two row choices reach the timeline's rows once applied: here the shading goes and
// the hovered row shows.
TEST_F(SettingsDialogTest, TheTimelineTabChoosesWhatTheTimelineRowsShow)
{
    kSizesUI::widget.set(20);
    TimelineHighlightWidget rows(false, nullptr);
    rows.resize(60, 80);
    // Row 1 is an unshaded row, so its alpha tells the hover highlight apart from the alternate
    // shading of rows 0 and 2.
    rows.setHoveredRow(1);
    // the alpha in the middle of each of the first three rows
    const auto shown = [&rows]() {
        QImage image(rows.size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent, a nonzero alpha can come only from what the widget paints.
        image.fill(Qt::transparent);
        rows.render(&image);
        QList<int> alphas;
        for (int row = 0; row < 3; row++)
            alphas << qAlpha(image.pixel(30, row * 20 + 10));
        return alphas;
    };
    const QList<int> before = shown();
    EXPECT_GT(before.at(0), 0);
    EXPECT_EQ(before.at(1), 0);
    EXPECT_EQ(before.at(2), before.at(0));

    SettingsDialog dialog;
    QCheckBox* alternate = nullptr;
    QCheckBox* highlight = nullptr;
    // The boxes are found by their visible text, so a reworded label ends the case at the ASSERT
    // below.
    for (QCheckBox* const box : dialog.findChildren<QCheckBox*>()) {
        if (box->text() == "Alternate row color")
            alternate = box;
        else if (box->text() == "Highlight row under mouse")
            highlight = box;
    }
    ASSERT_TRUE(alternate && highlight);
    alternate->setChecked(false);
    highlight->setChecked(true);
    apply(dialog);
    // Renders the same widget again without any call on it in between: the applied choices have to
    // reach rows that already exist.
    const QList<int> after = shown();
    EXPECT_EQ(after.at(0), 0);
    EXPECT_GT(after.at(1), 0);
    EXPECT_EQ(after.at(2), 0);
}

} // namespace
