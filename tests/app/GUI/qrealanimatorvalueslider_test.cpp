/*
 * Drives a number field with mouse, key and menu input, then compares the bound animator, the
 * field and the scene's undo stack. The fixture builds a scene with two animators and a host
 * widget that owns the field. Input passes through the field to its target, and the field's signal
 * that editing is over makes the document end the action. The undo counts in the tests rest on
 * that connection and on a set-up that leaves no counted set behind.
 */
#include "mousedriver.h"
#include "shellfixture.h"

#include "Animators/qrealanimator.h"
#include "Expressions/expression.h"
#include "GUI/qrealanimatorvalueslider.h"
#include "Private/Tasks/simpletask.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "undoredostack.h"

#include <QMenu>
#include <QTest>

#include <memory>

namespace {

using kelotest::MouseDriver;
using kelotest::ShellTest;

// A field bound to a number of a visible scene, beside a second number it may bind to.
class BoundFieldTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        scene = newScene();
        document().addVisibleScene(scene);
        // Both numbers start at 2. In these tests a dragged pixel is worth 0.1, so the expected
        // values follow from 2 + dx / 10.
        target = SelfRef::sCreate<QrealAnimator>(2, 0, 100, 1, "target");
        other = SelfRef::sCreate<QrealAnimator>(2, -100, 100, 1, "other");
        scene->ca_addChild(target);
        scene->ca_addChild(other);
        // Separates the set-up from what a test does, so that an undo takes back the test's edit
        // and not the adding of the animators.
        scene->newUndoRedoSet();
        mHost = std::make_unique<QWidget>();
        // The host is the field's parent and deletes it, so this raw pointer is valid until
        // TearDown resets the host.
        field = new QrealAnimatorValueSlider(target.get(), mHost.get());
        // the test holds the document: it ends the action the field says is over
        QObject::connect(field, &QDoubleSlider::editFinished, &document(),
                         &Document::actionFinished);
        field->move(10, 10);
        showExposed(mHost.get(), {200, 60});
    }
    void TearDown() override
    {
        // The field goes first, while the scene and the animators it may be bound to still exist.
        mHost.reset();
        document().removeVisibleScene(scene);
        ShellTest::TearDown();
    }
    UndoRedoStack* stack() const { return scene->getUndoRedoStack(); }
    // a drag of dx pixels, with its two starting moves
    void drag(int dx, bool cancel = false)
    {
        MouseDriver mouse(field);
        mouse.press({20, 10});
        // Neither of these moves leaves the press point, so the whole of dx arrives in the single
        // move after them.
        mouse.move({20, 10});
        mouse.move({20, 10});
        mouse.move({20 + dx, 10});
        // The right click has to come while the left button is still down. The left release is
        // sent even after a cancel, so a cancelled drag must also survive it without committing.
        if (cancel)
            mouse.click({20 + dx, 10}, Qt::RightButton);
        mouse.release({20 + dx, 10});
    }
    QColor pixel(int x, int y) const { return field->grab().toImage().pixelColor(x, y); }

    Canvas* scene = nullptr;
    qsptr<QrealAnimator> target;
    qsptr<QrealAnimator> other;
    QrealAnimatorValueSlider* field = nullptr;

private:
    std::unique_ptr<QWidget> mHost;
};

TEST_F(BoundFieldTest, ADragIsOneUndoableChange)
{
    drag(30);
    // 30 pixels at 0.1 each take the value from 2 to 5.
    EXPECT_DOUBLE_EQ(target->getCurrentBaseValue(), 5);
    EXPECT_EQ(stack()->undoSetCount(), 1);
    EXPECT_FALSE(stack()->recording());
    scene->undo();
    EXPECT_DOUBLE_EQ(target->getCurrentBaseValue(), 2);
    // The field was not touched by the undo itself; it has to follow its target back.
    EXPECT_DOUBLE_EQ(field->value(), 2);
}

TEST_F(BoundFieldTest, ARightPressDuringADragRestoresTheValue)
{
    drag(30, true);
    EXPECT_DOUBLE_EQ(target->getCurrentBaseValue(), 2);
    EXPECT_DOUBLE_EQ(field->value(), 2);
    EXPECT_EQ(stack()->undoSetCount(), 0);
}

TEST_F(BoundFieldTest, ATypedValueIsOneUndoableChange)
{
    showExposed(field->window(), {200, 60});
    field->window()->activateWindow();
    // Key input needs an active window, so the test stops here if the platform does not grant it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
    MouseDriver(field).click({20, 10});
    // The click without a move has opened the field for typing. The typed text replaces the shown
    // number instead of being added to it, and Return commits it.
    QTest::keyClicks(field->lineEdit(), "40");
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(target->getCurrentBaseValue(), 40);
    EXPECT_EQ(stack()->undoSetCount(), 1);
    scene->undo();
    EXPECT_DOUBLE_EQ(target->getCurrentBaseValue(), 2);
}

TEST_F(BoundFieldTest, RecordingMakesAKeyAndTurnsTheOutlineRed)
{
    target->anim_setRecording(true);
    scene->anim_setAbsFrame(5);
    scene->newUndoRedoSet();
    ASSERT_EQ(target->anim_getKeyOnCurrentFrame(), nullptr);
    // The steps above may have left sets of their own, so the drag is measured against this count
    // and not against zero.
    const int sets = stack()->undoSetCount();
    const auto red = [this]() {
        // Samples the middle of the top edge, one row down, where the outline is drawn. The loose
        // limits accept shades of red.
        const QColor c = pixel(field->width() / 2, 1);
        return c.red() > 200 && c.green() < 150;
    };
    EXPECT_FALSE(red());
    drag(10);
    ASSERT_NE(target->anim_getKeyOnCurrentFrame(), nullptr);
    EXPECT_DOUBLE_EQ(target->getCurrentBaseValue(), 3);
    EXPECT_TRUE(red());
    // The new value and the new key share one set, so a single undo covers both.
    EXPECT_EQ(stack()->undoSetCount(), sets + 1);
}

TEST_F(BoundFieldTest, AnExpressionShowsBaseAndResultAndItsDot)
{
    // a number with an expression reads "base: result"
    target->setExpression(Expression::sCreate("a = other", "", "return Math.exp(a);", target.get(),
                                              Expression::sQrealAnimatorTester));
    EXPECT_TRUE(field->isNameVisible());
    // The name carries the base value and the value text the result: other is 2, and exp(2) is
    // 7.389.
    EXPECT_EQ(field->name() + ": " + field->valueText(), "2.000: 7.389");
    const QPoint dot(7, field->height() / 2);
    EXPECT_EQ(pixel(dot.x(), dot.y()), QColor(0, 125, 255));
    // dragging and typing edit the base value under the expression
    drag(10);
    EXPECT_DOUBLE_EQ(target->getCurrentBaseValue(), 3);
    EXPECT_EQ(field->name(), "3.000");
    // a bound number that is gone leaves the expression invalid
    scene->ca_removeChild(other);
    other.reset();
    // the binding learns of it on the deferred path update
    SimpleTask::sProcessAll();
    field->update();
    EXPECT_EQ(pixel(dot.x(), dot.y()), QColor(255, 125, 0));
    target->setExpression(nullptr);
    EXPECT_FALSE(field->isNameVisible());
}

TEST_F(BoundFieldTest, TheMenuOffersWhatTheTargetAllows)
{
    struct Case
    {
        bool key;
        bool expression;
        bool recording;
    };
    const QStringList entries{"Delete Key",          "Add Key",          "Set Expression",
                              "Apply Expression...", "Clear Expression", "Recording"};
    // The four rows cover each pairing of key and expression. Recording changes from row to row,
    // and the same target is reused, so every row must set all three states itself.
    for (const Case c : {Case{false, false, false}, Case{true, false, true},
                         Case{false, true, false}, Case{true, true, true}}) {
        target->anim_setRecording(c.recording);
        if (c.key && !target->anim_getKeyOnCurrentFrame())
            target->anim_saveCurrentValueAsKey();
        if (!c.key)
            target->anim_removeAllKeys();
        target->setExpression(c.expression ? Expression::sCreate("", "", "return 1;", target.get(),
                                                                 Expression::sQrealAnimatorTester)
                                           : nullptr);
        // The caller owns the menu it gets, and the pointer frees it at the end of each row.
        std::unique_ptr<QMenu> menu(field->createContextMenu());
        // Separators are left out, and actions with equal texts would fall together, so the count
        // below is one of distinct labels.
        QMap<QString, QAction*> found;
        for (QAction* const action : menu->actions()) {
            if (!action->isSeparator())
                found[action->text()] = action;
        }
        ASSERT_EQ(found.keys().count(), entries.count());
        EXPECT_EQ(found["Delete Key"]->isEnabled(), c.key);
        EXPECT_EQ(found["Add Key"]->isEnabled(), !c.key);
        EXPECT_TRUE(found["Set Expression"]->isEnabled());
        EXPECT_EQ(found["Apply Expression..."]->isEnabled(), c.expression);
        EXPECT_EQ(found["Clear Expression"]->isEnabled(), c.expression);
        EXPECT_EQ(found["Recording"]->isChecked(), c.recording);
    }
}

TEST_F(BoundFieldTest, AMenuChoiceIsOneAction)
{
    // The hook plays the user: it finds the entry by its text, triggers it and returns it as the
    // choice. Null means that nothing was chosen.
    const auto old = ModalHooks::sSetMenuHook([](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* const action : menu->actions()) {
            if (action->text() == "Add Key") {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    });
    MouseDriver(field).click({20, 10}, Qt::RightButton);
    // The hook is static and would outlive this test, so the earlier one goes back before the
    // results are checked.
    ModalHooks::sSetMenuHook(old);
    EXPECT_NE(target->anim_getKeyOnCurrentFrame(), nullptr);
    EXPECT_EQ(stack()->undoSetCount(), 1);
    EXPECT_FALSE(stack()->recording());
}

TEST_F(BoundFieldTest, UnbindingOrLosingTheTargetKeepsTheShownValue)
{
    target->setCurrentBaseValue(40);
    // Unbinding keeps the value and also the range, as the maximum of 100 shows.
    field->setTarget(nullptr);
    EXPECT_DOUBLE_EQ(field->value(), 40);
    EXPECT_DOUBLE_EQ(field->maximum(), 100);
    field->setTarget(target.get());
    scene->ca_removeChild(target);
    target.reset();
    // The field does not keep its target alive; once the last holders are gone it reports none.
    EXPECT_EQ(field->getTarget(), nullptr);
    drag(10);
    // Without a target the field still edits its own number, from the kept 40 by 10 pixels to 41.
    EXPECT_DOUBLE_EQ(field->value(), 41);
}

} // namespace
