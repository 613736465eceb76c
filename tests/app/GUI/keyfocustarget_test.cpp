/*
 * Sends made-up key events straight into the static key routing and checks which target is asked,
 * which one takes the key and which is current afterwards. Targets count their focus calls and log
 * the keys offered, and each test sets what they use. The routing state is static and shared
 * between tests, so the targets are destroyed after each one. No event loop or real keyboard focus
 * is involved.
 */
#include "GUI/keyfocustarget.h"

#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A plain widget that uses the keys it is told to and counts what the routing does to it.
class TestTarget : public QWidget, public KeyFocusTarget
{
public:
    // These lists decide the answer to an offered key; pressed and released log each offer,
    // refused ones included.
    QList<int> usesPress;
    QList<int> usesRelease;
    QList<int> pressed;
    QList<int> released;
    int focused = 0;
    int cleared = 0;

    void KFT_setFocus() override { focused++; }
    void KFT_clearFocus() override { cleared++; }

protected:
    bool KFT_keyPressEvent(QKeyEvent* event) override
    {
        pressed << event->key();
        return usesPress.contains(event->key());
    }
    bool KFT_keyReleaseEvent(QKeyEvent* event) override
    {
        released << event->key();
        return usesRelease.contains(event->key());
    }
};

bool route(const QEvent::Type type, const int key)
{
    // NoModifier keeps the key plain, and the result tells whether a target used it.
    QKeyEvent event(type, key, Qt::NoModifier);
    return KeyFocusTarget::KFT_sHandleKeyEvent(&event);
}

bool press(const int key)
{
    return route(QEvent::KeyPress, key);
}

class KeyFocusTargetTest : public ::testing::Test
{
protected:
    // shown targets, in registration order
    TestTarget* add(const bool shown = true)
    {
        // The targets are constructed in the order of the calls, and the tests rely on this as the
        // order in which they are asked.
        mTargets.push_back(std::make_unique<TestTarget>());
        TestTarget* const target = mTargets.back().get();
        // Showing the widget does not activate its window, so the tests do not pull the keyboard
        // focus to it.
        target->setAttribute(Qt::WA_ShowWithoutActivating);
        target->resize(40, 40);
        if (shown)
            target->show();
        return target;
    }
    void makeCurrent(TestTarget* target)
    {
        KeyFocusTarget::KFT_sSetCurrentTarget(target);
        // Becoming current calls the focus hook, so the counters are reset and a test counts only
        // what happens afterwards.
        target->focused = 0;
        target->cleared = 0;
    }
    void destroy(TestTarget* target)
    {
        for (auto it = mTargets.begin(); it != mTargets.end(); ++it) {
            if (it->get() == target)
                return void(mTargets.erase(it));
        }
    }
    // Targets left alive would still be offered keys in the next test.
    void TearDown() override { mTargets.clear(); }

    std::vector<std::unique_ptr<TestTarget>> mTargets;
};

TEST_F(KeyFocusTargetTest, UnusedKeyFallsThroughInRegistrationOrderAndMovesTheKeys)
{
    TestTarget* const a = add();
    TestTarget* const b = add();
    TestTarget* const c = add();
    a->usesPress << Qt::Key_K;
    c->usesPress << Qt::Key_K;
    makeCurrent(b);

    // The order asked is b, which refuses, then a, which takes the key. The search ends there, so
    // c is not asked although it would use the key too.
    EXPECT_TRUE(press(Qt::Key_K));

    EXPECT_EQ(b->pressed, QList<int>{Qt::Key_K}); // the current target is asked first
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), a);
    EXPECT_EQ(b->cleared, 1);
    EXPECT_EQ(a->focused, 1);
    EXPECT_TRUE(c->pressed.isEmpty());
    // now the first target has the keys and keeps them while it uses them
    EXPECT_TRUE(press(Qt::Key_K));
    EXPECT_EQ(a->pressed.count(), 2);
    EXPECT_EQ(b->pressed.count(), 1);
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), a);
}

TEST_F(KeyFocusTargetTest, NobodyUsesKeyAndCurrentStays)
{
    TestTarget* const a = add();
    TestTarget* const b = add();
    makeCurrent(b);
    EXPECT_FALSE(press(Qt::Key_K));
    EXPECT_EQ(a->pressed.count(), 1);
    // A key nobody uses is offered round without moving the focus, so b is not cleared either.
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), b);
    EXPECT_EQ(b->cleared, 0);
}

TEST_F(KeyFocusTargetTest, ReleasesReachOnlyTheReleaseHooks)
{
    TestTarget* const a = add();
    TestTarget* const b = add();
    b->usesPress << Qt::Key_K;
    b->usesRelease << Qt::Key_K;
    makeCurrent(a);

    // The release is refused by a and taken by b, and this makes b current just as a press would.
    EXPECT_TRUE(route(QEvent::KeyRelease, Qt::Key_K));

    EXPECT_TRUE(a->pressed.isEmpty());
    EXPECT_TRUE(b->pressed.isEmpty());
    EXPECT_EQ(a->released, QList<int>{Qt::Key_K});
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), b);
}

TEST_F(KeyFocusTargetTest, HiddenTargetsGetNoKeysCurrentOneIncluded)
{
    TestTarget* const hiddenCurrent = add();
    TestTarget* const hidden = add(false);
    TestTarget* const shown = add();
    hiddenCurrent->usesPress << Qt::Key_W;
    hidden->usesPress << Qt::Key_W << Qt::Key_PageUp;
    makeCurrent(hiddenCurrent);
    hiddenCurrent->hide();

    // PageUp would be used by a hidden target and W by both hidden ones. Neither is asked, so both
    // keys reach the shown target, which refuses them.
    EXPECT_FALSE(press(Qt::Key_PageUp));
    EXPECT_FALSE(press(Qt::Key_W));

    EXPECT_TRUE(hiddenCurrent->pressed.isEmpty());
    EXPECT_TRUE(hidden->pressed.isEmpty());
    EXPECT_EQ(shown->pressed.count(), 2);
    // Hiding a target takes its keys away but not its place as the current one.
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), hiddenCurrent);
}

TEST_F(KeyFocusTargetTest, DestroyingCurrentMovesKeysToFirstVisibleTarget)
{
    TestTarget* const hiddenFirst = add(false);
    TestTarget* const b = add();
    TestTarget* const hidden = add(false);
    TestTarget* const d = add();
    makeCurrent(b);

    // Of the three left, the first in order is hidden and is passed over along with the other
    // hidden one, so the keys go to d.
    destroy(b);
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), d);
    EXPECT_EQ(d->focused, 1);
    EXPECT_EQ(hiddenFirst->focused + hidden->focused, 0);
}

TEST_F(KeyFocusTargetTest, DestroyingLastTargetLeavesNone)
{
    TestTarget* const only = add();
    makeCurrent(only);
    destroy(only);
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), nullptr);
    // With no target left a key is simply reported as unused.
    EXPECT_FALSE(press(Qt::Key_K));
}

TEST_F(KeyFocusTargetTest, TabWithOneVisibleTargetFocusesItAgain)
{
    TestTarget* const only = add();
    add(false);
    makeCurrent(only);
    KeyFocusTarget::KFT_sTab();
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), only);
    // The cycle comes round to the same target, which is focused again without being cleared
    // first.
    EXPECT_EQ(only->focused, 1);
    EXPECT_EQ(only->cleared, 0);
}

TEST_F(KeyFocusTargetTest, TabCyclesThroughVisibleTargets)
{
    TestTarget* const a = add();
    add(false);
    TestTarget* const c = add();
    makeCurrent(c);
    // c is the last target, so the first Tab wraps round to a; the second passes over the hidden
    // one and returns to c.
    KeyFocusTarget::KFT_sTab();
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), a);
    KeyFocusTarget::KFT_sTab();
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), c);
}

TEST_F(KeyFocusTargetTest, RandomTargetWithCurrentOnlyFocusesItAgain)
{
    add();
    TestTarget* const b = add();
    makeCurrent(b);
    // With a current target nothing is picked anew: b keeps the keys although another visible
    // target exists.
    KeyFocusTarget::KFT_sSetRandomTarget();
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), b);
    EXPECT_EQ(b->focused, 1);
    EXPECT_EQ(b->cleared, 0);
}

} // namespace
