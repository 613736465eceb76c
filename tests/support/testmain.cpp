#include "kelotest.h"

#include "exceptions.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home(QDir::tempPath() + "/kelo-test-home-XXXXXX");
    gHome = home.path();
    qputenv("HOME", gHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", (gHome + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (gHome + "/.cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());

    gSetMessageBoxHook([](bool fatal, const QString& title, const QString& text) {
        gMessages.append({fatal, title, text});
    });

    return RUN_ALL_TESTS();
}
