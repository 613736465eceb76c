#include "jslexer.h"

#include <QColor>
#include <QFont>
#include <Qsci/qsciabstractapis.h>

namespace {

const char* const sKeywords =
    "abstract boolean break byte case catch char class const continue debugger default "
    "delete do double else enum export extends final finally float for function goto if "
    "implements import in instanceof int interface long native new package private "
    "protected public return short static super switch synchronized this throw throws "
    "transient try typeof var void volatile while with true false Math";

} // namespace

JSLexer::JSLexer(QObject* const parent) : QsciLexerJavaScript(parent)
{
    setDefaultPaper(QColor("#2E2F30"));
    setFont(QFont("monospace", 10));
    setColor(QColor("#D6CF9A"));
    const QColor comments("#666666");
    for (const int style : {Comment, CommentLine, CommentDoc, CommentLineDoc})
        setColor(comments, style);
    setColor(QColor("#bf803C"), Number);
    setColor(QColor("#45C6D6"), Keyword);
    setColor(QColor("#D69545"), DoubleQuotedString);
    setColor(QColor("#D69545"), SingleQuotedString);
    setColor(QColor("#88ffbb"), KeywordSet2);
    setColor(QColor("#FF8080"), GlobalClass);
}

JSLexer::~JSLexer()
{
    // A completion list prepares itself on a thread that calls this lexer: it must end
    // while the lexer is whole, not once the base destructor deletes the children.
    qDeleteAll(findChildren<QsciAbstractAPIs*>(QString(), Qt::FindDirectChildrenOnly));
}

const char* JSLexer::keywords(const int set) const
{
    switch (set) {
    case 1:
        return sKeywords;
    case 2:
        return mDefinitionsKeywords.constData();
    case 4:
        return mBindingsKeywords.constData();
    default:
        return nullptr;
    }
}

QStringList JSLexer::autoCompletionWordSeparators() const
{
    // no dot: "Math.sin(x)" completes as one word
    return {"::", "->"};
}

bool JSLexer::rebuildKeywords()
{
    const QByteArray definitions = mDefinitions.join(' ').toUtf8();
    const QByteArray bindings = mBindings.join(' ').toUtf8();
    if (definitions == mDefinitionsKeywords && bindings == mBindingsKeywords)
        return false;
    mDefinitionsKeywords = definitions;
    mBindingsKeywords = bindings;
    return true;
}
