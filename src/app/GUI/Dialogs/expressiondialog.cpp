/*
 * Edits a number's expression as three texts, bindings, definitions and script, spread over two
 * pages. A change to the bindings or definitions runs updateAllScript, which collects the names
 * again for the script label, the keywords and the completion list. apply parses the bindings,
 * loads the definitions and script into a new engine and gives the resulting expression to the
 * target, stopping at the first failure, which reportedOn shows by the text concerned. Because
 * completion lists are prepared in the background, two flags hold back changes to the script's
 * list until a running preparation ends.
 */
#include "expressiondialog.h"

#include "Animators/qrealanimator.h"
#include "Expressions/expression.h"
#include "GUI/Expressions/expressioneditor.h"
#include "GUI/Expressions/jseditor.h"
#include "GUI/Expressions/jslexer.h"
#include "exceptions.h"
#include "sizesetter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegExp>
#include <QStyle>
#include <QVBoxLayout>
#include <Qsci/qsciapis.h>

const QString ExpressionDialog::sDefinitionsFiller =
    "// Here you can define JavaScript functions,\n"
    "// you can later use in the 'Calculate'\n"
    "// portion of the script.";
const QString ExpressionDialog::sScriptFiller = "// Here you can define a JavaScript script,\n"
                                                "// that will be evaluated every time any of\n"
                                                "// the bound property values changes.\n"
                                                "// You should return the resulting value\n"
                                                "// at the end of this script.";

namespace {

// Drawn at half a widget unit, the same size setupPageButtons gives the buttons' icons, so the dot
// needs no scaling there.
QIcon errorDot()
{
    const int side = kSizesUI::widget.get() / 2;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    // Inset by one pixel on each side so that the smoothed edge is not cut off: a 10 pixel pixmap
    // holds a circle 8 pixels wide.
    painter.drawEllipse(pixmap.rect().adjusted(1, 1, -1, -1));
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Makes an editor with its lexer and completion list. The lexer becomes a child of the editor,
// which takes no ownership in setLexer, and the list a child of the lexer, so deleting the editor
// frees all three. The list is also handed back through api for later changes.
JSEditor* newJSEditor(const QString& filler, JSLexer* const lexer, QsciAPIs*& api)
{
    const auto editor = new JSEditor(filler);
    lexer->setParent(editor);
    api = new QsciAPIs(lexer);
    JSEditor::addBasicDefs(api);
    api->prepare();
    editor->setLexer(lexer);
    editor->setAutoCompletionSource(QsciScintilla::AcsAll);
    return editor;
}

} // namespace

ExpressionDialog::ExpressionDialog(QrealAnimator* const target, QWidget* const parent)
    : QDialog(parent), mTarget(target)
{
    setWindowTitle("Expression " + target->prp_getName());
    // the dialog must never reach a number that is gone
    connect(target, &QObject::destroyed, this, &QWidget::close);

    const auto outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const auto inner = new QVBoxLayout;
    const auto style = this->style();
    inner->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                              style->pixelMetric(QStyle::PM_LayoutTopMargin),
                              style->pixelMetric(QStyle::PM_LayoutRightMargin),
                              style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    outer->addLayout(inner);

    setupPageButtons(inner);
    setupEditors(inner);
    setupButtonRow(inner);

    mBindings->setFocusPolicy(Qt::StrongFocus);
    // The texts are loaded before the change handlers are connected, so opening the dialog pops up
    // no completion; the first updateAllScript is called explicitly below.
    mDefinitions->setText(target->getExpressionDefinitionsString());
    mScript->setText(target->getExpressionScriptString());

    connect(mBindings, &QTextEdit::textChanged, this, [this]() {
        mBindingsChanged = true;
        updateAllScript();
    });
    connect(mDefinitions, &QsciScintilla::textChanged, this, [this]() {
        mDefinitions->autoCompleteFromAll();
        mDefinitionsChanged = true;
        updateAllScript();
    });
    // The script contributes no names to the label or the completion list, so a change here needs
    // no updateAllScript.
    connect(mScript, &QsciScintilla::textChanged, this,
            [this]() { mScript->autoCompleteFromAll(); });
    connect(mScript, &QsciScintilla::SCN_FOCUSIN, this, [this]() {
        if (mBindingsChanged || mDefinitionsChanged)
            updateAllScript();
    });

    setCurrentTabId(0);
    updateAllScript();
    mErrorDot = errorDot();
    mBindingsButton->setFocus(Qt::OtherFocusReason);
}

void ExpressionDialog::setupPageButtons(QLayout* const layout)
{
    mBindingsButton = new QPushButton("Bindings && Script", this);
    mBindingsButton->setObjectName("leftButton");
    mDefinitionsButton = new QPushButton("Definitions", this);
    mDefinitionsButton->setObjectName("rightButton");
    const QSize iconSize(kSizesUI::widget.get() / 2, kSizesUI::widget.get() / 2);
    mPages = new QButtonGroup(this);
    mPages->setExclusive(true);
    // The bindings page gets id 0 and the definitions page id 1; setCurrentTabId relies on this
    // order.
    int id = 0;
    for (const auto button : {mBindingsButton, mDefinitionsButton}) {
        button->setCheckable(true);
        button->setIconSize(iconSize);
        mPages->addButton(button, id++);
    }
    // Checked before idToggled is connected, because setCurrentTabId touches widgets that
    // setupEditors has not made yet.
    mBindingsButton->setChecked(true);
    const auto row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mBindingsButton);
    row->addWidget(mDefinitionsButton);
    // Only box layouts have addLayout and the cast is unchecked, so callers must pass a
    // QBoxLayout. The other setup methods need the same.
    static_cast<QBoxLayout*>(layout)->addLayout(row);
    // Switching pages toggles two buttons, one off and one on; only the one turned on selects the
    // page.
    connect(mPages, &QButtonGroup::idToggled, this, [this](const int id, const bool checked) {
        if (checked)
            setCurrentTabId(id);
    });
}

void ExpressionDialog::setupEditors(QLayout* const layout)
{
    const auto box = static_cast<QBoxLayout*>(layout);
    const auto errorLabel = [this]() {
        const auto label = new QLabel(this);
        label->setObjectName("errorLabel");
        return label;
    };

    mBindingsLabel = new QLabel("Bindings:", this);
    mBindings = new ExpressionEditor(mTarget, this);
    mBindingsError = errorLabel();

    mDefinitionsLabel = new QLabel("Definitions:", this);
    mDefinitionsLexer = new JSLexer;
    mDefinitions = newJSEditor(sDefinitionsFiller, mDefinitionsLexer, mDefinitionsApi);
    mDefinitionsError = errorLabel();

    mScriptLexer = new JSLexer;
    mScriptLabel = new QLabel("Calculate (  ) :", this);
    mScript = newJSEditor(sScriptFiller, mScriptLexer, mScriptApi);
    // newJSEditor has already started a preparation, so the flag must be up before the
    // constructor's first updateAllScript, which would otherwise change the list under it. The
    // finished signal comes through the event loop, so connecting after the start does not miss
    // it.
    mPreparingScriptApi = true;
    connect(mScriptApi, &QsciAPIs::apiPreparationFinished, this,
            &ExpressionDialog::scriptApiPrepared);
    mScriptError = errorLabel();

    box->addWidget(mBindingsLabel);
    box->addWidget(mBindings, 1);
    box->addWidget(mBindingsError);
    box->addWidget(mDefinitionsLabel);
    box->addWidget(mDefinitions, 0);
    box->addWidget(mDefinitionsError);
    box->addWidget(mScriptLabel);
    // A stretch of 2 against the bindings' 1 gives the script about two thirds of the height they
    // share.
    box->addWidget(mScript, 2);
    box->addWidget(mScriptError);
}

void ExpressionDialog::setupButtonRow(QLayout* const layout)
{
    mAutoApply = new QCheckBox("Auto Apply", this);
    mApplyButton = new QPushButton("Apply", this);
    mOkButton = new QPushButton("Ok", this);
    mCancelButton = new QPushButton("Cancel", this);
    const auto row = new QHBoxLayout;
    row->addWidget(mAutoApply);
    row->addWidget(mApplyButton);
    row->addWidget(mOkButton);
    row->addWidget(mCancelButton);
    static_cast<QBoxLayout*>(layout)->addLayout(row);

    connect(mAutoApply, &QCheckBox::stateChanged, this,
            [this](const int state) { setAutoApply(state == Qt::Checked); });
    connect(mApplyButton, &QPushButton::released, this, [this]() { apply(true); });
    // Ok closes the dialog only after a successful apply, so on a failure the text and its message
    // stay on view.
    connect(mOkButton, &QPushButton::released, this, [this]() {
        if (apply(true))
            accept();
    });
    connect(mCancelButton, &QPushButton::released, this, &QDialog::reject);
}

void ExpressionDialog::setAutoApply(const bool on)
{
    mAutoApplyConn.clear();
    if (!on)
        return;
    // Typing applies with action false, so each change goes through setExpression and not
    // setExpressionAction.
    const auto applyQuietly = [this]() { apply(false); };
    mAutoApplyConn << connect(mBindings, &QTextEdit::textChanged, this, applyQuietly)
                   << connect(mDefinitions, &QsciScintilla::textChanged, this, applyQuietly)
                   << connect(mScript, &QsciScintilla::textChanged, this, applyQuietly);
}

// Both pages live in one layout, and a page is shown by hiding the other's widgets. Hidden widgets
// take no space and keep their text, so apply can read all three texts whichever page is open.
void ExpressionDialog::setCurrentTabId(const int id)
{
    const bool first = id == 0;
    for (QWidget* const widget :
         {static_cast<QWidget*>(mBindingsLabel), static_cast<QWidget*>(mBindings),
          static_cast<QWidget*>(mBindingsError), static_cast<QWidget*>(mScriptLabel),
          static_cast<QWidget*>(mScript), static_cast<QWidget*>(mScriptError)})
        widget->setVisible(first);
    for (QWidget* const widget :
         {static_cast<QWidget*>(mDefinitionsLabel), static_cast<QWidget*>(mDefinitions),
          static_cast<QWidget*>(mDefinitionsError)})
        widget->setVisible(!first);
    (first ? mDefinitionsButton : mBindingsButton)->setChecked(false);
}

// Runs a step that may throw and turns a standard exception into a message on the label and a dot
// on the page's button, so that a failure on the hidden page is noticed too. Success clears
// nothing: callers reset the label and the dot themselves.
bool ExpressionDialog::reportedOn(QLabel* const label, QPushButton* const page,
                                  const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        label->setText(errorText(e));
        setErrorDot(page, true);
        return false;
    }
}

void ExpressionDialog::setErrorDot(QPushButton* const button, const bool on)
{
    button->setIcon(on ? mErrorDot : QIcon());
}

// Serves both the refresh while typing and apply. On false, because the target is gone or the text
// does not parse, the map must not be used.
bool ExpressionDialog::getBindings(PropertyBindingMap& bindings)
{
    mBindingsError->clear();
    if (!mTarget)
        return false;
    const bool parsed = reportedOn(mBindingsError, mBindingsButton, [&] {
        bindings = PropertyBindingParser::parseBindings(mBindings->text(), nullptr, mTarget);
    });
    if (parsed)
        setErrorDot(mBindingsButton, false);
    return parsed;
}

// Feeds the binding names to the label, the completion names and the script's lexer. When the
// bindings do not parse it adds none, so the label shows empty parentheses until they parse again.
void ExpressionDialog::updateScriptBindings()
{
    PropertyBindingMap bindings;
    QStringList names;
    if (getBindings(bindings)) {
        for (const auto& binding : bindings) {
            names << binding.first;
            mScriptNames << binding.first;
            mScriptLexer->addBinding(binding.first);
        }
    }
    QStringList coloured;
    for (const QString& name : qAsConst(names))
        coloured << "<font color=\"#FF8080\">" + name + "</font>";
    if (coloured.isEmpty())
        coloured << "<font color=\"#FF8080\"></font>";
    // Bindings named x and y read as "Calculate ( x, y ) :", with the names coloured.
    mScriptLabel->setText("Calculate ( " + coloured.join(", ") + " ) :");
}

// Both lexers learn the name, since definitions can be used in the script and in one another.
void ExpressionDialog::addDefinedName(const QString& name)
{
    mScriptLexer->addDefinition(name);
    mDefinitionsLexer->addDefinition(name);
}

// Finds names by pattern instead of parsing JavaScript. Text inside braces is dropped first, so
// names local to a function body are not offered; one scan then takes declarations and a second
// takes assignments. It only adds names, so updateAllScript has to clear the old ones beforehand.
void ExpressionDialog::updateScriptDefinitions()
{
    const QString text = mDefinitions->userText();
    QString topLevel;
    int depth = 0;
    // For "function add(a, b) { return a; }" followed by "k = 2" on the next line, what remains is
    // "function add(a, b) k = 2".
    for (const QChar c : text) {
        if (c == '{')
            depth++;
        else if (c == '}')
            depth--;
        else if (c != '\n' && depth == 0)
            topLevel += c;
    }

    QRegExp functions("(class|function)\\s+([a-zA-Z_][a-zA-Z0-9_]*)\\s*(\\([a-zA-Z0-9_, ]*\\))");
    // Moving on by at least one character keeps the scan from standing still.
    for (int pos = 0; (pos = functions.indexIn(topLevel, pos)) != -1;
         pos += qMax(1, functions.matchedLength())) {
        const QString name = functions.cap(2);
        if (name.isEmpty())
            continue;
        // The completion entry keeps the parameters, as in "add(a, b)", while the lexers get the
        // bare "add".
        mScriptNames << name + functions.cap(3);
        addDefinedName(name);
    }
    // The lookahead leaves comparisons out: "k = 2" yields k, but "k == 2" yields nothing.
    QRegExp variables("([a-zA-Z_][a-zA-Z0-9_]*)\\s*=\\s*(?!=)");
    for (int pos = 0; (pos = variables.indexIn(topLevel, pos)) != -1;
         pos += qMax(1, variables.matchedLength())) {
        const QString name = variables.cap(1);
        if (name.isEmpty())
            continue;
        mScriptNames << name;
        addDefinedName(name);
    }
}

// Rebuilds the names from nothing, so that one removed from the text also leaves the lexers and
// the completion list. The clearing has to come before the two update calls, which only add.
void ExpressionDialog::updateAllScript()
{
    mScriptLexer->clearDefinitions();
    mScriptLexer->clearBindings();
    mDefinitionsLexer->clearDefinitions();

    // Kept to tell below whether a name changed; the comparison includes order, so the same names
    // rearranged count as a change.
    const QStringList namesBefore = mScriptNames;
    mScriptNames.clear();
    updateScriptBindings();
    updateScriptDefinitions();
    // Most edits change no name (a path or a script line typed): the completion list and
    // the keywords then stay as they are, and neither editor is coloured again.
    // The completion list is prepared on a thread of its own, which must not see it change
    // and cannot be stopped safely: while it runs, the list is rebuilt when it is done.
    if (mScriptNames != namesBefore) {
        if (mPreparingScriptApi)
            mScriptApiStale = true;
        else
            prepareScriptApi();
    }
    const bool scriptKeywords = mScriptLexer->rebuildKeywords();
    const bool definitionKeywords = mDefinitionsLexer->rebuildKeywords();
    // The first run loads the keywords into both editors even if the rebuild reports no change.
    if (scriptKeywords || !mKeywordsLoaded)
        mScript->reloadKeywords();
    if (definitionKeywords || !mKeywordsLoaded)
        mDefinitions->reloadKeywords();
    mKeywordsLoaded = true;

    mBindingsChanged = false;
    mDefinitionsChanged = false;
}

// Must not be called during a preparation: updateAllScript tests the flag first, and
// scriptApiPrepared has just lowered it. The list is filled from the names as they are now, not as
// they were when it went stale.
void ExpressionDialog::prepareScriptApi()
{
    mScriptApiStale = false;
    mScriptApi->clear();
    // Clearing removed the basic definitions too, so they are added again before the names.
    JSEditor::addBasicDefs(mScriptApi);
    for (const QString& name : qAsConst(mScriptNames))
        mScriptApi->add(name);
    mPreparingScriptApi = true;
    mScriptApi->prepare();
}

// However often the names changed during the preparation, one rebuild catches up: three edits set
// the stale flag three times, and only the latest names are used.
void ExpressionDialog::scriptApiPrepared()
{
    mPreparingScriptApi = false;
    if (mScriptApiStale)
        prepareScriptApi();
}

// Returns true only once the target has been given the result. A failure in the bindings,
// definitions or script returns before the target is touched, so it keeps its former expression.
// The action flag selects setExpressionAction, used by the buttons, or setExpression, used by auto
// apply.
bool ExpressionDialog::apply(const bool action)
{
    // Earlier marks go first, so that only what fails this time is shown; getBindings clears its
    // own label.
    setErrorDot(mBindingsButton, false);
    setErrorDot(mDefinitionsButton, false);
    mDefinitionsError->clear();
    mScriptError->clear();
    if (!mTarget)
        return false;

    const QString definitions = mDefinitions->userText();
    const QString script = mScript->userText();
    PropertyBindingMap bindings;
    if (!getBindings(bindings))
        return false;

    // Each apply starts with a new engine, so definitions since deleted from the text cannot
    // linger.
    auto engine = std::make_unique<QJSEngine>();
    if (!reportedOn(mDefinitionsError, mDefinitionsButton,
                    [&] { Expression::sAddDefinitionsTo(definitions, *engine); }))
        return false;
    // Declared after the engine, so that on an early return it is destroyed before the engine its
    // value belongs to.
    QJSValue function;
    // building the expression and giving it to the number can fail too: said where the script's
    // own failures show
    const bool attached = reportedOn(mScriptError, mBindingsButton, [&] {
        Expression::sAddScriptTo(script, bindings, *engine, function,
                                 Expression::sQrealAnimatorTester);
        // The bindings, engine and function are moved from here and must not be used afterwards.
        auto expression = Expression::sCreate(definitions, script, std::move(bindings),
                                              std::move(engine), std::move(function));
        // An expression that was built but is not valid reaches the target as null, and this still
        // counts as a successful apply.
        if (expression && !expression->isValid())
            expression.reset();
        if (action)
            mTarget->setExpressionAction(expression);
        else
            mTarget->setExpression(expression);
    });
    if (!attached)
        return false;
    // Sent only after the target has its new expression, because the receiver ends the document's
    // action on it.
    emit editFinished();
    return true;
}
