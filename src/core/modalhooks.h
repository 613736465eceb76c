#ifndef MODALHOOKS_H
#define MODALHOOKS_H

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDrag;
class QDialog;
class QFileDialog;
class QImage;
class QMenu;
class QScreen;
class QUrl;
class QWidget;

// The modal questions the core asks while handling input, and the live keyboard
// state it reads, each behind a replaceable hook so that tests can script them and
// never block. An empty hook restores the real behaviour.
class ModalHooks
{
public:
    // the chosen action, or null when the menu closed without a choice
    using MenuHook = std::function<QAction*(QMenu* menu, const QPoint& globalPos)>;
    // edits value in place; false when the user cancelled
    using DoubleHook =
        std::function<bool(QWidget* parent, const QString& title, const QString& label,
                           double& value, double min, double max, int decimals)>;
    using ModifiersHook = std::function<Qt::KeyboardModifiers()>;
    // the index of the chosen button
    using QuestionHook =
        std::function<int(QWidget* parent, const QString& title, const QString& text,
                          const QStringList& buttons, int defaultButton)>;
    // edits value in place; false when the user cancelled
    using IntHook = std::function<bool(QWidget* parent, const QString& title, const QString& label,
                                       int& value, int min, int max, int step)>;
    // true when the address was handed on
    using UrlHook = std::function<bool(const QUrl& url)>;
    // the action the drop took; the drag object is deleted by the caller's parent
    using DragHook = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions supported)>;
    // runs a set-up dialog; its QDialog result
    using DialogHook = std::function<int(QDialog* dialog)>;
    // the whole screen as it looks now
    using ScreenGrabHook = std::function<QImage(QScreen* screen)>;
    // runs a set-up file dialog; its QDialog result
    using FileDialogHook = std::function<int(QFileDialog& dialog)>;
    // edits a property's name in place; false when the user cancelled
    using NameHook = std::function<bool(QString& name, QWidget* parent)>;
    // edits a text box's text in place; false when the user cancelled
    using TextEditorHook =
        std::function<bool(QString& text, const QString& title, QWidget* parent)>;

    // each returns the hook it replaces
    static MenuHook sSetMenuHook(const MenuHook& hook);
    static DoubleHook sSetDoubleHook(const DoubleHook& hook);
    static ModifiersHook sSetModifiersHook(const ModifiersHook& hook);
    static QuestionHook sSetQuestionHook(const QuestionHook& hook);
    static IntHook sSetIntHook(const IntHook& hook);
    static UrlHook sSetUrlHook(const UrlHook& hook);
    static DragHook sSetDragHook(const DragHook& hook);
    static DialogHook sSetDialogHook(const DialogHook& hook);
    static ScreenGrabHook sSetScreenGrabHook(const ScreenGrabHook& hook);
    static FileDialogHook sSetFileDialogHook(const FileDialogHook& hook);
    static NameHook sSetNameHook(const NameHook& hook);
    static TextEditorHook sSetTextEditorHook(const TextEditorHook& hook);

    static QAction* sExecMenu(QMenu* menu, const QPoint& globalPos);
    // QDrag::exec, or the hook
    static Qt::DropAction sExecDrag(QDrag* drag, Qt::DropActions supported);
    static bool sGetDouble(QWidget* parent, const QString& title, const QString& label,
                           double& value, double min, double max, int decimals);
    // A question box with the buttons in order, none of them the escape button.
    static int sQuestion(QWidget* parent, const QString& title, const QString& text,
                         const QStringList& buttons, int defaultButton);
    static bool sGetInt(QWidget* parent, const QString& title, const QString& label, int& value,
                        int min, int max, int step);
    static int sExecDialog(QDialog* dialog);
    static int sExecFileDialog(QFileDialog& dialog);
    // the hooks set, empty while the dialogs run: their callers' dialogs may not block
    static const NameHook& sNameHook();
    static const TextEditorHook& sTextEditorHook();
    // in the user's browser
    static bool sOpenUrl(const QUrl& url);
    static QImage sGrabScreen(QScreen* screen);
    // the modifier keys held now, not those of the event being handled
    static Qt::KeyboardModifiers sKeyboardModifiers();
};

#endif // MODALHOOKS_H
