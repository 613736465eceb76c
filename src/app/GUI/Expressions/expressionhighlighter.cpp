#include "expressionhighlighter.h"

#include "Animators/coloranimator.h"
#include "Animators/complexanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "expressioneditor.h"

ExpressionHighlighter::ExpressionHighlighter(QrealAnimator* const target,
                                             ExpressionEditor* const editor,
                                             QTextDocument* const document)
    : QSyntaxHighlighter(document), mTarget(target),
      mParent(target ? target->getParent() : nullptr), mEditor(editor)
{
    mBindingFormat.setForeground(QColor(255, 128, 128));
    mValidFormat.setFontWeight(QFont::Bold);
    mValidFormat.setForeground(Qt::white);
    mInvalidFormat.setForeground(Qt::red);

    QTextCharFormat specialFormat;
    specialFormat.setForeground(QColor(185, 255, 155));
    for (const QString& special : mSpecials)
        mRules.append({QRegularExpression(QString("\\%1\\b").arg(special)), specialFormat});
    QTextCharFormat commentFormat;
    commentFormat.setForeground(QColor("#666666"));
    mRules.append({QRegularExpression("\\/\\/.*"), commentFormat});

    mSpecialBinding =
        QRegularExpression("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(\\$frame|\\$value)");
    mPathBinding = QRegularExpression("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*"
                                      "([a-zA-Z0-9_\\.]+[a-zA-Z0-9_ \\.]*[a-zA-Z0-9_\\.]+)");
}

void ExpressionHighlighter::updateCursor(const QTextCursor& cursor)
{
    mCursorPos = cursor.positionInBlock();
    if (!mLastCursor.isNull())
        rehighlightBlock(mLastCursor.block());
    rehighlightBlock(cursor.block());
    mLastCursor = cursor;
}

void ExpressionHighlighter::highlightBlock(const QString& text)
{
    for (const Rule& rule : qAsConst(mRules)) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const auto match = it.next();
            setFormat(match.capturedStart(), match.capturedLength(), rule.format);
        }
    }
    auto specials = mSpecialBinding.globalMatch(text);
    while (specials.hasNext()) {
        const auto match = specials.next();
        setFormat(match.capturedStart(1), match.capturedLength(1), mBindingFormat);
    }

    QStringList completions;
    bool dropSpecials = false;
    bool cursorInPath = false;
    auto paths = mPathBinding.globalMatch(text);
    while (paths.hasNext()) {
        const auto match = paths.next();
        setFormat(match.capturedStart(1), match.capturedLength(1), mBindingFormat);
        if (highlightPath(match, completions, dropSpecials))
            cursorInPath = true;
    }
    if (!cursorInPath)
        addAncestorNames(completions);
    if (!dropSpecials)
        completions = mBaseCompletions + completions;
    if (mEditor)
        mEditor->setCompleterList(completions);
}

bool ExpressionHighlighter::highlightPath(const QRegularExpressionMatch& match,
                                          QStringList& completions, bool& dropSpecials)
{
    const QStringList parts = match.captured(2).split('.');
    const int pathEnd = match.capturedEnd(2);
    int partStart = match.capturedStart(2);
    bool cursorInPath = false;
    for (int k = 1; k <= parts.count(); k++) {
        const QString& part = parts.at(k - 1);
        const int partEnd = partStart + part.length();
        const bool last = k == parts.count();
        const bool cursorHere = mCursorPos >= partStart && mCursorPos <= partEnd;
        const QStringList path = parts.mid(0, k);
        Property* found = nullptr;
        if (mParent) {
            QStringList here;
            found = mParent->ca_findPropertyWithPathRec(0, path, cursorHere ? &here : nullptr);
            if (cursorHere) {
                if (parts.count() >= 2)
                    dropSpecials = true;
                completions << here;
                completions.removeDuplicates();
                cursorInPath = true;
            }
        }
        const auto markInvalid = [&]() {
            setFormat(partStart, pathEnd - partStart, mInvalidFormat);
        };
        if (!found || found == mTarget) {
            markInvalid();
            break;
        }
        const bool value = dynamic_cast<QrealAnimator*>(found) ||
                           dynamic_cast<QPointFAnimator*>(found) ||
                           dynamic_cast<ColorAnimator*>(found);
        if (value) {
            if (last && found->prp_dependsOn(mTarget)) {
                markInvalid();
                break;
            }
            setFormat(partStart, part.length(), mValidFormat);
        } else if (!last && found->toComplexAnimator()) {
            setFormat(partStart, part.length(), mValidFormat);
        } else {
            markInvalid();
            break;
        }
        partStart = partEnd + 1;
    }
    return cursorInPath;
}

void ExpressionHighlighter::addAncestorNames(QStringList& completions) const
{
    if (!mParent)
        return;
    mParent->ca_findPropertyWithPathRec(0, QStringList{QString()}, &completions);
    completions.removeDuplicates();
}
