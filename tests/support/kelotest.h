#ifndef KELOTEST_H
#define KELOTEST_H

#include <QList>
#include <QString>

// What the test main gives every test program: a QApplication (under Xvfb when
// DISPLAY is set), HOME in a temporary folder, and message boxes recorded instead of shown.
namespace kelotest {

struct ShownMessage
{
    bool fatal;
    QString title;
    QString text;
};

// Message boxes the error printers asked for since the last clear.
const QList<ShownMessage>& shownMessages();
void clearShownMessages();

// The temporary folder HOME points to for this run.
QString homeDir();

} // namespace kelotest

#endif // KELOTEST_H
