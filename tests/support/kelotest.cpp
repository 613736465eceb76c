#include "kelotest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <exception>

bool kelotest::waitUntil(const std::function<bool()>& pred, const int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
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
