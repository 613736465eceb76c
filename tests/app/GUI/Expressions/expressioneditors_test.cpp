#include "../shellfixture.h"
#include "Animators/basictransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/rectanglebox.h"
#include "GUI/Expressions/expressioneditor.h"
#include "GUI/Expressions/jseditor.h"
#include "canvas.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// A rectangle in a scene: its rotation is the edited number, so that "transform.*" paths
// resolve from the rotation's place in the tree.
class ExpressionEditorsTest : public kelotest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Canvas* const scene = newScene();
        const auto box = SelfRef::sCreate<RectangleBox>();
        scene->addContained(box);
        mTarget = box->getTransformAnimator()->getRotAnimator();
    }

    // the format of the character at a position of the first line
    static QTextCharFormat formatAt(ExpressionEditor& editor, int pos)
    {
        const QTextBlock block = editor.document()->firstBlock();
        for (const auto& range : block.layout()->formats()) {
            if (pos >= range.start && pos < range.start + range.length)
                return range.format;
        }
        return {};
    }

    static QStringList completions(ExpressionEditor& editor)
    {
        const auto model = qobject_cast<QStringListModel*>(editor.completer()->model());
        return model ? model->stringList() : QStringList();
    }

    static void typeAtEnd(ExpressionEditor& editor, const QString& text)
    {
        editor.setPlainText(text);
        editor.moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
    }

    QrealAnimator* mTarget = nullptr;
};

TEST_F(ExpressionEditorsTest, PathsAreColouredByWhatTheyResolveTo)
{
    struct Case
    {
        const char* line;
        int pos;          // a character of the line
        const char* kind; // "name", "valid", "invalid" or "none"
    };
    const Case cases[] = {
        {"a = transform.translation", 0, "name"},
        {"a = transform.translation", 4, "valid"},
        {"a = transform.translation", 15, "valid"},
        {"a = transform.nothing", 4, "valid"},
        {"a = transform.nothing", 15, "invalid"},
        // the edited number itself
        {"a = transform.rotation", 15, "invalid"},
        // a group is no value
        {"a = transform", 4, "invalid"},
        // a one-character path is no path
        {"a = b", 4, "none"},
        {"f = $frame", 0, "name"},
        {"// a = transform", 5, "comment"},
    };
    for (const Case& c : cases) {
        ExpressionEditor editor(mTarget, c.line);
        QCoreApplication::processEvents();
        const QTextCharFormat format = formatAt(editor, c.pos);
        const QString kind = c.kind;
        const QColor colour = format.foreground().color();
        SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.pos));
        if (kind == "name") {
            EXPECT_EQ(colour, QColor(255, 128, 128));
        } else if (kind == "valid") {
            EXPECT_EQ(colour, QColor(Qt::white));
            EXPECT_EQ(format.fontWeight(), QFont::Bold);
        } else if (kind == "invalid") {
            EXPECT_EQ(colour, QColor(Qt::red));
        } else if (kind == "comment") {
            EXPECT_EQ(colour, QColor("#666666"));
        } else {
            EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
        }
    }
}

TEST_F(ExpressionEditorsTest, CompletionsFollowTheCursor)
{
    ExpressionEditor editor(mTarget, "x");
    showExposed(&editor, {400, 100});

    typeAtEnd(editor, "a = $");
    QStringList list = completions(editor);
    EXPECT_TRUE(list.startsWith("$value")) << list.join(",").toStdString();
    EXPECT_EQ(list.value(1), "$frame");

    // two parts: the special names go, the transform's children stay
    typeAtEnd(editor, "a = transform.ro");
    list = completions(editor);
    EXPECT_FALSE(list.contains("$value"));
    EXPECT_TRUE(list.contains("translation")) << list.join(",").toStdString();
    EXPECT_TRUE(list.contains("rotation")) << list.join(",").toStdString();
}

TEST_F(ExpressionEditorsTest, KeysOpenAndAcceptCompletionsWithoutInsertingThemselves)
{
    ExpressionEditor editor(mTarget, "x");
    showExposed(&editor, {400, 100});
    editor.setFocus();
    typeAtEnd(editor, "a = transform.tra");

    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    QTest::qWait(20);
    EXPECT_EQ(editor.toPlainText(), "a = transform.tra");
    EXPECT_TRUE(editor.completer()->popup()->isVisible());
    EXPECT_EQ(editor.completer()->completionPrefix(), "tra");
    editor.completer()->popup()->hide();

    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.toPlainText(), "a = transform.tra");

    // accepting completes the word in place
    editor.completer()->setCompletionPrefix("tra");
    emit editor.completer()->activated(QString("translation"));
    EXPECT_EQ(editor.toPlainText(), "a = transform.translation");

    // right after a dot the whole name goes in; a call leaves the cursor inside
    typeAtEnd(editor, "a = Math.");
    editor.completer()->setCompletionPrefix("");
    emit editor.completer()->activated(QString("sin(x)"));
    EXPECT_EQ(editor.toPlainText(), "a = Math.sin(x)");
    EXPECT_EQ(editor.textCursor().positionInBlock(), QString("a = Math.sin(x").length());
}

// As a user does it: keys to the editor open the offers, Down picks the first and Tab, sent
// to the popup as the popup takes the keyboard, accepts it. An offer that ends with ")"
// leaves the cursor inside its parentheses.
TEST_F(ExpressionEditorsTest, TabAcceptsAnOfferThroughRealKeys)
{
    ExpressionEditor editor(mTarget, "x");
    showExposed(&editor, {400, 100});
    editor.setFocus();
    QAbstractItemView* const popup = editor.completer()->popup();
    const auto accept = [&] {
        if (!QTest::qWaitFor([&] { return popup->isVisible(); }))
            return false;
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Tab);
        return true;
    };

    typeAtEnd(editor, "a = transform.");
    QTest::keyClicks(&editor, "tra");
    ASSERT_TRUE(accept());
    EXPECT_EQ(editor.toPlainText(), "a = transform.translation");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(editor.textCursor().positionInBlock(), editor.toPlainText().length());

    typeAtEnd(editor, "a = Math.");
    editor.setCompleterList({"sin(x)"});
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(accept());
    EXPECT_EQ(editor.toPlainText(), "a = Math.sin(x)");
    EXPECT_EQ(editor.textCursor().positionInBlock(), QString("a = Math.sin(x").length());
}

TEST_F(ExpressionEditorsTest, FillersShowWhileEmptyAndUnfocused)
{
    ExpressionEditor bindings(mTarget, QString());
    EXPECT_TRUE(bindings.fillerShown());
    EXPECT_EQ(bindings.toPlainText(), ExpressionEditor::sFillerText);
    EXPECT_EQ(bindings.text(), QString());

    // focus events straight to the editor: no window of this test takes the activation
    QSignalSpy lost(&bindings, &ExpressionEditor::focusLost);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&bindings, &in);
    EXPECT_FALSE(bindings.fillerShown());
    EXPECT_EQ(bindings.toPlainText(), QString());
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&bindings, &out);
    EXPECT_TRUE(bindings.fillerShown());
    EXPECT_EQ(bindings.toPlainText(), ExpressionEditor::sFillerText);
    EXPECT_EQ(lost.count(), 1);

    JSEditor script("// filler");
    EXPECT_EQ(script.userText(), QString());
    script.setText(QString());
    EXPECT_EQ(script.text(), "// filler");
    script.setText("return 1;");
    EXPECT_EQ(script.userText(), "return 1;");
}

} // namespace
