#include "support/testprocess.h"

#include "FileCacheHandlers/fileshandler.h"
#include "exceptions.h"
#include "glhelpers.h"
#include "support/kelotest.h"

#include <QApplication>
#include <QDir>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer, libraries stay loaded until the end: once the OpenGL
// driver is unloaded, the leak checker no longer sees its globals and reports
// the driver's own caches as leaks.
extern "C" int dlclose(void*)
{
    return 0;
}

// The session bus library, loaded by the widget tests, keeps one buffer it never frees.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

namespace {
QList<kelotest::ShownMessage> gMessages;
QString gHome;
} // namespace

const QList<kelotest::ShownMessage>& kelotest::shownMessages()
{
    return gMessages;
}
void kelotest::clearShownMessages()
{
    gMessages.clear();
}
QString kelotest::homeDir()
{
    return gHome;
}

kelotest::TestProcess::TestProcess(int& argc, char** argv)
    : mHome(QDir::tempPath() + "/kelo-test-home-XXXXXX")
{
    gHome = mHome.path();
    qputenv("HOME", gHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", (gHome + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (gHome + "/.cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    gSetupDefaultSurfaceFormat();
    mApp = std::make_unique<QApplication>(argc, argv);
    QLocale::setDefault(QLocale::c());
    mFiles = std::make_unique<FilesHandler>();

    gSetMessageBoxHook([](bool fatal, const QString& title, const QString& text) {
        gMessages.append({fatal, title, text});
    });
}

kelotest::TestProcess::~TestProcess() = default;
