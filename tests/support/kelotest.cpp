/*
 * Waits on the event loop, turns thrown exceptions into text and copies program files. The failure
 * functions catch what derives from std::exception; anything else passes through to their caller.
 */
#include "support/kelotest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <exception>

bool kelotest::waitUntil(const std::function<bool()>& pred, const int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is asked before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // workers report without events: give them the core for a moment
        QThread::usleep(200);
    }
    return true;
}

std::string kelotest::failureOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

static void appendChain(const std::exception& e, std::string& text)
{
    text += std::string(e.what()) + "\n";
    // a failure thrown outside any handler nests nothing
    const auto nesting = dynamic_cast<const std::nested_exception*>(&e);
    // This check has to stay ahead of the rethrow: rethrow_nested ends the program when the
    // pointer is null.
    if (!nesting || !nesting->nested_ptr())
        return;
    try {
        // Rethrowing gives the inner failure its type back, so the handler can read its text and
        // look for the next level.
        nesting->rethrow_nested();
    } catch (const std::exception& nested) {
        appendChain(nested, text);
    }
}

std::string kelotest::failureChainOf(const std::function<void()>& fn)
{
    std::string text;
    try {
        fn();
    } catch (const std::exception& e) {
        appendChain(e, text);
    }
    return text;
}

QString kelotest::copyProgram(const QString& program, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::copy(program, path);
    QFile::setPermissions(path, QFile::permissions(program));
    return path;
}
