/*
 * Opens dialogs and shows messages on request, with the registered main window as their parent.
 * The expression, apply-expression and duration dialogs go through showModeless and outlive the
 * call, while the shader choice and animation-to-paint calls give their result back to the caller.
 * The expression and duration dialogs first pass through endingOn, which ties their editFinished
 * signal to the document. setMainWindow has to come first, since until then dialogs have no parent
 * and their edits end no action.
 */
#include "dialogsinterfaceimpl.h"

#include "GUI/Dialogs/animationtopaintdialog.h"
#include "GUI/Dialogs/applyexpressiondialog.h"
#include "GUI/Dialogs/durationrectsettingsdialog.h"
#include "GUI/Dialogs/expressiondialog.h"
#include "GUI/Dialogs/scenesettingsdialog.h"
#include "GUI/Dialogs/shaderchoicedialog.h"
#include "document.h"
#include "modalhooks.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

DialogsInterfaceImpl::DialogsInterfaceImpl() = default;

DialogsInterfaceImpl::~DialogsInterfaceImpl() = default;

void DialogsInterfaceImpl::setMainWindow(QMainWindow* const window, Document& document)
{
    mMainWindow = window;
    mDocument = &document;
}

// the dialog's applied edits end the action on the document
template <typename Dialog> static Dialog* endingOn(Document* const document, Dialog* const dialog)
{
    // The document is null before setMainWindow and after it is destroyed; the dialog is then
    // returned unconnected.
    if (document)
        QObject::connect(dialog, &Dialog::editFinished, document, &Document::actionFinished);
    return dialog;
}

void DialogsInterfaceImpl::showModeless(QDialog* const dialog)
{
    // No caller keeps the pointer, so closing has to free the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

std::shared_ptr<ShaderEffectCreator> DialogsInterfaceImpl::execShaderChoice(
    const QString& name, const QList<std::shared_ptr<ShaderEffectCreator>>& options) const
{
    ShaderChoiceDialog dialog(name, options, mMainWindow);
    if (ModalHooks::sExecDialog(&dialog) != QDialog::Accepted)
        return nullptr;
    return dialog.getCreator();
}

void DialogsInterfaceImpl::showExpressionDialog(QrealAnimator* const target) const
{
    showModeless(endingOn(mDocument, new ExpressionDialog(target, mMainWindow)));
}

void DialogsInterfaceImpl::showApplyExpressionDialog(QrealAnimator* const target) const
{
    showModeless(new ApplyExpressionDialog(target, mMainWindow));
}

void DialogsInterfaceImpl::showDurationSettingsDialog(
    const QList<DurationRectangle*>& targets) const
{
    // The dialog asserts a non-empty list and reads its first range, so an empty list opens
    // nothing.
    if (targets.isEmpty())
        return;
    showModeless(endingOn(mDocument, new DurationRectSettingsDialog(targets, mMainWindow)));
}

bool DialogsInterfaceImpl::execAnimationToPaint(const AnimationBox* const src, int& firstAbsFrame,
                                                int& lastAbsFrame, int& increment) const
{
    return AnimationToPaintDialog::sExec(src, firstAbsFrame, lastAbsFrame, increment, mMainWindow);
}

void DialogsInterfaceImpl::showSceneSettingsDialog(Canvas* const scene) const
{
    SceneSettingsDialog::sSceneSettingsDialog(scene, mMainWindow);
}

void DialogsInterfaceImpl::displayMessageToUser(const QString& message, const int ms) const
{
    // The window flag makes the label a window of its own although it has a parent.
    const auto label = new QLabel(message, mMainWindow, Qt::SplashScreen);
    label->setObjectName("messageLabel");
    label->show();
    // The label is also the timer's receiver, so if the main window deletes it earlier the pending
    // call is dropped.
    QTimer::singleShot(ms, label, &QObject::deleteLater);
}

void DialogsInterfaceImpl::showStatusMessage(const QString& message, const int ms) const
{
    if (mMainWindow)
        mMainWindow->statusBar()->showMessage(message, ms);
}
