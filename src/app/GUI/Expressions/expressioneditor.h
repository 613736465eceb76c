#ifndef EXPRESSIONEDITOR_H
#define EXPRESSIONEDITOR_H

#include <QTextEdit>
#include <QTimer>

class ExpressionHighlighter;
class QCompleter;
class QrealAnimator;

// The bindings text of an expression, coloured as it is typed and completed with the
// names that fit where the cursor stands. Shows a grey explanation while empty and
// unfocused; its text reads as empty meanwhile.
class ExpressionEditor : public QTextEdit
{
    Q_OBJECT
public:
    ExpressionEditor(QrealAnimator* target, QWidget* parent = nullptr);
    ExpressionEditor(QrealAnimator* target, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    bool fillerShown() const { return mFillerShown; }
    void setCompleterList(const QStringList& list);
    QCompleter* completer() const { return mCompleter; }

    static const QString sFillerText;

signals:
    void focusLost();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showFiller();
    // shows the filler again when empty and says the editing left
    void left();
    void showCompleter();
    void insertCompletion(const QString& completion);
    QString wordUnderCursor() const;

    bool mFillerShown = false;
    ExpressionHighlighter* mHighlighter = nullptr;
    QCompleter* mCompleter = nullptr;
    // the list follows the typing once the key's own handling is done
    QTimer mCompleterTimer;
};

#endif // EXPRESSIONEDITOR_H
