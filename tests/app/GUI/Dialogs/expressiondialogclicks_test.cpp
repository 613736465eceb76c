#include "../shellfixture.h"
#include "Animators/basictransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/rectanglebox.h"
#include "GUI/Dialogs/expressiondialog.h"
#include "GUI/Expressions/expressioneditor.h"
#include "GUI/Expressions/jseditor.h"
#include "canvas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The expression dialog of a rectangle's rotation, active, driven through its window as
// the window system drives it: the clicks and keys go where the pointer and the focus are.
class ExpressionDialogClicks : public kelotest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Canvas* const scene = newScene();
        const auto box = SelfRef::sCreate<RectangleBox>();
        scene->addContained(box);
        mDialog = std::make_unique<ExpressionDialog>(box->getTransformAnimator()->getRotAnimator());
        mDialog->resize(520, 560);
        mDialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mDialog.get()));
        mDialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mDialog.get()));
    }
    void TearDown() override
    {
        mDialog.reset();
        ShellTest::TearDown();
    }

    // as a hand clicks: the press is handled before the release comes
    void click(QWidget* const widget, const QPoint& at)
    {
        const QPoint pos = widget->mapTo(mDialog.get(), at);
        QTest::mousePress(mDialog->windowHandle(), Qt::LeftButton, {}, pos);
        QTest::qWait(50);
        QTest::mouseRelease(mDialog->windowHandle(), Qt::LeftButton, {}, pos);
        QTest::qWait(50);
    }
    void type(const char* const text)
    {
        for (const char* c = text; *c; c++)
            QTest::keyClick(mDialog->windowHandle(), *c);
        QCoreApplication::processEvents();
    }
    // The bindings typed with the offer of their completion list open.
    ::testing::AssertionResult typeBindingsWithTheirOffer()
    {
        ExpressionEditor* const bindings = mDialog->bindingsEditor();
        click(bindings->viewport(), {30, 20});
        type("f = $fr");
        if (!QTest::qWaitFor([&] { return bindings->completer()->popup()->isVisible(); }))
            return ::testing::AssertionFailure() << "no completion list for the bindings";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<ExpressionDialog> mDialog;
};

TEST_F(ExpressionDialogClicks, AClickOutsideTheBindingsCompletionLandsWhereItIsMade)
{
    ASSERT_TRUE(typeBindingsWithTheirOffer());
    JSEditor* const script = mDialog->scriptEditor();
    click(script->viewport(), {200, 40});
    EXPECT_FALSE(mDialog->bindingsEditor()->completer()->popup()->isVisible());
    type("return 2;");
    EXPECT_EQ(mDialog->bindingsEditor()->text(), "f = $fr");
    EXPECT_EQ(script->userText(), "return 2;");

    // a button clicked past an open list is clicked
    mDialog->bindingsEditor()->clear();
    ASSERT_TRUE(typeBindingsWithTheirOffer());
    bool released = false;
    QObject::connect(mDialog->applyButton(), &QPushButton::released, [&] { released = true; });
    click(mDialog->applyButton(), mDialog->applyButton()->rect().center());
    EXPECT_TRUE(released);
}

// The list does not hold the keyboard: the keys the window sends to the bindings reach it.
TEST_F(ExpressionDialogClicks, KeysFromTheWindowPickAndAcceptAnOffer)
{
    ASSERT_TRUE(typeBindingsWithTheirOffer());
    QTest::keyClick(mDialog->windowHandle(), Qt::Key_Down);
    QTest::keyClick(mDialog->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(mDialog->bindingsEditor()->text(), "f = $frame");
    EXPECT_FALSE(mDialog->bindingsEditor()->completer()->popup()->isVisible());

    // and a click on an offer takes it, the keys staying with the bindings
    QTest::keyClick(mDialog->windowHandle(), Qt::Key_Return);
    type("g = $fr");
    QAbstractItemView* const list = mDialog->bindingsEditor()->completer()->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    const QRect offer = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, offer.center());
    type(" ");
    EXPECT_EQ(mDialog->bindingsEditor()->text(), "f = $frame\ng = $frame ");
}

// A hand faster than the list: keys typed before it has caught up with the text pick from
// the list of everything typed before them.
TEST_F(ExpressionDialogClicks, KeysTypedAheadOfTheListPickFromWhatWasTyped)
{
    ExpressionEditor* const bindings = mDialog->bindingsEditor();
    click(bindings->viewport(), {30, 20});
    for (const char* c = "f = $fr"; *c; c++)
        QTest::keyClick(mDialog->windowHandle(), *c);
    QTest::keyClick(mDialog->windowHandle(), Qt::Key_Down);
    QTest::keyClick(mDialog->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(bindings->text(), "f = $frame");
    EXPECT_FALSE(bindings->completer()->popup()->isVisible());
}

} // namespace
