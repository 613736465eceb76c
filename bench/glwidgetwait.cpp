/*
 * Shows OpenGL widgets and waits for their swapped frames in a nested event loop, which ends on an
 * accepted swap or on a timeout. showFrameless falls back on waitForSwap only if no frame came
 * while the window was being exposed.
 */
#include "glwidgetwait.h"

#include "sharedgpu.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLWidget>
#include <QTimer>
#include <QtTest/QTest>

namespace {
constexpr int kFrameTimeoutMs = 10000;
} // namespace

QString benchutil::noWindows()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return "window benchmarks need an X display (run under xvfb-run)";
    return benchutil::ensureSharedGpu();
}

bool benchutil::waitForSwap(QOpenGLWidget& widget, const std::function<bool()>& shown)
{
    QEventLoop loop;
    bool done = false;
    const auto swapped = QObject::connect(&widget, &QOpenGLWidget::frameSwapped, &loop, [&]() {
        // A swap that shown() turns down leaves the loop running, so an older frame does not end
        // the wait.
        if (!shown())
            return;
        done = true;
        loop.quit();
    });
    // The loop is the timer's receiver, so a timeout still pending when this function returns has
    // no effect.
    QTimer::singleShot(kFrameTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(swapped);
    return done;
}

double benchutil::showFrameless(QOpenGLWidget& widget, const int width, const int height)
{
    widget.setWindowFlags(Qt::FramelessWindowHint);
    widget.resize(width, height);
    widget.move(0, 0);
    double firstSwapMs = -1;
    QElapsedTimer timer;
    // connected before the show: the first frame may come while the window is exposed
    const auto swapped = QObject::connect(&widget, &QOpenGLWidget::frameSwapped, [&]() {
        if (firstSwapMs < 0)
            firstSwapMs = timer.nsecsElapsed() / 1e6;
    });
    timer.start();
    widget.show();
    // Waiting again after a first swap could last the full timeout, as an idle widget need not
    // swap twice. During this wait the handler above still records the time.
    if (QTest::qWaitForWindowExposed(&widget) && firstSwapMs < 0)
        waitForSwap(widget, []() { return true; });
    QObject::disconnect(swapped);
    return firstSwapMs;
}
