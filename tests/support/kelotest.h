#ifndef KELOTEST_H
#define KELOTEST_H

#include <QList>
#include <QString>

#include <functional>
#include <string>

// What the test main gives every test program: a QApplication (under Xvfb when
// DISPLAY is set), HOME in a temporary folder, and message boxes recorded instead of shown.
namespace kelotest {

struct ShownMessage
{
    bool fatal;
    QString title;
    // the box's main text, and what its "Show Details..." shows
    QString text;
    QString details;
    // both, for a test that looks for any level of a failure's trail
    QString whole() const { return text + '\n' + details; }
};

// Message boxes the error printers asked for since the last clear.
const QList<ShownMessage>& shownMessages();
void clearShownMessages();

// The temporary folder HOME points to for this run.
QString homeDir();

// Runs the event loop until pred holds; false when timeoutMs passed first.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// A copy of the program file at the path, its folders made and its mode kept; the copy's path.
QString copyProgram(const QString& program, const QString& path);

// The text of the failure fn throws, empty when it throws none.
std::string failureOf(const std::function<void()>& fn);
// The same with the failures nested inside it, outermost first, one per line.
std::string failureChainOf(const std::function<void()>& fn);

} // namespace kelotest

#endif // KELOTEST_H
