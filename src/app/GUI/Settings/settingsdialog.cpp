/*
 * Builds the dialog from its tabs and passes loading and storing on to each of them. The tabs edit
 * one shared settings object: the constructor fills the controls from it, and apply() collects the
 * controls into it, announces the change and saves the file. restoreDefaults() works the other way
 * round, resetting the object first and then reloading the controls. Cancel closes the dialog
 * without calling the tabs.
 */
#include "settingsdialog.h"

#include "GUI/Settings/canvassettingswidget.h"
#include "GUI/Settings/externalappssettingswidget.h"
#include "GUI/Settings/interfacesettingswidget.h"
#include "GUI/Settings/performancesettingswidget.h"
#include "GUI/Settings/timelinesettingswidget.h"
#include "Private/ksettings.h"
#include "exceptions.h"
#include "sizesetter.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(QWidget* const parent)
    : QDialog(parent), mTabWidget(new QTabWidget(this)),
      mRestoreDefaults(new QPushButton("Restore Defaults", this)),
      mCancel(new QPushButton("Cancel", this)), mApply(new QPushButton("Apply", this)),
      mStatusBar(new QStatusBar(this))
{
    setWindowTitle("Settings");
    // The minimum width and the tab margins follow the widget size: a size of 20 gives a width of
    // at least 400.
    kSizesUI::widget.add(this, [this](const int size) {
        setMinimumWidth(20 * size);
        mTabWidget->setContentsMargins(size, size, size, size);
    });
    const auto layout = new QVBoxLayout(this);
    layout->addWidget(mTabWidget);
    addSettingsWidget(new PerformanceSettingsWidget(this), "Performance");
    addSettingsWidget(new InterfaceSettingsWidget(this), "Interface");
    addSettingsWidget(new CanvasSettingsWidget(this), "Canvas");
    addSettingsWidget(new TimelineSettingsWidget(this), "Timeline");
    addSettingsWidget(new ExternalAppsSettingsWidget(this), "External Apps");

    kSizesUI::widget.addSpacing(layout);
    layout->addStretch();
    const auto buttons = new QHBoxLayout;
    buttons->addWidget(mRestoreDefaults);
    kSizesUI::widget.addSpacing(buttons);
    buttons->addStretch();
    buttons->addWidget(mCancel);
    buttons->addWidget(mApply);
    layout->addLayout(buttons);
    layout->addWidget(mStatusBar);

    connect(mRestoreDefaults, &QPushButton::released, this, &SettingsDialog::restoreDefaults);
    connect(mCancel, &QPushButton::released, this, &QWidget::close);
    connect(mApply, &QPushButton::released, this, &SettingsDialog::apply);
    // Comes after the tabs are added, since it reaches only those already in the list.
    updateSettings();
}

void SettingsDialog::addSettingsWidget(SettingsWidget* const widget, const QString& title)
{
    mTabWidget->addTab(widget, title);
    // Being in this list is what makes a tab take part in updateSettings() and apply().
    mSettingWidgets << widget;
}

void SettingsDialog::updateSettings()
{
    for (const auto widget : qAsConst(mSettingWidgets))
        widget->updateSettings();
}

void SettingsDialog::apply()
{
    // The tabs write first, so that receivers of settingsChanged() find the complete new values.
    for (const auto widget : qAsConst(mSettingWidgets))
        widget->applySettings();
    const auto settings = kSettings::sInstance;
    emit settings->settingsChanged();
    try {
        settings->saveToFile();
    } catch (const std::exception& e) {
        // A failed save is reported here and goes no further; the settings in memory keep their
        // new values.
        gPrintExceptionCritical(e);
    }
    mStatusBar->showMessage("Settings Applied, you might have to restart", 1500);
}

void SettingsDialog::restoreDefaults()
{
    // The reset has to precede updateSettings(), which reads the shared settings; saving the file
    // is left to apply().
    kSettings::sInstance->loadDefaults();
    updateSettings();
    kSizesUI::font.updateSize();
    kSizesUI::widget.updateSize();
}
