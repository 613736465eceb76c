#include "Private/ksettings.h"
#include "importers.h"
#include "support/kelotest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString sConversionMessage =
    "Could not use Krita to convert the kra file to ora.\n"
    "Please make sure you defined a proper path to Krita executable.";

// Krita replaced by a script of tests/data/krita, on a file whose name holds a blank and
// both quotes.
class Krita : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldKrita = kSettings::sInstance->krita;
        mOldTimeout = KritaExport::sTimeoutMs;
        mKra = mDir.filePath("my \"best\" film's.kra");
        QFile file(mKra);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        qputenv("KELO_TEST_KRITA_LOG", mDir.filePath("args").toUtf8());
        kelotest::clearShownMessages();
    }
    void TearDown() override
    {
        kSettings::sInstance->krita = mOldKrita;
        KritaExport::sTimeoutMs = mOldTimeout;
    }
    void useScript(const QString& name)
    {
        kSettings::sInstance->krita = KELO_TEST_DATA_DIR "/krita/" + name;
    }
    QStringList loggedArguments() const
    {
        QFile file(mDir.filePath("args"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // the temporary folders the conversions left in the settings folder
    static QStringList leftBehind()
    {
        return QDir(kSettings::sSettingsDir()).entryList({"k_kra_to_ora*"}, QDir::AllEntries);
    }
    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto& message : kelotest::shownMessages())
            texts << message.text;
        return texts;
    }

    QString mKra;

private:
    QTemporaryDir mDir;
    QString mOldKrita;
    int mOldTimeout = 0;
};

} // namespace

TEST_F(Krita, GetsThePathsUnchangedAndLeavesNothingBehind)
{
    useScript("writes.sh");
    {
        const KritaExport exported(mKra);
        ASSERT_FALSE(exported.oraPath().isEmpty());
        EXPECT_EQ(loggedArguments(),
                  QStringList({mKra, "--export", "--export-filename", exported.oraPath()}));
        QFile ora(exported.oraPath());
        ASSERT_TRUE(ora.open(QIODevice::ReadOnly));
        EXPECT_EQ(ora.readAll(), "converted");
    }
    EXPECT_EQ(leftBehind(), QStringList());
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(Krita, AFailedRunShowsWhyAndGivesNothing)
{
    const struct
    {
        const char* name;
        QString program;
        int timeoutMs;
    } cases[] = {
        {"exits with an error", KELO_TEST_DATA_DIR "/krita/fails.sh", 10000},
        {"does not start", "/no/such/krita", 10000},
        {"does not finish in time", KELO_TEST_DATA_DIR "/krita/sleeps.sh", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelotest::clearShownMessages();
        kSettings::sInstance->krita = c.program;
        KritaExport::sTimeoutMs = c.timeoutMs;
        QElapsedTimer clock;
        clock.start();
        {
            const KritaExport exported(mKra);
            EXPECT_TRUE(exported.oraPath().isEmpty());
        }
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(shownTexts().count(), 1);
        EXPECT_TRUE(shownTexts().value(0).contains(sConversionMessage));
        EXPECT_EQ(leftBehind(), QStringList());
    }
}

TEST_F(Krita, AnEmptySettingStartsNothing)
{
    kSettings::sInstance->krita = "";
    const auto failure = kelotest::failureChainOf([&] { KritaExport exported(mKra); });
    EXPECT_NE(failure.find("Invalid path to Krita executable."), std::string::npos) << failure;
    EXPECT_TRUE(loggedArguments().isEmpty());
    EXPECT_EQ(leftBehind(), QStringList());
}
