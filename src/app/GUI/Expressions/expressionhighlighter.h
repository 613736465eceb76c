#ifndef EXPRESSIONHIGHLIGHTER_H
#define EXPRESSIONHIGHLIGHTER_H

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>

class ComplexAnimator;
class ExpressionEditor;
class QrealAnimator;

// Colours a bindings text line by line: binding names, the parts of each property path
// that resolve from the edited number's place in the tree, and the parts that do not.
// The line under the cursor also gives the editor its completions.
class ExpressionHighlighter : public QSyntaxHighlighter
{
public:
    ExpressionHighlighter(QrealAnimator* target, ExpressionEditor* editor, QTextDocument* document);

    void updateCursor(const QTextCursor& cursor);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

    // colours the path of one binding; true when the cursor stood in one of its parts
    bool highlightPath(const QRegularExpressionMatch& match, QStringList& completions,
                       bool& dropSpecials);
    void addAncestorNames(QStringList& completions) const;

    int mCursorPos = 0;
    QTextCursor mLastCursor;

    QTextCharFormat mBindingFormat;
    QTextCharFormat mValidFormat;
    QTextCharFormat mInvalidFormat;
    QVector<Rule> mRules;
    QRegularExpression mPathBinding;
    QRegularExpression mSpecialBinding;
    const QStringList mSpecials{"$value", "$frame"};
    const QStringList mBaseCompletions = mSpecials;

    QrealAnimator* const mTarget;
    ComplexAnimator* const mParent;
    ExpressionEditor* const mEditor;
};

#endif // EXPRESSIONHIGHLIGHTER_H
