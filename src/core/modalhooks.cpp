/*
 * Sends prompts, drags, URLs, screen grabs and keyboard queries through file-local std::function
 * slots. A setter hands back the hook it replaces, so a caller can install one for a while and
 * then restore the old one. The functions that do the work test their slot on entry: a set hook
 * takes over the whole call, and an empty one lets the Qt call run. The name and text editor slots
 * have no such function; callers fetch them and act themselves. The slots are plain statics
 * without a lock.
 */
#include "modalhooks.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

static ModalHooks::MenuHook gMenuHook;
static ModalHooks::DoubleHook gDoubleHook;
static ModalHooks::ModifiersHook gModifiersHook;
static ModalHooks::QuestionHook gQuestionHook;
static ModalHooks::IntHook gIntHook;
static ModalHooks::UrlHook gUrlHook;
static ModalHooks::DragHook gDragHook;
static ModalHooks::DialogHook gDialogHook;
static ModalHooks::ScreenGrabHook gScreenGrabHook;
static ModalHooks::FileDialogHook gFileDialogHook;
static ModalHooks::NameHook gNameHook;
static ModalHooks::TextEditorHook gTextEditorHook;

// The old hook is copied out before the assignment overwrites it. Passing it to the same setter
// later restores the earlier state, also when that was an empty hook.
template <class T> static T replaced(T& slot, const T& hook)
{
    T old = slot;
    slot = hook;
    return old;
}

ModalHooks::MenuHook ModalHooks::sSetMenuHook(const MenuHook& hook)
{
    return replaced(gMenuHook, hook);
}

ModalHooks::DoubleHook ModalHooks::sSetDoubleHook(const DoubleHook& hook)
{
    return replaced(gDoubleHook, hook);
}

ModalHooks::ModifiersHook ModalHooks::sSetModifiersHook(const ModifiersHook& hook)
{
    return replaced(gModifiersHook, hook);
}

ModalHooks::QuestionHook ModalHooks::sSetQuestionHook(const QuestionHook& hook)
{
    return replaced(gQuestionHook, hook);
}

ModalHooks::IntHook ModalHooks::sSetIntHook(const IntHook& hook)
{
    return replaced(gIntHook, hook);
}

ModalHooks::UrlHook ModalHooks::sSetUrlHook(const UrlHook& hook)
{
    return replaced(gUrlHook, hook);
}

ModalHooks::DragHook ModalHooks::sSetDragHook(const DragHook& hook)
{
    return replaced(gDragHook, hook);
}

Qt::DropAction ModalHooks::sExecDrag(QDrag* const drag, const Qt::DropActions supported)
{
    if (gDragHook)
        return gDragHook(drag, supported);
    return drag->exec(supported);
}

ModalHooks::DialogHook ModalHooks::sSetDialogHook(const DialogHook& hook)
{
    return replaced(gDialogHook, hook);
}

int ModalHooks::sExecDialog(QDialog* const dialog)
{
    if (gDialogHook)
        return gDialogHook(dialog);
    return dialog->exec();
}

ModalHooks::FileDialogHook ModalHooks::sSetFileDialogHook(const FileDialogHook& hook)
{
    return replaced(gFileDialogHook, hook);
}

// File dialogs have a slot of their own: a hook set with sSetDialogHook is not asked here, so
// catching both kinds takes both hooks.
int ModalHooks::sExecFileDialog(QFileDialog& dialog)
{
    if (gFileDialogHook)
        return gFileDialogHook(dialog);
    return dialog.exec();
}

ModalHooks::NameHook ModalHooks::sSetNameHook(const NameHook& hook)
{
    return replaced(gNameHook, hook);
}

// The reference is to the slot itself, so it shows whatever hook is set later. Take a copy if the
// hook may be replaced while it is in use.
const ModalHooks::NameHook& ModalHooks::sNameHook()
{
    return gNameHook;
}

ModalHooks::TextEditorHook ModalHooks::sSetTextEditorHook(const TextEditorHook& hook)
{
    return replaced(gTextEditorHook, hook);
}

const ModalHooks::TextEditorHook& ModalHooks::sTextEditorHook()
{
    return gTextEditorHook;
}

ModalHooks::ScreenGrabHook ModalHooks::sSetScreenGrabHook(const ScreenGrabHook& hook)
{
    return replaced(gScreenGrabHook, hook);
}

// The hook is asked before the null test, so it may receive a null screen; without a hook a null
// screen gives a null image.
QImage ModalHooks::sGrabScreen(QScreen* const screen)
{
    if (gScreenGrabHook)
        return gScreenGrabHook(screen);
    if (!screen)
        return QImage();
    return screen->grabWindow(0, 0, 0, -1, -1).toImage();
}

bool ModalHooks::sOpenUrl(const QUrl& url)
{
    if (gUrlHook)
        return gUrlHook(url);
    return QDesktopServices::openUrl(url);
}

QAction* ModalHooks::sExecMenu(QMenu* const menu, const QPoint& globalPos)
{
    if (gMenuHook)
        return gMenuHook(menu, globalPos);
    return menu->exec(globalPos);
}

bool ModalHooks::sGetDouble(QWidget* const parent, const QString& title, const QString& label,
                            double& value, const double min, const double max, const int decimals)
{
    if (gDoubleHook)
        return gDoubleHook(parent, title, label, value, min, max, decimals);
    // value is both the number first shown and the result. It is written only when ok is set, so
    // cancelling leaves a caller's 2.5 at 2.5.
    bool ok = false;
    const double chosen =
        QInputDialog::getDouble(parent, title, label, value, min, max, decimals, &ok);
    if (ok)
        value = chosen;
    return ok;
}

int ModalHooks::sQuestion(QWidget* const parent, const QString& title, const QString& text,
                          const QStringList& buttons, const int defaultButton)
{
    if (gQuestionHook)
        return gQuestionHook(parent, title, text, buttons, defaultButton);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QPushButton*> pushButtons;
    for (const QString& text : buttons)
        pushButtons << box.addButton(text, QMessageBox::ActionRole);
    // With three buttons the indexes 0 to 2 are accepted; -1 or 3 sets no default here and leaves
    // the choice to Qt.
    if (defaultButton >= 0 && defaultButton < pushButtons.count())
        box.setDefaultButton(pushButtons.at(defaultButton));
    box.exec();
    // Buttons are matched by pointer, so equal labels still give different indexes. The result is
    // -1 when the clicked button is not in the list or there was none.
    return int(pushButtons.indexOf(static_cast<QPushButton*>(box.clickedButton())));
}

bool ModalHooks::sGetInt(QWidget* const parent, const QString& title, const QString& label,
                         int& value, const int min, const int max, const int step)
{
    if (gIntHook)
        return gIntHook(parent, title, label, value, min, max, step);
    bool ok = false;
    const int chosen = QInputDialog::getInt(parent, title, label, value, min, max, step, &ok);
    if (ok)
        value = chosen;
    return ok;
}

Qt::KeyboardModifiers ModalHooks::sKeyboardModifiers()
{
    if (gModifiersHook)
        return gModifiersHook();
    return QGuiApplication::queryKeyboardModifiers();
}
