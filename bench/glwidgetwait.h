#ifndef BENCH_GLWIDGETWAIT_H
#define BENCH_GLWIDGETWAIT_H

#include <QString>

#include <functional>

class QOpenGLWidget;

// Showing OpenGL widgets and waiting for their frames, for the window benchmarks.
namespace benchutil {

// why a window benchmark cannot run here, empty when it can
QString noWindows();

// Runs the event loop until the widget swaps a frame for which shown() holds; false after
// ten seconds. Nothing spins: the loop sleeps until an event comes.
bool waitForSwap(QOpenGLWidget& widget, const std::function<bool()>& shown);

// Shows the widget frameless at the screen's corner at the size and times its first frame:
// the milliseconds from the show to the first swap, or a negative value when none came.
double showFrameless(QOpenGLWidget& widget, int width, int height);

} // namespace benchutil

#endif // BENCH_GLWIDGETWAIT_H
