/*
 * The actions are public beside accessors to the widgets, so the dialog can be driven from code as
 * well as by its buttons. Once it is accepted, the caller asks getCurrentProfile for the choice.
 */
#ifndef OUTPUTPROFILESDIALOG_H
#define OUTPUTPROFILESDIALOG_H

#include "Render/outputsettings.h"

#include <QDialog>

class EditableComboBox;
class OutputSettingsDisplayWidget;
class OutputSettingsProfile;
class QPushButton;
class QStatusBar;

// Creates, duplicates, renames, edits, saves and deletes the process's output profiles, and
// picks one. Works on the profile list itself: nothing is undone by "Cancel".
class OutputProfilesDialog : public QDialog
{
public:
    OutputProfilesDialog(const OutputSettings& currentSettings, QWidget* parent = nullptr);

    // Null when there are no profiles, which "Ok" does not prevent, so callers must check it.
    OutputSettingsProfile* getCurrentProfile() const;

    void createNewProfile();
    void duplicateCurrentProfile();
    void editCurrentProfile();
    void saveCurrentProfile();
    void deleteCurrentProfile();

    EditableComboBox* profilesBox() const { return mProfilesComboBox; }
    // Looks for the exact label, dots included, as in "Edit..."; null when no button has it.
    QPushButton* button(const QString& text) const;
    OutputSettingsDisplayWidget* summary() const { return mOutputSettingsDisplayWidget; }
    QStatusBar* statusBar() const { return mStatusBar; }

private:
    void updateButtonsEnabled();
    void updateSettingsDisplay();
    void renameCurrentProfile(const QString& name);
    // Adds a reference to the shared list and makes the profile current.
    void appendProfile(OutputSettingsProfile* profile);

    const OutputSettings mCurrentSettings;
    EditableComboBox* mProfilesComboBox;
    QList<QPushButton*> mButtons;
    OutputSettingsDisplayWidget* mOutputSettingsDisplayWidget;
    QStatusBar* mStatusBar;
};

#endif // OUTPUTPROFILESDIALOG_H
