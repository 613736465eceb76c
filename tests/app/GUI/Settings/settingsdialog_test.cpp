#include "GUI/Settings/externalappssettingswidget.h"
#include "GUI/Settings/interfacesettingswidget.h"
#include "GUI/Settings/performancesettingswidget.h"
#include "GUI/Settings/settingsdialog.h"
#include "GUI/labeledslider.h"
#include "Private/ksettings.h"
#include "memorysizes.h"
#include "sizesetter.h"
#include "support/kelotest.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
        kSizesUI::font.updateSize();
        kSizesUI::widget.updateSize();
    }

    static kSettings& settings() { return *kSettings::sInstance; }

    template <class T> static T* tab(SettingsDialog& dialog)
    {
        for (const auto widget : dialog.settingsWidgets()) {
            if (const auto found = dynamic_cast<T*>(widget))
                return found;
        }
        return nullptr;
    }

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
    EXPECT_EQ(titles,
              QStringList({"Performance", "Interface", "Canvas", "Timeline", "External Apps"}));
}

TEST_F(SettingsDialogTest, CapsRoundTripAndAnUntickedCapStoresZero)
{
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
        performance->cpuCapSlider()->setValue(1);
        apply(dialog);
    }
    EXPECT_EQ(settings().cpuThreadsCap, 0);
    EXPECT_EQ(settings().ramMBCap, 250);

    settings().ramMBCap = 100;
    SettingsDialog below;
    EXPECT_EQ(tab<PerformanceSettingsWidget>(below)->ramCapSpin()->value(), 250);
    settings().ramMBCap = 0;
    SettingsDialog none;
    EXPECT_FALSE(tab<PerformanceSettingsWidget>(none)->ramCapCheck()->isChecked());
    EXPECT_EQ(tab<PerformanceSettingsWidget>(none)->ramCapSpin()->value(),
              qMax(250, intMB(settings().ramKB).value));
}

TEST_F(SettingsDialogTest, ScalingOf58PercentStaysThrough)
{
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
    QFile::remove(file);
    settings().krita = "my-krita --new";
    SettingsDialog dialog;
    EXPECT_EQ(tab<ExternalAppsSettingsWidget>(dialog)->krita()->lineEdit()->text(),
              "my-krita --new");
    QTest::mouseClick(dialog.restoreDefaultsButton(), Qt::LeftButton);
    EXPECT_EQ(tab<ExternalAppsSettingsWidget>(dialog)->krita()->lineEdit()->text(), "krita");
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(settings().krita, "krita");
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
