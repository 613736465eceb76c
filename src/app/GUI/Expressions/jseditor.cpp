#include "jseditor.h"

#include "sizesetter.h"

#include <QColor>
#include <QFont>
#include <Qsci/qsciapis.h>
#include <Qsci/qscilexer.h>

namespace {

const char* const sBasicDefs[] = {"function",
                                  "var",
                                  "return",
                                  "true",
                                  "false",
                                  "new",
                                  "this",
                                  "delete",
                                  "const",
                                  "break",
                                  "while",
                                  "for",
                                  "Math.E",
                                  "Math.LN2",
                                  "Math.LN10",
                                  "Math.LOG2E",
                                  "Math.LOG10E",
                                  "Math.PI",
                                  "Math.SQRT1_2",
                                  "Math.SQRT2",
                                  "Math.abs(x)",
                                  "Math.acos(x)",
                                  "Math.acosh(x)",
                                  "Math.asin(x)",
                                  "Math.asinh(x)",
                                  "Math.atan(x)",
                                  "Math.atanh(x)",
                                  "Math.atan2(y, x)",
                                  "Math.cbrt(x)",
                                  "Math.ceil(x)",
                                  "Math.clz32(x)",
                                  "Math.cos(x)",
                                  "Math.cosh(x)",
                                  "Math.exp(x)",
                                  "Math.expm1(x)",
                                  "Math.floor(x)",
                                  "Math.fround(x)",
                                  "Math.hypot(x, y, ...)",
                                  "Math.imul(x, y)",
                                  "Math.log(x)",
                                  "Math.log1p(x)",
                                  "Math.log10(x)",
                                  "Math.log2(x)",
                                  "Math.max(x, y, ...)",
                                  "Math.min(x, y, ...)",
                                  "Math.pow(x, y)",
                                  "Math.random()",
                                  "Math.round(x)",
                                  "Math.sign(x)",
                                  "Math.sin(x)",
                                  "Math.sinh(x)",
                                  "Math.sqrt(x)",
                                  "Math.tan(x)",
                                  "Math.tanh(x)",
                                  "Math.trunc(x)"};

} // namespace

JSEditor::JSEditor(const QString& fillerText) : mFillerText(fillerText)
{
    setMinimumWidth(20 * kSizesUI::widget.get());
    const QFont font("monospace", 10);
    setFont(font);
    setMarginsFont(font);
    setMargins(2);
    setMarginType(0, NumberMargin);
    setMarginWidth(0, "9999");
    setMarginWidth(1, "9");
    setMarginsForegroundColor(QColor("#999999"));
    setMarginsBackgroundColor(QColor("#444444"));
    setTabWidth(4);
    setBraceMatching(SloppyBraceMatch);
    setMatchedBraceBackgroundColor(QColor("#555555"));
    setUnmatchedBraceBackgroundColor(QColor("#555555"));
    setMatchedBraceForegroundColor(QColor("#D6CF9A"));
    setUnmatchedBraceForegroundColor(QColor(255, 115, 115));
    setCaretForegroundColor(Qt::white);
    setCaretWidth(2);
    setAutoCompletionThreshold(1);
    setAutoCompletionCaseSensitivity(false);
    setAutoIndent(true);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, true);

    connect(this, &QsciScintilla::SCN_FOCUSIN, this, &JSEditor::onFocusIn);
    connect(this, &QsciScintilla::SCN_FOCUSOUT, this, &JSEditor::onFocusOut);
}

void JSEditor::addBasicDefs(QsciAPIs* const api)
{
    for (const char* const def : sBasicDefs)
        api->add(def);
}

void JSEditor::setText(const QString& text)
{
    if (text.isEmpty()) {
        showFiller();
        return;
    }
    mFillerShown = false;
    QsciScintilla::setText(text);
}

QString JSEditor::userText() const
{
    return mFillerShown ? QString() : text();
}

void JSEditor::reloadKeywords()
{
    const auto lexer = this->lexer();
    if (!lexer)
        return;
    for (int set = 1; set <= 9; set++) {
        const char* const words = lexer->keywords(set);
        SendScintilla(SCI_SETKEYWORDS, static_cast<unsigned long>(set - 1), words ? words : "");
    }
    recolor(0, -1);
}

void JSEditor::showFiller()
{
    if (mFillerShown)
        return;
    mFillerShown = true;
    QsciScintilla::setText(mFillerText);
}

void JSEditor::onFocusIn()
{
    if (!mFillerShown)
        return;
    mFillerShown = false;
    QsciScintilla::setText(QString());
}

void JSEditor::onFocusOut()
{
    if (text().isEmpty())
        showFiller();
    else
        mFillerShown = false;
}
