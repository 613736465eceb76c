/*
 * Tests the expression dialog of a box's rotation by filling its three editors (bindings,
 * definitions and script) and looking at its labels, its lexers, the target animator and the
 * scene's undo stack. The fixture sets up a scene with one rectangle, and open() joins a dialog's
 * editFinished signal to the document, so that an applied expression becomes a finished undo step.
 * The number of undo sets is taken just before an action and compared after it. One test gives the
 * dialog an animator outside any scene, and the last compares a picture of the dialog with a
 * stored one.
 */
#include "../shellfixture.h"
#include "Animators/basictransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/rectanglebox.h"
#include "Expressions/expression.h"
#include "Expressions/scriptwatchdog.h"
#include "GUI/Dialogs/expressiondialog.h"
#include "GUI/Expressions/expressioneditor.h"
#include "GUI/Expressions/jseditor.h"
#include "GUI/Expressions/jslexer.h"
#include "canvas.h"
#include "document.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <Qsci/qsciapis.h>

#include "support/golden.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

class ExpressionDialogTest : public kelotest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mScene = newScene();
        // undo sets close on the scenes the document shows
        document().addVisibleScene(mScene);
        mBox = SelfRef::sCreate<RectangleBox>();
        mScene->addContained(mBox);
        mTarget = mBox->getTransformAnimator()->getRotAnimator();
        // the box's addition is a step of its own
        document().actionFinished();
    }

    // The caller owns the dialog. It has to go before the fixture drops the box, since it edits an
    // animator of that box.
    std::unique_ptr<ExpressionDialog> open()
    {
        auto dialog = std::make_unique<ExpressionDialog>(mTarget);
        // the test opened it, so the test ends its action
        QObject::connect(dialog.get(), &ExpressionDialog::editFinished, &document(),
                         &Document::actionFinished);
        return dialog;
    }

    // The script is set last because with auto apply checked the edits themselves reach the
    // target, and the script uses names from the other two texts.
    static void setTexts(ExpressionDialog& dialog, const QString& bindings,
                         const QString& definitions, const QString& script)
    {
        dialog.bindingsEditor()->setPlainText(bindings);
        dialog.definitionsEditor()->setText(definitions);
        dialog.scriptEditor()->setText(script);
    }

    // Tests compare this count before and after an action instead of expecting a fixed number,
    // because the setup has steps of its own.
    int undoSets() const { return mScene->getUndoRedoStack()->undoSetCount(); }

    Canvas* mScene = nullptr;
    qsptr<RectangleBox> mBox;
    // Belongs to mBox and is valid only as long as the box lives.
    QrealAnimator* mTarget = nullptr;
};

TEST_F(ExpressionDialogTest, OpensOnFillersAndNamesBindingsInTheCalculateLabel)
{
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Expression rotation");
    EXPECT_TRUE(dialog->bindingsEditor()->fillerShown());
    EXPECT_EQ(dialog->definitionsEditor()->text(), ExpressionDialog::sDefinitionsFiller);
    EXPECT_EQ(dialog->scriptEditor()->text(), ExpressionDialog::sScriptFiller);
    // Without bindings the label keeps its coloured tag, only with nothing inside.
    EXPECT_EQ(dialog->calculateLabel()->text(), "Calculate ( <font color=\"#FF8080\"></font> ) :");

    dialog->bindingsEditor()->setPlainText("a = transform.translation.x\nb = $frame");
    EXPECT_EQ(dialog->bindingsErrorLabel()->text(), "");
    EXPECT_EQ(dialog->calculateLabel()->text(), "Calculate ( <font color=\"#FF8080\">a</font>, "
                                                "<font color=\"#FF8080\">b</font> ) :");
    // The names go from the bindings text to the script's lexer for colouring and to the list of
    // script names.
    EXPECT_EQ(dialog->scriptLexer()->bindings(), QStringList({"a", "b"}));
    EXPECT_EQ(dialog->scriptNames(), QStringList({"a", "b"}));
}

TEST_F(ExpressionDialogTest, CollectsDefinedNamesAtTheTopLevelOnly)
{
    auto dialog = open();
    // Only "lerp" and "speed" stand outside the braces. The local "inner" and the parameters must
    // not show up, while "speed" counts although it has no var.
    dialog->definitionsEditor()->setText(
        "function lerp(a, b, t) { var inner = 1; return a + (b - a) * t; }\n"
        "speed = 2");
    EXPECT_EQ(dialog->scriptLexer()->definitions(), QStringList({"lerp", "speed"}));
    EXPECT_EQ(dialog->definitionsLexer()->definitions(), QStringList({"lerp", "speed"}));
    EXPECT_EQ(QString(dialog->scriptLexer()->keywords(2)), "lerp speed");
    // Here a function carries its parameters, whereas the lexers get bare names.
    EXPECT_EQ(dialog->scriptNames(), QStringList({"lerp(a, b, t)", "speed"}));
}

TEST_F(ExpressionDialogTest, EachFailureShowsOnItsPageAndLeavesTheTargetAlone)
{
    struct Case
    {
        const char* what;
        const char* bindings;
        const char* definitions;
        const char* script;
        bool bindingsDot;
        bool definitionsDot;
        bool scriptError;
    };
    // A repeated binding or bad definitions fail before there is a script error to show. A script
    // that returns a string or nothing fails as a script, and its dot goes on the bindings button
    // as well.
    const Case cases[] = {
        {"repeated binding", "a = $frame\na = $value", "", "return a;", true, false, false},
        {"definitions syntax", "", "function (", "return 1;", false, true, false},
        {"string result", "", "", "return 'x';", true, false, true},
        {"empty script", "", "", "", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case keeps the errors and texts of the previous one out.
        auto dialog = open();
        setTexts(*dialog, c.bindings, c.definitions, c.script);
        // Counted after the texts are set, so only apply itself is measured.
        const int sets = undoSets();
        EXPECT_FALSE(dialog->apply(true));
        EXPECT_EQ(!dialog->bindingsButton()->icon().isNull(), c.bindingsDot);
        EXPECT_EQ(!dialog->definitionsButton()->icon().isNull(), c.definitionsDot);
        EXPECT_EQ(!dialog->scriptErrorLabel()->text().isEmpty(), c.scriptError);
        EXPECT_EQ(!dialog->definitionsErrorLabel()->text().isEmpty(), c.definitionsDot);
        EXPECT_FALSE(mTarget->hasExpression());
        EXPECT_EQ(undoSets(), sets);
    }
}

TEST_F(ExpressionDialogTest, AutoApplyRecordsNothingThenApplyRecordsOneStep)
{
    auto dialog = open();
    dialog->autoApplyCheck()->setChecked(true);
    const int sets = undoSets();
    setTexts(*dialog, "f = $frame", "", "return f*2;");
    EXPECT_TRUE(mTarget->hasExpression());
    // The target already has the expression, yet no undo set was added.
    EXPECT_EQ(undoSets(), sets);

    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    // Apply records its step even though auto apply has already given the target the same
    // expression.
    EXPECT_EQ(undoSets(), sets + 1);
    EXPECT_EQ(mScene->getUndoRedoStack()->undoText(), "Undo Change Expression");
    EXPECT_EQ(mTarget->getExpressionScriptString(), "return f*2;");
}

TEST_F(ExpressionDialogTest, OkStaysOpenOnAnErrorAndCancelKeepsWhatWasApplied)
{
    auto dialog = open();
    // The dialog has to be really shown, because the checks below tell an open dialog from a
    // closed one by its visibility.
    showExposed(dialog.get(), {500, 500});
    setTexts(*dialog, "", "", "return 'x';");
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());

    dialog->scriptEditor()->setText("return 3;");
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    // Cancel closes the dialog without taking back "return 3;", which Apply has already given to
    // the target.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(mTarget->hasExpression());
    EXPECT_EQ(mTarget->getExpressionScriptString(), "return 3;");
}

TEST_F(ExpressionDialogTest, AScriptThatNeverEndsIsStoppedAndReported)
{
    // The limit is static and shared by all scripts, so it is put back right after apply, before
    // any check.
    const int limit = ScriptWatchdog::sTimeLimit();
    ScriptWatchdog::sSetTimeLimit(100);
    auto dialog = open();
    setTexts(*dialog, "", "", "while (true) {}");
    EXPECT_FALSE(dialog->apply(true));
    ScriptWatchdog::sSetTimeLimit(limit);
    EXPECT_FALSE(dialog->scriptErrorLabel()->text().isEmpty());
    EXPECT_FALSE(mTarget->hasExpression());
}

TEST_F(ExpressionDialogTest, ClosesWhenItsNumberIsDeleted)
{
    // This reference is what keeps the animator alive, so the reset below destroys the dialog's
    // target while the dialog is open.
    auto loose = SelfRef::sCreate<QrealAnimator>("loose");
    const QPointer<ExpressionDialog> dialog = new ExpressionDialog(loose.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showExposed(dialog.data(), {500, 500});
    dialog->scriptEditor()->setText("return 1;");
    loose.reset();
    runDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

// Bindings coloured by what they resolve to (a name, a valid path, a special name, a path
// that resolves to nothing) and the parser's error under them with the page's dot.
TEST_F(ExpressionDialogTest, LooksAsItsGoldenWithColouredBindingsAndAnError)
{
    // Declared before the dialog, so it is in place while the dialog is built and outlives it.
    const kelotest::GoldenFont font;
    const auto dialog = open();
    setTexts(*dialog, "a = transform.translation.x\nb = $frame\nc = transform.nothing",
             "function twice(x) { return 2 * x; }", "return twice(a) + b;");
    showExposed(dialog.get(), {520, 560});
    // Checked before the picture is taken: without the error of the third binding the picture
    // would show another state.
    ASSERT_FALSE(dialog->bindingsErrorLabel()->text().isEmpty());
    EXPECT_TRUE(kelotest::matchesGoldenWithin(kelotest::picture(dialog.get()),
                                              KELO_TEST_DATA_DIR "/expressiondialog.png"));
}

} // namespace
