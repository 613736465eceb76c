/*
 * Offers the output profiles in a popup menu below the button and reports the pick through
 * profileSelected. The "Edit..." entry opens the profiles dialog instead, and accepting that
 * reports the profile current there, which is null if none is left.
 */
#include "outputprofileslistbutton.h"

#include "Private/ksettings.h"
#include "Render/outputsettingsprofile.h"
#include "modalhooks.h"
#include "outputprofilesdialog.h"
#include "renderinstancewidget.h"
#include "sizesetter.h"

#include <QMenu>
#include <QMouseEvent>

OutputProfilesListButton::OutputProfilesListButton(RenderInstanceWidget* const parent)
    : QPushButton(parent), mParentWidget(parent)
{
    setObjectName("renderSettings");
    setIcon(QIcon(kSettings::sIconsDir() + "/down-arrow.png"));
    kSizesUI::widget.add(this, [this](const int size) {
        setFixedSize(size, size);
        setIconSize(QSize(size, size));
    });
}

void OutputProfilesListButton::mousePressEvent(QMouseEvent* const event)
{
    // The base handler is not called, so a mouse press opens the menu without the button's own
    // pressed and clicked signals.
    if (event->button() != Qt::LeftButton)
        return;
    QMenu menu(this);
    // The pick is matched by its action and not by its text, so profiles with equal names stay
    // distinct.
    QList<QPair<QAction*, OutputSettingsProfile*>> choices;
    for (const auto& profile : OutputSettingsProfile::sOutputProfiles)
        choices.append({menu.addAction(profile->getName()), profile.get()});
    if (choices.isEmpty())
        menu.addAction("No profiles")->setEnabled(false);
    menu.addSeparator();
    QAction* const edit = menu.addAction("Edit...");
    QAction* const chosen = ModalHooks::sExecMenu(&menu, mapToGlobal(rect().bottomLeft()));
    // Null when the menu was closed without a pick.
    if (!chosen)
        return;
    if (chosen == edit) {
        OutputProfilesDialog dialog(mParentWidget->getSettings().getOutputSettings(), this);
        if (ModalHooks::sExecDialog(&dialog) == QDialog::Accepted)
            emit profileSelected(dialog.getCurrentProfile());
        return;
    }
    for (const auto& choice : choices) {
        if (choice.first == chosen)
            emit profileSelected(choice.second);
    }
}
