/*
 * Looks up menu entries of the main window and adds views that log the key presses offered to
 * them, so that a test can tell whether a key went to a view or to a command.
 */
#include "commandsfixture.h"

#include "support/menuentry.h"

#include <QKeyEvent>

bool kelotest::RecordingTarget::KFT_keyPressEvent(QKeyEvent* const event)
{
    // a modifier's own press is offered too; the keys it modifies are what counts here
    const int key = event->key();
    if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt &&
        key != Qt::Key_Meta) {
        pressed << qMakePair(key, int(event->modifiers()));
        stages << event->type();
    }
    // A modifier listed in uses is still taken, though it is not recorded.
    return uses.contains(event->key());
}

QAction* kelotest::CommandsTest::menuEntry(const QStringList& path) const
{
    return kelotest::menuEntry(window().menuBar(), path);
}

kelotest::RecordingTarget* kelotest::CommandsTest::addTarget()
{
    const auto target = new RecordingTarget(&window());
    target->setGeometry(0, 0, 10, 10);
    target->show();
    return target;
}
