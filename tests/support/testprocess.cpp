#include "support/testprocess.h"

#include "FileCacheHandlers/fileshandler.h"
#include "Sound/ksoundsettings.h"
#include "exceptions.h"
#include "glhelpers.h"
#include "support/kelotest.h"

#include <QApplication>
#include <QDir>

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
    mSoundSettings = std::make_unique<kSoundSettings>();

    gSetMessageBoxHook([](bool fatal, const QString& title, const QString& text) {
        gMessages.append({fatal, title, text});
    });
}

kelotest::TestProcess::~TestProcess() = default;
