#ifndef DIALOGSINTERFACEIMPL_H
#define DIALOGSINTERFACEIMPL_H

#include "dialogsinterface.h"

#include <QPointer>

class Document;
class QDialog;
class QMainWindow;

// The application's side of the dialogs and messages the core asks for. Start-up makes
// one; the main window registers itself as the parent of the dialogs and the owner of
// the status bar, and hands over its document, on which the dialogs' edits end.
class DialogsInterfaceImpl : public DialogsInterface
{
public:
    DialogsInterfaceImpl();
    ~DialogsInterfaceImpl();
    DialogsInterfaceImpl(const DialogsInterfaceImpl&) = delete;
    DialogsInterfaceImpl& operator=(const DialogsInterfaceImpl&) = delete;

    void setMainWindow(QMainWindow* window, Document& document);
    QMainWindow* mainWindow() const { return mMainWindow; }

    std::shared_ptr<ShaderEffectCreator>
    execShaderChoice(const QString& name,
                     const QList<std::shared_ptr<ShaderEffectCreator>>& options) const override;
    void showExpressionDialog(QrealAnimator* target) const override;
    void showApplyExpressionDialog(QrealAnimator* target) const override;
    void showDurationSettingsDialog(const QList<DurationRectangle*>& targets) const override;
    bool execAnimationToPaint(const AnimationBox* src, int& firstAbsFrame, int& lastAbsFrame,
                              int& increment) const override;
    // modeless; accepting applies the values to the scene as one undoable step
    void showSceneSettingsDialog(Canvas* scene) const override;
    // a frameless label of its own, gone after ms
    void displayMessageToUser(const QString& message, int ms) const override;
    void showStatusMessage(const QString& message, int ms) const override;

    using DialogsInterface::displayMessageToUser;
    using DialogsInterface::showStatusMessage;

private:
    // deleted when closed
    static void showModeless(QDialog* dialog);

    QPointer<QMainWindow> mMainWindow;
    QPointer<Document> mDocument;
};

#endif // DIALOGSINTERFACEIMPL_H
