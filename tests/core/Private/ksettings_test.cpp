/*
 * Checks the settings object against a real file in the test home: how single lines parse, how bad
 * ones are reported, what a save writes and how caps are derived from the hardware. A test writes
 * text, loads it through a helper that turns an exception into a string, and then looks at the
 * fields. The static getters answer for the settings object built last, and the interface sizes
 * are static too, so both outlive a single step and have to be put back. Each test starts from an
 * empty directory and a new object.
 */
#include "Private/ksettings.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/mutations.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory is wiped before the test as well as after it, so a file left by an aborted
        // run cannot be loaded by mistake.
        mDir = kelotest::homeDir() + "/.kelo";
        QDir(mDir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mDir));
        mSettings = std::make_unique<kSettings>(8, intKB(8388608), GpuVendor::unrecognized);
    }

    void TearDown() override
    {
        // Evaluators go before the settings do: one test's lambda refers to a local that is
        // already gone by now, and another reads the static instance. The font size is set to 0
        // after that, when no evaluator can answer for it.
        kSizesUI::font.setEvaluator(nullptr);
        kSizesUI::widget.setEvaluator(nullptr);
        kSizesUI::font.set(0);
        mSettings.reset();
        QDir(mDir).removeRecursively();
    }

    QString path() const { return mDir + "/settings"; }

    void writeFile(const QString& text)
    {
        // The file closes when the helper returns, so the text is on disk before a load follows. A
        // failed assertion here leaves only the helper, not the test.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QString readFile() const
    {
        QFile file(path());
        // A missing file and an empty one both compare equal to an empty string here.
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    // Loads and returns the failure text, empty when the load succeeded.
    std::string loadFailure()
    {
        try {
            mSettings->loadFromFile();
        } catch (const std::exception& e) {
            return e.what();
        }
        return std::string();
    }

    QString mDir;
    std::unique_ptr<kSettings> mSettings;
};

// The order is the one a save writes. One test replaces entries by position (6, 8 and 29), so a
// line added in the middle shifts those numbers.
const QStringList gDefaultLines = {
    "cpuThreadsCap: 0",
    "ramMBCap: 0",
    "accPreference: 2",
    "pathGpuAcc: enabled",
    "hddCache: enabled",
    "hddCacheMBCap: 0",
    "interfaceScaling: 1",
    "rtlTextSupport: disabled",
    "pathNodeColor: rgba(170, 240, 255, 255)",
    "pathNodeSelectedColor: rgba(0, 200, 255, 255)",
    "pathNodeScaling: 1",
    "pathDissolvedNodeColor: rgba(255, 120, 120, 255)",
    "pathDissolvedNodeSelectedColor: rgba(255, 0, 0, 255)",
    "pathDissolvedNodeScaling: 1",
    "pathControlColor: rgba(255, 175, 175, 255)",
    "pathControlSelectedColor: rgba(255, 0, 0, 255)",
    "pathControlScaling: 1",
    "timelineAlternateRow: enabled",
    "timelineAlternateRowColor: rgba(0, 0, 0, 25)",
    "timelineHighlightRow: disabled",
    "timelineHighlightRowColor: rgba(255, 0, 0, 15)",
    "objectKeyframeColor: rgba(0, 125, 255, 255)",
    "propertyGroupKeyframeColor: rgba(0, 255, 0, 255)",
    "propertyKeyframeColor: rgba(255, 0, 0, 255)",
    "selectedKeyframeColor: rgba(255, 255, 0, 255)",
    "visibilityRangeColor: rgba(0, 0, 255, 120)",
    "selectedVisibilityRangeColor: rgba(255, 0, 255, 120)",
    "animationRangeColor: rgba(255, 255, 255, 180)",
    "gimp: gimp",
    "mypaint: mypaint",
    "krita: krita",
};

QString joinedLines(const QStringList& lines)
{
    // The last line ends in a newline as well, as in the saved file: two lines a and b give
    // "a\nb\n".
    return lines.join('\n') + '\n';
}

TEST_F(SettingsTest, WithoutFileEverySettingHasItsDefaultAndSizesStay)
{
    int evaluations = 0;
    kSizesUI::font.setEvaluator([&evaluations]() { return ++evaluations; });
    // installing an evaluator applies it once
    ASSERT_EQ(evaluations, 1);
    // Two fields are changed first, because the load has to put defaults back even when there is
    // no file, and untouched fields would not show that. The evaluation count stays at 1: without
    // a file the sizes are not computed again.
    mSettings->cpuThreadsCap = 3;
    mSettings->pathNodeColor = Qt::black;

    EXPECT_EQ(loadFailure(), "");
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(mSettings->cpuThreadsCap, 0);
    EXPECT_EQ(mSettings->pathNodeColor, QColor(170, 240, 255, 255));
    EXPECT_EQ(mSettings->settingsDir, kelotest::homeDir() + "/.kelo");
    EXPECT_EQ(kSettings::sSettingsDir(), mSettings->settingsDir);
    EXPECT_EQ(kSettings::instance(), mSettings.get());

    mSettings->saveToFile();
    EXPECT_EQ(readFile(), joinedLines(gDefaultLines));
}

TEST_F(SettingsTest, IconsDirFollowsTheWidgetSize)
{
    // The widget size is static and TearDown does not restore its value, so the test has to do it.
    const int old = kSizesUI::widget.get();
    kSizesUI::widget.set(22);
    EXPECT_EQ(kSettings::sIconsDir(), mSettings->settingsDir + "/icons/22");
    kSizesUI::widget.set(old);
    EXPECT_EQ(kSettings::sIconsDir(), mSettings->settingsDir + "/icons/" + QString::number(old));
}

struct LineCase
{
    const char* line;
    // Tells whether the load ends without an exception, not whether the line had an effect: a line
    // without a colon is valid and ignored. The check runs in both cases.
    bool valid;
    std::function<bool(const kSettings&)> check;
};

TEST_F(SettingsTest, ReadsEachLineIntoItsSetting)
{
    // Text that does not parse is an error and leaves the default, while a number out of range is
    // moved to the nearest bound and counts as valid: accPreference 9 becomes 4, -3 becomes 0, and
    // a red of 300 becomes 255. A ramMBCap of -5 is kept as it is.
    const std::vector<LineCase> cases = {
        {"cpuThreadsCap: 6", true, [](const kSettings& s) { return s.cpuThreadsCap == 6; }},
        {"cpuThreadsCap: abc", false, [](const kSettings& s) { return s.cpuThreadsCap == 0; }},
        {"cpuThreadsCap: 0x10", false, [](const kSettings& s) { return s.cpuThreadsCap == 0; }},
        {"ramMBCap: -5", true, [](const kSettings& s) { return s.ramMBCap == -5; }},
        {"ramMBCap:", false, [](const kSettings& s) { return s.ramMBCap == 0; }},
        {"accPreference: 9", true, [](const kSettings& s) { return s.accPreference == 4; }},
        {"accPreference: -3", true, [](const kSettings& s) { return s.accPreference == 0; }},
        {"accPreference: 3", true, [](const kSettings& s) { return s.accPreference == 3; }},
        {"pathGpuAcc: disabled", true, [](const kSettings& s) { return !s.pathGpuAcc; }},
        {"pathGpuAcc: Enabled", false, [](const kSettings& s) { return s.pathGpuAcc; }},
        {"rtlTextSupport: enabled", true, [](const kSettings& s) { return s.rtlTextSupport; }},
        {"interfaceScaling: 1.25", true,
         [](const kSettings& s) { return s.interfaceScaling == 1.25; }},
        {"interfaceScaling: 1e-1", true,
         [](const kSettings& s) { return s.interfaceScaling == 0.1; }},
        {"interfaceScaling: 1,5", false,
         [](const kSettings& s) { return s.interfaceScaling == 1; }},
        // Size factors: non-finite values are refused, the rest kept within 0.1 to 10.
        {"interfaceScaling: nan", false,
         [](const kSettings& s) { return s.interfaceScaling == 1; }},
        {"interfaceScaling: inf", false,
         [](const kSettings& s) { return s.interfaceScaling == 1; }},
        {"pathNodeScaling: -inf", false, [](const kSettings& s) { return s.pathNodeScaling == 1; }},
        {"pathControlScaling: 1e308", true,
         [](const kSettings& s) { return s.pathControlScaling == 10; }},
        {"pathDissolvedNodeScaling: -2", true,
         [](const kSettings& s) { return s.pathDissolvedNodeScaling == 0.1; }},
        {"pathNodeScaling: 0", true, [](const kSettings& s) { return s.pathNodeScaling == 0.1; }},
        {"krita: /opt/krita/bin/krita", true,
         [](const kSettings& s) { return s.krita == "/opt/krita/bin/krita"; }},
        // A colon in the value splits the line in three: skipped without a word.
        {"krita: C:/krita/krita.exe", true, [](const kSettings& s) { return s.krita == "krita"; }},
        {"gimp:", true, [](const kSettings& s) { return s.gimp.isEmpty(); }},
        {"  timelineHighlightRow   :  enabled  ", true,
         [](const kSettings& s) { return s.timelineHighlightRow; }},
        {"pathNodeColor: RGBA(  1,2 ,  3,4 )", true,
         [](const kSettings& s) { return s.pathNodeColor == QColor(1, 2, 3, 4); }},
        {"pathNodeColor: rgba(1, 2, 3)", false,
         [](const kSettings& s) { return s.pathNodeColor == QColor(170, 240, 255); }},
        {"pathNodeColor: rgba(1, 2, 3, 4) x", false,
         [](const kSettings& s) { return s.pathNodeColor == QColor(170, 240, 255); }},
        {"pathNodeColor: rgba(300, 2, 3, 99999999999)", true,
         [](const kSettings& s) { return s.pathNodeColor == QColor(255, 2, 3, 255); }},
        {"noSuchSetting: 1", false, [](const kSettings&) { return true; }},
        {"", true, [](const kSettings&) { return true; }},
        {"no colon here", true, [](const kSettings&) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // One object serves all cases, so each load must first return every setting to its
        // default. After "cpuThreadsCap: 6" the next case, "cpuThreadsCap: abc", expects 0 and not
        // 6.
        writeFile(QString(c.line) + "\n");
        const std::string failure = loadFailure();
        EXPECT_EQ(failure.empty(), c.valid) << failure;
        EXPECT_TRUE(c.check(*mSettings));
    }
}

TEST_F(SettingsTest, BadLinesAreReportedTogetherAfterTheWholeFile)
{
    // Bad lines stand between good ones and one key appears twice, which shows that reading goes
    // on after an error.
    writeFile("cpuThreadsCap: 3\n"
              "pathGpuAcc: yes\n"
              "colour: red\n"
              "krita: /usr/bin/krita\n"
              "cpuThreadsCap: 5\n");
    const std::string failure = loadFailure();
    const std::string expected =
        "Invalid setting(s) \npathGpuAcc: yes\ncolour: red\n in \"" + path().toStdString() + "\"";
    // Without this check a shorter message would make the subtraction below wrap around, and
    // substr would throw instead of reporting a mismatch. Only the end of the message is compared,
    // as the text before it also names the function.
    ASSERT_GE(failure.size(), expected.size());
    EXPECT_EQ(failure.substr(failure.size() - expected.size()), expected);
    EXPECT_NE(failure.find("loadFromFile()"), std::string::npos);
    // Valid lines on both sides still apply; the later of two lines wins.
    EXPECT_EQ(mSettings->cpuThreadsCap, 5);
    EXPECT_EQ(mSettings->krita, "/usr/bin/krita");
    EXPECT_TRUE(mSettings->pathGpuAcc);
}

TEST_F(SettingsTest, LoadingUpdatesInterfaceSizesFromTheFile)
{
    kSizesUI::font.setEvaluator(
        []() { return qRound(10 * kSettings::sInstance->interfaceScaling); });
    // The load has to run the evaluator again after reading the factor: 10 times 2 gives 20.
    writeFile("interfaceScaling: 2\n");
    EXPECT_EQ(loadFailure(), "");
    EXPECT_EQ(kSizesUI::font.get(), 20);
    kSizesUI::font.set(0);
}

TEST_F(SettingsTest, SaveWritesEverySettingInTableOrderAndDropsUnknownLines)
{
    // The first line is unknown, so the load fails, yet the other two values are applied. The save
    // below depends on that.
    writeFile("someOldSetting: 1\ninterfaceScaling: 1.25\nmypaint: /bin/mypaint\n");
    EXPECT_NE(loadFailure(), "");
    mSettings->pathNodeColor = QColor(1, 2, 3, 4);
    mSettings->saveToFile();

    // The expected text is the default list with three entries replaced: two values from the file
    // and the colour set in memory. The unknown line has no place in it.
    QStringList expected = gDefaultLines;
    expected[6] = "interfaceScaling: 1.25";
    expected[8] = "pathNodeColor: rgba(1, 2, 3, 4)";
    expected[29] = "mypaint: /bin/mypaint";
    EXPECT_EQ(readFile(), joinedLines(expected));

    // What was saved reads back without complaint.
    kSettings other(2, intKB(1024), GpuVendor::intel);
    // This object is built with other hardware but reads the same file, so the values compared
    // below can come only from what was saved.
    other.loadFromFile();
    EXPECT_EQ(other.interfaceScaling, 1.25);
    EXPECT_EQ(other.pathNodeColor, QColor(1, 2, 3, 4));
    EXPECT_EQ(other.mypaint, "/bin/mypaint");
}

TEST_F(SettingsTest, FailedSaveKeepsThePreviousFile)
{
    // These 17 bytes fit under the limit of 64 set below, while the full list of settings does
    // not.
    const QString old = "cpuThreadsCap: 7\n";
    writeFile(old);

    // Files may not grow past a few bytes: the write fails as on a full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with
    // an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard one again.
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    std::string failure;
    // The exception is caught here so that the limit and the signal handler are restored before
    // any expectation runs. The limit holds for the whole process, including a report the test
    // program may write to a file.
    try {
        mSettings->saveToFile();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(failure.find("Could not write \"" + path().toStdString() + "\""), std::string::npos)
        << failure;
    EXPECT_EQ(readFile(), old);
    // The listing shows that no partly written file stays beside the old one.
    EXPECT_EQ(QDir(mDir).entryList(QDir::Files), QStringList{"settings"});
}

TEST_F(SettingsTest, UnopenableFilesFailWithTheirPath)
{
    QDir(mDir).removeRecursively();
    try {
        mSettings->saveToFile();
        FAIL() << "saving without the settings directory succeeded";
    } catch (const std::exception& e) {
        const std::string expected = "Could not open \"" + path().toStdString() + "\" for writing";
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }

    // A directory now stands where the file should be, so the path exists but cannot be opened. A
    // missing file would not do, since loading without one succeeds.
    ASSERT_TRUE(QDir().mkpath(path()));
    const std::string failure = loadFailure();
    const std::string expected = "Could not open \"" + path().toStdString() + "\" for reading";
    EXPECT_NE(failure.find(expected), std::string::npos) << failure;
}

TEST_F(SettingsTest, CapsFallBackToDetectedHardware)
{
    struct Case
    {
        int ramKB;
        int ramMBCap;
        int expectedMB;
    };
    // Without a positive cap the result is 80 percent of the memory, rounded down: 8388608 KB are
    // 8192 MB and give 6553, and 1001 MB give 800. A cap of 4096 is taken as it is. With 1 MB and
    // a cap of -1 the result is 0.
    const Case cases[] = {
        {8388608, 0, 6553}, {16000 * 1024, 0, 12800}, {1001 * 1024, 0, 800}, {8388608, 4096, 4096},
        {1024, -1, 0},
    };
    for (const auto& c : cases) {
        kSettings settings(4, intKB(c.ramKB), GpuVendor::amd);
        settings.ramMBCap = c.ramMBCap;
        EXPECT_EQ(kSettings::sRamMBCap().value, c.expectedMB) << c.ramKB << " " << c.ramMBCap;
    }

    // A thread cap of 0 or -2 falls back to the 12 threads given here, and 3 is used as it is.
    kSettings settings(12, intKB(0), GpuVendor::amd);
    EXPECT_EQ(kSettings::sCpuThreadsCapped(), 12);
    settings.cpuThreadsCap = 3;
    EXPECT_EQ(kSettings::sCpuThreadsCapped(), 3);
    settings.cpuThreadsCap = -2;
    EXPECT_EQ(kSettings::sCpuThreadsCapped(), 12);
}

} // namespace

// Seeded damage to a valid settings file: each load applies what parses or
// fails with the bad lines, and the size factors stay finite and in range.
TEST_F(SettingsTest, DamagedFilesLoadOrFailCleanly)
{
    // The tokens aim at the number parser, at the colon and newline that split the text, and at an
    // unclosed colour.
    const QList<QByteArray> tokens = {"nan", "inf", "-inf", "1e308", ":", "\n", "rgba(", "-0"};
    const int errors = kelotest::readMutations(
        joinedLines(gDefaultLines).toUtf8(), 1000, 1217,
        [&](const QByteArray& text) {
            writeFile(QString::fromUtf8(text));
            // The guard is set up before the load and runs when the callback is left, also by an
            // exception, so a load that fails halfway has its factors checked too.
            const auto check = qScopeGuard([&]() {
                for (const double factor :
                     {mSettings->interfaceScaling, mSettings->pathNodeScaling,
                      mSettings->pathDissolvedNodeScaling, mSettings->pathControlScaling}) {
                    EXPECT_TRUE(factor >= 0.1 && factor <= 10) << factor;
                }
                EXPECT_TRUE(mSettings->accPreference >= 0 && mSettings->accPreference <= 4);
            });
            mSettings->loadFromFile();
        },
        tokens);
    // If no damaged text were refused, the run would say nothing about the failing path.
    EXPECT_GT(errors, 0);
}
