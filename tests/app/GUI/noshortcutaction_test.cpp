#include "GUI/noshortcutaction.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Ctrl+V on an active window holding the entry; the plain entry shows that the key does
// reach Qt's shortcut handling here.
TEST(NoShortcutAction, SwallowsItsShortcutButTriggersOtherwise)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto plain = new QAction("Paste", &window);
    const auto routed = new NoShortcutAction("Paste", &window);
    for (QAction* const action : {static_cast<QAction*>(plain), static_cast<QAction*>(routed)}) {
        action->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_V));
        window.addAction(action);
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(triggered.count(), action == plain ? 1 : 0);
        action->trigger();
        EXPECT_EQ(triggered.count(), action == plain ? 2 : 1);
        window.removeAction(action);
    }
}

} // namespace
