/*
 * The dialog keeps its pages in a list beside the tab widget, so that loading and storing can run
 * over them without knowing their kinds.
 */
#ifndef SETTINGSDIALOG_H
#define SETTINGSDIALOG_H

#include <QDialog>
#include <QList>

class QPushButton;
class QStatusBar;
class QTabWidget;
class SettingsWidget;

// The user settings in five tabs; "Apply" stores them and saves the settings file.
class SettingsDialog : public QDialog
{
public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    void addSettingsWidget(SettingsWidget* widget, const QString& title);
    // Reloads the controls from the shared settings, which drops edits not yet applied.
    void updateSettings();

    QTabWidget* tabs() const { return mTabWidget; }
    const QList<SettingsWidget*>& settingsWidgets() const { return mSettingWidgets; }
    QPushButton* restoreDefaultsButton() const { return mRestoreDefaults; }
    QPushButton* cancelButton() const { return mCancel; }
    QPushButton* applyButton() const { return mApply; }
    QStatusBar* statusBar() const { return mStatusBar; }

private:
    void apply();
    void restoreDefaults();

    QTabWidget* mTabWidget;
    // In the order added, which is also the order of loading and applying.
    QList<SettingsWidget*> mSettingWidgets;
    QPushButton* mRestoreDefaults;
    QPushButton* mCancel;
    QPushButton* mApply;
    QStatusBar* mStatusBar;
};

#endif // SETTINGSDIALOG_H
