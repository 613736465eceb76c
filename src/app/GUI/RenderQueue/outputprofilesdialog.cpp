/*
 * Edits the shared list of output profiles in place and shows the settings of the current one. The
 * combo box holds one item per profile in the same order, so its current index is also the index
 * into the list, and code that adds or removes a profile must change both. Actions on an existing
 * profile get it from getCurrentProfile and do nothing when that is null. Creating and editing run
 * a nested settings dialog and change nothing unless it is accepted.
 */
#include "outputprofilesdialog.h"

#include "GUI/editablecombobox.h"
#include "GUI/outermostwidget.h"
#include "Render/outputsettingsprofile.h"
#include "modalhooks.h"
#include "outputsettingsdialog.h"
#include "outputsettingsdisplaywidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// A reference, not a copy: what is appended or taken here changes the shared list itself.
QList<qsptr<OutputSettingsProfile>>& profiles()
{
    return OutputSettingsProfile::sOutputProfiles;
}

} // namespace

OutputProfilesDialog::OutputProfilesDialog(const OutputSettings& currentSettings,
                                           QWidget* const parent)
    : QDialog(parent), mCurrentSettings(currentSettings)
{
    setWindowTitle("Output Settings Profile");
    gTakeWindowStyleSheet(this);
    const auto main = new QVBoxLayout(this);
    // The dialog keeps to its layout's size hint, so it resizes when the settings display is shown
    // or hidden and can't be resized by hand.
    main->setSizeConstraint(QLayout::SetFixedSize);
    const auto inner = new QVBoxLayout;
    inner->setAlignment(Qt::AlignTop);
    main->addLayout(inner);

    const auto profileRow = new QHBoxLayout;
    profileRow->setAlignment(Qt::AlignHCenter);
    profileRow->addWidget(new QLabel("Profile:", this));
    mProfilesComboBox = new EditableComboBox(this);
    mProfilesComboBox->setMinimumContentsLength(20);
    profileRow->addWidget(mProfilesComboBox);
    inner->addLayout(profileRow);

    // The text is a key as well as a label, since button() finds the widget by it in mButtons.
    const auto makeButton = [this](const QString& text) {
        const auto button = new QPushButton(text, this);
        button->setObjectName("dialogButton");
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        mButtons << button;
        return button;
    };
    const auto buttonRow = new QHBoxLayout;
    buttonRow->setAlignment(Qt::AlignHCenter);
    const struct
    {
        const char* text;
        void (OutputProfilesDialog::*action)();
    } actions[] = {{"New...", &OutputProfilesDialog::createNewProfile},
                   {"Duplicate", &OutputProfilesDialog::duplicateCurrentProfile},
                   {"Edit...", &OutputProfilesDialog::editCurrentProfile},
                   {"Save", &OutputProfilesDialog::saveCurrentProfile},
                   {"Delete", &OutputProfilesDialog::deleteCurrentProfile}};
    for (const auto& a : actions) {
        QPushButton* const button = makeButton(a.text);
        connect(button, &QPushButton::released, this, a.action);
        buttonRow->addWidget(button);
    }
    inner->addLayout(buttonRow);

    mOutputSettingsDisplayWidget = new OutputSettingsDisplayWidget(this);
    inner->addWidget(mOutputSettingsDisplayWidget);
    inner->addStretch(1);
    const auto okRow = new QHBoxLayout;
    okRow->setAlignment(Qt::AlignRight);
    QPushButton* const cancel = makeButton("Cancel");
    QPushButton* const ok = makeButton("Ok");
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(ok, &QPushButton::released, this, &QDialog::accept);
    okRow->addWidget(cancel);
    okRow->addWidget(ok);
    inner->addLayout(okRow);
    mStatusBar = new QStatusBar(this);
    main->addWidget(mStatusBar);

    // Filled before the signals are connected, so adding items neither renames a profile nor
    // refreshes the display; the first refresh is therefore made by hand at the end.
    for (const auto& profile : qAsConst(profiles()))
        mProfilesComboBox->addItem(profile->getName());
    updateButtonsEnabled();
    // Pressing Enter in the edit field must not add an item, as it would have no profile behind it
    // and break the match of indexes.
    mProfilesComboBox->setInsertPolicy(QComboBox::NoInsert);
    connect(mProfilesComboBox, &QComboBox::editTextChanged, this,
            &OutputProfilesDialog::renameCurrentProfile);
    connect(mProfilesComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputProfilesDialog::updateSettingsDisplay);
    updateSettingsDisplay();
}

QPushButton* OutputProfilesDialog::button(const QString& text) const
{
    for (QPushButton* const b : mButtons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

OutputSettingsProfile* OutputProfilesDialog::getCurrentProfile() const
{
    const int index = mProfilesComboBox->currentIndex();
    // The index is -1 while the box is empty. The upper bound matters during a deletion, when the
    // list is already one shorter than the box.
    if (index < 0 || index >= profiles().count())
        return nullptr;
    return profiles().at(index).get();
}

void OutputProfilesDialog::updateButtonsEnabled()
{
    const bool any = !profiles().isEmpty();
    // These must equal the button labels exactly, as button() returns null for an unknown text.
    // "New..." is left out because it has to work while there are no profiles.
    for (const char* text : {"Duplicate", "Edit...", "Delete", "Save"})
        button(text)->setEnabled(any);
    mProfilesComboBox->setEnabled(any);
}

void OutputProfilesDialog::updateSettingsDisplay()
{
    OutputSettingsProfile* const profile = getCurrentProfile();
    // With no current profile the display is hidden and keeps its last content.
    mOutputSettingsDisplayWidget->setVisible(profile);
    if (profile)
        mOutputSettingsDisplayWidget->setOutputSettings(profile->getSettings());
}

// Runs on each change of the edit text, so a profile is renamed while the user types. Selecting
// another item changes the text too, but by then that item is current and the text is its own
// name.
void OutputProfilesDialog::renameCurrentProfile(const QString& name)
{
    OutputSettingsProfile* const profile = getCurrentProfile();
    if (!profile)
        return;
    profile->setName(name);
    // Typing alone changes only the edit field; without this the item would keep the old name and
    // show it again when reselected.
    mProfilesComboBox->setItemText(mProfilesComboBox->currentIndex(), name);
}

void OutputProfilesDialog::appendProfile(OutputSettingsProfile* const profile)
{
    // The list takes its own reference, so the profile outlives the caller's. It goes in before
    // the box item, so that the signals sent by the box already find it at its index.
    profiles().append(profile->ref<OutputSettingsProfile>());
    mProfilesComboBox->addItem(profile->getName());
    mProfilesComboBox->setCurrentIndex(mProfilesComboBox->count() - 1);
    updateButtonsEnabled();
}

void OutputProfilesDialog::createNewProfile()
{
    OutputSettingsDialog dialog(OutputSettings(), this);
    if (ModalHooks::sExecDialog(&dialog) != QDialog::Accepted)
        return;
    const auto profile = SelfRef::sCreate<OutputSettingsProfile>();
    appendProfile(profile.get());
    profile->setSettings(dialog.getSettings());
    // appendProfile selected the profile before it had these settings, so the display has to be
    // filled again.
    updateSettingsDisplay();
}

void OutputProfilesDialog::duplicateCurrentProfile()
{
    OutputSettingsProfile* const current = getCurrentProfile();
    if (!current)
        return;
    const auto profile = SelfRef::sCreate<OutputSettingsProfile>();
    // Settings and name are set before appending, as the item takes its text from the name and
    // selecting it shows the settings. A profile "Web" gives "Web copy", and a copy of that "Web
    // copy copy".
    profile->setSettings(current->getSettings());
    profile->setName(current->getName() + " copy");
    appendProfile(profile.get());
}

void OutputProfilesDialog::editCurrentProfile()
{
    OutputSettingsProfile* const profile = getCurrentProfile();
    if (!profile)
        return;
    OutputSettingsDialog dialog(profile->getSettings(), this);
    if (ModalHooks::sExecDialog(&dialog) != QDialog::Accepted)
        return;
    // The nested dialog was given the settings and hands back its result, so a cancelled edit
    // leaves the profile as it was.
    profile->setSettings(dialog.getSettings());
    updateSettingsDisplay();
}

void OutputProfilesDialog::saveCurrentProfile()
{
    OutputSettingsProfile* const profile = getCurrentProfile();
    if (!profile)
        return;
    // A failed save is reported here, because an exception must not leave a slot called by Qt. The
    // success message stays for two seconds.
    try {
        profile->save();
        mStatusBar->showMessage("Saved to '" + profile->getPath() + "'", 2000);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void OutputProfilesDialog::deleteCurrentProfile()
{
    OutputSettingsProfile* const profile = getCurrentProfile();
    if (!profile)
        return;
    const int index = mProfilesComboBox->currentIndex();
    // Holds a reference after the profile leaves the list, so that its file can still be removed
    // through it below.
    const auto held = profiles().takeAt(index);
    mProfilesComboBox->removeItem(index);
    held->removeFile();
    // Deleting the last profile disables the box and the buttons that need a profile, and hides
    // the display.
    updateButtonsEnabled();
    updateSettingsDisplay();
}
