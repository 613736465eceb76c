/*
 * Tests PluginFolderLoader, which looks for plug-in libraries in a folder and hands their paths to
 * a callback, together with the CustomHandler registry that the callback fills. The folder tests
 * build a temporary folder from good, broken or wrongly permitted files, scan it, and compare the
 * registry and the shown messages with what was put there. The last test also watches the folder,
 * and there waitFor has to keep the event loop running while files change.
 */
#include "customhandler.h"
#include "pluginfolderloader.h"

#include "PathEffects/custompatheffect.h"
#include "support/kelotest.h"

#include "testplugin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Each test loads into a registry of its own: registries only grow.
template <int N> struct Tag
{
};
// Each N makes a distinct Tag type and so a distinct CustomHandler class with its own static
// records. A new test needs an unused number, or it would see another test's libraries.
template <int N> using Registry = CustomHandler<Tag<N>, CustomPathEffect>;

QStringList shownTexts()
{
    QStringList texts;
    for (const auto& m : kelotest::shownMessages())
        texts << m.whole();
    return texts;
}

// QFile::copy does not overwrite, so an existing file goes first. The result of remove is ignored,
// as there may be nothing to remove.
bool copyTo(const char* library, const QString& path)
{
    QFile::remove(path);
    return QFile::copy(library, path);
}

// The file is flushed and closed when the QFile goes out of scope, so the content is complete on
// return.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Handles Qt events between checks, so that watcher signals and timers get delivered on this
// thread. With a condition that is never true it is simply a wait of about ms milliseconds that
// still handles events.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

template <int N> std::function<void(const QString&)> loaderOf()
{
    return [](const QString& path) { Registry<N>::sLoadCustom(path); };
}

} // namespace

TEST(PluginFolderLoader, LibraryNames)
{
    // The cases ask for a name before a lower-case ".so", optionally followed by numeric version
    // parts: "libfoo.so.1.2.3" passes, while "foo.so.x" and "foo.so." fail on what follows and
    // ".so" has no name.
    const struct
    {
        const char* name;
        bool library;
    } cases[] = {{"libfoo.so", true},  {"libfoo.so.1", true}, {"libfoo.so.1.2.3", true},
                 {"libfoo.SO", false}, {"data.json", false},  {"foo.so.x", false},
                 {".so", false},       {"foo.sox", false},    {"foo.so.", false}};
    for (const auto& c : cases)
        EXPECT_EQ(PluginFolderLoader::sIsLibraryName(c.name), c.library) << c.name;
}

TEST(PluginFolderLoader, ScanLoadsCheckedLibrariesAndReportsEachRefusalOnce)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/PathEffects";
    // A directory with a library's name: it must be neither loaded nor reported.
    ASSERT_TRUE(QDir().mkpath(folder + "/x.so"));
    ASSERT_TRUE(copyTo(KELO_TEST_PLUGIN_WHOLE, folder + "/a.so"));
    ASSERT_TRUE(copyTo(KELO_TEST_PLUGIN_WHOLE, folder + "/b.so.1"));
    ASSERT_TRUE(copyTo(KELO_TEST_PLUGIN_PARTIAL, folder + "/c.so"));
    ASSERT_TRUE(copyTo(KELO_TEST_PLUGIN_WHOLE, folder + "/w.so"));
    // The same content as a.so, so only the added write permission can be the reason for its
    // refusal.
    QFile(folder + "/w.so")
        .setPermissions(QFile::permissions(folder + "/w.so") | QFile::WriteOther);
    writeText(folder + "/junk.so", "not a library");
    writeText(folder + "/data.json", "{}");

    kelotest::clearShownMessages();
    PluginFolderLoader loader(folder, "PathEffect", loaderOf<1>());
    loader.scan();
    loader.scan(); // nothing is loaded or reported twice

    const auto& records = Registry<1>::sCreators;
    // a.so and b.so.1 are copies of one library and still give two records, in the order of their
    // names.
    ASSERT_EQ(records.count(), 2);
    EXPECT_TRUE(records.at(0).path.endsWith("/a.so"));
    EXPECT_TRUE(records.at(1).path.endsWith("/b.so.1"));
    const QString shown = shownTexts().join("\n---\n");
    // One message each for c.so, which lacks a symbol, junk.so, which is no library, and w.so,
    // which others may write to.
    EXPECT_EQ(kelotest::shownMessages().count(), 3) << qPrintable(shown);
    EXPECT_TRUE(shown.contains("Error while loading PathEffect from '" + folder + "/c.so'"));
    EXPECT_TRUE(shown.contains("Could not resolve 'kSupports' symbol"));
    EXPECT_TRUE(shown.contains("Could not load the library"));
    EXPECT_TRUE(shown.contains("written by anyone"));
    EXPECT_FALSE(shown.contains("data.json"));

    const auto made = Registry<1>::sCreateForIdentifier(testPluginIdentifier());
    ASSERT_TRUE(made);
    kPath path;
    path.moveTo(0, 0);
    made->apply(0, 1, path);
    kPoint moved;
    ASSERT_TRUE(path.lastPoint(&moved));
    EXPECT_EQ(moved.toQPointF(), QPointF(1, 2));
    EXPECT_EQ(Registry<1>::sName(records.at(0)), "Move by (1, 2)");
    CustomIdentifier other = testPluginIdentifier();
    other.fIdentifier = "kelo.test.other";
    // An identifier that no registered library supports gives null instead of an exception.
    EXPECT_FALSE(Registry<1>::sCreateForIdentifier(other));
}

TEST(PluginFolderLoader, AWorldWritableFolderIsRefused)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/PathEffects";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder).setPermissions(QFile::permissions(folder) | QFile::WriteOther);
    ASSERT_TRUE(copyTo(KELO_TEST_PLUGIN_WHOLE, folder + "/a.so"));
    kelotest::clearShownMessages();
    PluginFolderLoader loader(folder, "PathEffect", loaderOf<2>());
    loader.scan();
    EXPECT_TRUE(Registry<2>::sCreators.isEmpty());
    // The folder is refused as a whole: one message, and a.so is not tried although the file
    // itself is fine.
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(shownTexts().first().contains("folder may be written by anyone"));
}

TEST(PluginFolderLoader, TheFirstSupportingLibraryDecidesAndWhatItThrowsNamesTheFile)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/PathEffects";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(copyTo(KELO_TEST_PLUGIN_THROWING, folder + "/a.so"));
    ASSERT_TRUE(copyTo(KELO_TEST_PLUGIN_WHOLE, folder + "/b.so"));
    PluginFolderLoader loader(folder, "PathEffect", loaderOf<3>());
    loader.scan();
    ASSERT_EQ(Registry<3>::sCreators.count(), 2);
    try {
        // Both libraries are registered and a.so comes first. When its creator throws, the error
        // reaches the caller; b.so, which could have made the effect, is not used as a fallback.
        Registry<3>::sCreateForIdentifier(testPluginIdentifier());
        FAIL() << "a throwing creator must fail the creation";
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        EXPECT_TRUE(text.contains(folder + "/a.so")) << e.what();
        EXPECT_TRUE(text.contains("kCreate")) << e.what();
    }
}

TEST(PluginFolderLoader, ALibraryArrivingInTwoHalvesLoadsOnceAfterTheSecond)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/PathEffects";
    ASSERT_TRUE(QDir().mkpath(folder));
    writeText(folder + "/fixed.so", "broken for now");
    kelotest::clearShownMessages();
    PluginFolderLoader loader(folder, "PathEffect", loaderOf<4>());
    loader.scan();
    loader.watch();
    // This one message is for fixed.so; the count must still be 1 at the end of the test.
    ASSERT_EQ(kelotest::shownMessages().count(), 1);

    QFile whole(KELO_TEST_PLUGIN_WHOLE);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    writeText(folder + "/late.so", bytes.left(bytes.size() / 2));
    // Waits for only half the settle time, so the second half arrives before the file may be taken
    // as finished. Loading the half-written file would fail and add a message.
    waitFor([] { return false; }, PluginFolderLoader::sSettleMs / 2);
    {
        // The inner scope closes the file, which writes out the second half before the wait below
        // begins.
        QFile late(folder + "/late.so");
        ASSERT_TRUE(late.open(QIODevice::Append));
        late.write(bytes.mid(bytes.size() / 2));
    }
    ASSERT_TRUE(waitFor([] { return Registry<4>::sCreators.count() == 1; }, 5000));
    EXPECT_TRUE(Registry<4>::sCreators.first().path.endsWith("/late.so"));

    // The failed library is tried again once it changes; the loaded one never again.
    writeText(folder + "/fixed.so", bytes);
    ASSERT_TRUE(waitFor([] { return Registry<4>::sCreators.count() == 2; }, 5000));
    // Replaced by a new file (a loaded library must not be rewritten in place: it is mapped).
    writeText(folder + "/late.new", bytes);
    // QFile::rename does not replace an existing file, so the old one is removed first. The name
    // late.new is no library name, so writing it does not cause a load.
    QFile::remove(folder + "/late.so");
    ASSERT_TRUE(QFile::rename(folder + "/late.new", folder + "/late.so"));
    // Twice the settle time gives an unwanted second load of late.so the chance to show up before
    // the counts are checked.
    waitFor([] { return false; }, 2 * PluginFolderLoader::sSettleMs);
    EXPECT_EQ(Registry<4>::sCreators.count(), 2);
    EXPECT_EQ(kelotest::shownMessages().count(), 1) << qPrintable(shownTexts().join("\n"));
}
