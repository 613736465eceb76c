#include "support/testprocess.h"

#include "FileCacheHandlers/fileshandler.h"
#include "Private/Tasks/simpletask.h"
#include "Sound/ksoundsettings.h"
#include "exceptions.h"
#include "glhelpers.h"
#include "support/kelotest.h"
#include "support/testmarks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

namespace {
QList<kelotest::ShownMessage> gMessages;
QString gHome;

void useHome(const QString& home)
{
    gHome = home;
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
}

// Gives each test a HOME of its own inside the program's, runs the calls a test deferred when
// it ends and forgets the message boxes of the tests before it; the program's HOME holds what
// its set-up wrote.
class FreshTestState : public ::testing::EmptyTestEventListener
{
public:
    explicit FreshTestState(const QString& programHome) : mProgramHome(programHome) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        mTestHome = std::make_unique<QTemporaryDir>(mProgramHome + "/test-XXXXXX");
        useHome(mTestHome->path());
        gMessages.clear();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // calls the test deferred are its own: run now, they cannot report into the next one
        SimpleTask::sProcessAll();
        useHome(mProgramHome);
        mTestHome.reset();
    }

    const QString mProgramHome;
    std::unique_ptr<QTemporaryDir> mTestHome;
};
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
    useHome(mHome.path());
    // the repository's fonts only: what a test draws must not depend on the machine's
    qputenv("FONTCONFIG_FILE", KELO_TEST_FONTS_DIR "/fonts.conf");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session bus the bus library forks to start one, and a fork while other
    // threads hold the allocator's lock can hang the child (seen under the sanitizers).
    // No test needs the bus: one that cannot be reached fails at once.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelo-test-bus");

    gSetupDefaultSurfaceFormat();
    mApp = std::make_unique<QApplication>(argc, argv);
    QLocale::setDefault(QLocale::c());
    mFiles = std::make_unique<FilesHandler>();
    mSoundSettings = std::make_unique<kSoundSettings>();

    gSetMessageBoxHook(
        [](bool fatal, const QString& title, const QString& text, const QString& details) {
            gMessages.append({fatal, title, text, details});
        });
    kelotest::markTestsForRunner();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshTestState(mHome.path()));
}

kelotest::TestProcess::~TestProcess() = default;
