#include "expressioneditor.h"

#include "Animators/qrealanimator.h"
#include "expressionhighlighter.h"
#include "sizesetter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QTimer>

const QString ExpressionEditor::sFillerText =
    "// Here you can bind property values, e.g.:\n"
    "// varName = transform.rotation\n"
    "// Where 'varName' is the name of the variable you can use\n"
    "// from the 'Calculate' portion of the script,\n"
    "// and 'transform.rotation' is the property\n"
    "// the variable will get its value from.";

ExpressionEditor::ExpressionEditor(QrealAnimator* const target, QWidget* const parent)
    : ExpressionEditor(target, target ? target->getExpressionBindingsString() : QString(), parent)
{
}

ExpressionEditor::ExpressionEditor(QrealAnimator* const target, const QString& text,
                                   QWidget* const parent)
    : QTextEdit(parent)
{
    setStyleSheet("QWidget { background: #2E2F30; }");
    setCursorWidth(2);
    setFont(QFont("monospace"));
    setMinimumWidth(20 * kSizesUI::widget.get());
    setMaximumHeight(5 * kSizesUI::widget.get());
    setAcceptRichText(false);
    mHighlighter = new ExpressionHighlighter(target, this, document());
    connect(this, &QTextEdit::cursorPositionChanged, this,
            [this]() { mHighlighter->updateCursor(textCursor()); });
    mCompleter = new QCompleter(this);
    mCompleter->setWidget(this);
    mCompleter->setCompletionMode(QCompleter::PopupCompletion);
    mCompleter->setCaseSensitivity(Qt::CaseSensitive);
    connect(mCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &ExpressionEditor::insertCompletion);
    // The list shows beside the text without taking the pointer or the keyboard, so that a
    // click elsewhere lands where it is made; its keys reach it through this editor.
    mCompleter->popup()->setWindowFlags(Qt::ToolTip);
    installEventFilter(this);
    mCompleterTimer.setSingleShot(true);
    mCompleterTimer.setInterval(1);
    connect(&mCompleterTimer, &QTimer::timeout, this, &ExpressionEditor::showCompleter);
    // leaving while the list shows: the completer keeps the focus-out from this editor
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* const old, QWidget*) {
        if (old != this || !mCompleter->popup()->isVisible())
            return;
        mCompleter->popup()->hide();
        left();
    });
    // text put in by other means than typing replaces the filler as well
    connect(this, &QTextEdit::textChanged, this, [this]() {
        if (mFillerShown && toPlainText() != sFillerText)
            mFillerShown = false;
    });
    if (text.isEmpty())
        showFiller();
    else
        setPlainText(text);
}

QString ExpressionEditor::text() const
{
    return mFillerShown ? QString() : toPlainText();
}

void ExpressionEditor::setCompleterList(const QStringList& list)
{
    mCompleter->setModel(new QStringListModel(list, mCompleter));
}

void ExpressionEditor::showFiller()
{
    mFillerShown = true;
    setPlainText(sFillerText);
}

void ExpressionEditor::focusInEvent(QFocusEvent* const event)
{
    if (mFillerShown) {
        mFillerShown = false;
        clear();
    }
    QTextEdit::focusInEvent(event);
}

void ExpressionEditor::focusOutEvent(QFocusEvent* const event)
{
    QTextEdit::focusOutEvent(event);
    left();
}

void ExpressionEditor::left()
{
    if (toPlainText().isEmpty())
        showFiller();
    else
        mFillerShown = false;
    emit focusLost();
}

// Keys that come from the window go to the list while it shows, as they would to a list
// that held the keyboard; the completer hands back what the list does not take straight to
// the editor, past this filter. A list key typed before the list caught up with the text
// acts on the list as it follows everything typed before it, not on an older one that a
// late update would then reset.
bool ExpressionEditor::eventFilter(QObject* const watched, QEvent* const event)
{
    static const QSet<int> sListKeys = {Qt::Key_Up,       Qt::Key_Down,   Qt::Key_PageUp,
                                        Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter,
                                        Qt::Key_Tab,      Qt::Key_Escape};
    if (watched != this || event->type() != QEvent::KeyPress || !mCompleter ||
        !sListKeys.contains(static_cast<QKeyEvent*>(event)->key()))
        return QTextEdit::eventFilter(watched, event);
    if (mCompleterTimer.isActive()) {
        mCompleterTimer.stop();
        showCompleter();
    }
    if (mCompleter->popup()->isVisible()) {
        QCoreApplication::sendEvent(mCompleter->popup(), event);
        return true;
    }
    return QTextEdit::eventFilter(watched, event);
}

void ExpressionEditor::keyPressEvent(QKeyEvent* const event)
{
    const int key = event->key();
    const bool popupVisible = mCompleter->popup()->isVisible();
    if (popupVisible && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)) {
        event->ignore();
        return;
    }
    const bool ctrlSpace = key == Qt::Key_Space && event->modifiers() & Qt::ControlModifier;
    if (!ctrlSpace) {
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            event->ignore();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }
    static const QRegularExpression sTriggers("[A-Za-z0-9_ \\.\\$]");
    const bool trigger = ctrlSpace || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                         event->text().contains(sTriggers) ||
                         (popupVisible && (key == Qt::Key_Left || key == Qt::Key_Right));
    if (trigger)
        mCompleterTimer.start();
}

QString ExpressionEditor::wordUnderCursor() const
{
    const QTextCursor cursor = textCursor();
    const int pos = cursor.positionInBlock();
    const QString line = cursor.block().text();
    if (pos == 0)
        return QString();
    const QChar before = line.at(pos - 1);
    if (before == ' ')
        return QString();
    if (before == '$')
        return "$";
    if (!before.isLetterOrNumber())
        return QString();
    QTextCursor word = cursor;
    word.movePosition(QTextCursor::Left);
    word.select(QTextCursor::WordUnderCursor);
    const QString text = word.selectedText();
    const int start = word.selectionStart() - cursor.block().position();
    if (start > 0 && line.at(start - 1) == '$')
        return "$" + text;
    return text;
}

void ExpressionEditor::showCompleter()
{
    mCompleter->setCompletionPrefix(wordUnderCursor());
    const auto popup = mCompleter->popup();
    QRect rect = cursorRect();
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    mCompleter->complete(rect);
}

void ExpressionEditor::insertCompletion(const QString& completion)
{
    if (completion.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    const int pos = cursor.positionInBlock();
    const QString line = cursor.block().text();
    const bool afterDot = pos > 0 && line.at(pos - 1) == '.';
    if (!afterDot) {
        cursor.movePosition(QTextCursor::Left);
        cursor.movePosition(QTextCursor::EndOfWord);
    }
    const int extra = completion.length() - mCompleter->completionPrefix().length();
    cursor.insertText(completion.right(extra));
    if (completion.endsWith(')'))
        cursor.movePosition(QTextCursor::Left);
    setTextCursor(cursor);
}
