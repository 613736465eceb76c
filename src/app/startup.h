#ifndef STARTUP_H
#define STARTUP_H

#include <functional>

class KeloSplash;
class MainWindow;
class QApplication;
class QString;

// What a caller of the start-up may add at fixed points of it; all optional.
struct StartupHooks
{
    // right after the application object exists
    std::function<void(QApplication&)> applicationBuilt;
    // the splash is shown, before its first message
    std::function<void(KeloSplash&)> splashShown;
    // before each step announced on the splash, with its message
    std::function<void(const QString& message)> stepStarting;
    // after "Done", just before the event loop
    std::function<void(MainWindow&)> windowShown;
};

// kelo's whole run: builds the process-wide objects in order, shows the splash and the
// main window, opens the first argument as a project, runs the event loop and tears
// everything down in reverse. Returns the exit status: the event loop's, or -1 when the
// GPU cannot be set up or an exception reaches the top (reported as fatal).
int gRunKelo(int& argc, char** argv, const StartupHooks& hooks = {});

#endif // STARTUP_H
