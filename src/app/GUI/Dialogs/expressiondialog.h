#ifndef EXPRESSIONDIALOG_H
#define EXPRESSIONDIALOG_H

#include "Expressions/propertybindingparser.h"
#include "conncontext.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>

#include <functional>

class ExpressionEditor;
class JSEditor;
class JSLexer;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QrealAnimator;
class QsciAPIs;

// Edits the expression of one animated number: bindings, definitions and the calculate
// script on two pages, checked as they change and applied as one undoable step.
// Closes itself when its number goes.
class ExpressionDialog : public QDialog
{
    Q_OBJECT
public:
    ExpressionDialog(QrealAnimator* target, QWidget* parent = nullptr);

    bool apply(bool action);
    bool getBindings(PropertyBindingMap& bindings);
    void updateAllScript();
    void updateScriptBindings();
    void updateScriptDefinitions();
    void setCurrentTabId(int id);

    QPushButton* bindingsButton() const { return mBindingsButton; }
    QPushButton* definitionsButton() const { return mDefinitionsButton; }
    ExpressionEditor* bindingsEditor() const { return mBindings; }
    JSEditor* definitionsEditor() const { return mDefinitions; }
    JSEditor* scriptEditor() const { return mScript; }
    QLabel* bindingsErrorLabel() const { return mBindingsError; }
    QLabel* definitionsErrorLabel() const { return mDefinitionsError; }
    QLabel* scriptErrorLabel() const { return mScriptError; }
    QLabel* calculateLabel() const { return mScriptLabel; }
    QCheckBox* autoApplyCheck() const { return mAutoApply; }
    QPushButton* applyButton() const { return mApplyButton; }
    QPushButton* okButton() const { return mOkButton; }
    QPushButton* cancelButton() const { return mCancelButton; }
    QsciAPIs* scriptCompletions() const { return mScriptApi; }
    const QStringList& scriptNames() const { return mScriptNames; }
    JSLexer* scriptLexer() const { return mScriptLexer; }
    JSLexer* definitionsLexer() const { return mDefinitionsLexer; }

    static const QString sDefinitionsFiller;
    static const QString sScriptFiller;

signals:
    // an applied change; the opener, which holds the document, ends the action
    void editFinished();

private:
    void setupPageButtons(QLayout* layout);
    void setupEditors(QLayout* layout);
    void setupButtonRow(QLayout* layout);
    void setAutoApply(bool on);
    void setErrorDot(QPushButton* button, bool on);
    // Runs a step of applying; a failure shows in the label, with the dot on the page's
    // button. Whether it succeeded.
    bool reportedOn(QLabel* label, QPushButton* page, const std::function<void()>& step);
    void addDefinedName(const QString& name);
    void prepareScriptApi();
    void scriptApiPrepared();

    QPointer<QrealAnimator> mTarget;
    QIcon mErrorDot;

    QPushButton* mBindingsButton = nullptr;
    QPushButton* mDefinitionsButton = nullptr;
    QButtonGroup* mPages = nullptr;

    QLabel* mBindingsLabel = nullptr;
    ExpressionEditor* mBindings = nullptr;
    QLabel* mBindingsError = nullptr;

    QLabel* mDefinitionsLabel = nullptr;
    JSLexer* mDefinitionsLexer = nullptr;
    JSEditor* mDefinitions = nullptr;
    QsciAPIs* mDefinitionsApi = nullptr;
    QLabel* mDefinitionsError = nullptr;

    JSLexer* mScriptLexer = nullptr;

    bool mBindingsChanged = true;
    bool mDefinitionsChanged = true;

    QLabel* mScriptLabel = nullptr;
    JSEditor* mScript = nullptr;
    QsciAPIs* mScriptApi = nullptr;
    // what the script's completion list holds beyond the basics
    QStringList mScriptNames;
    bool mPreparingScriptApi = false;
    bool mScriptApiStale = false;
    // whether the editors took their lexers' keywords once
    bool mKeywordsLoaded = false;
    QLabel* mScriptError = nullptr;

    QCheckBox* mAutoApply = nullptr;
    QPushButton* mApplyButton = nullptr;
    QPushButton* mOkButton = nullptr;
    QPushButton* mCancelButton = nullptr;

    ConnContext mAutoApplyConn;
};

#endif // EXPRESSIONDIALOG_H
