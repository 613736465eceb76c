/*
 * Copies real plug-in libraries into settings folders, scans them, and checks the box and
 * path-effect registries and the messages shown. PluginFolders gives a test a private settings
 * folder; the first test uses the process's own, because that is the one watched for later copies.
 * The registries are global and not emptied here, so counts are compared with a value taken before
 * the scan. The round trip needs the box library registered first, which loadBoxLibraryOnce() sees
 * to.
 */
#include "Boxes/boxfactory.h"
#include "Boxes/containerbox.h"
#include "Boxes/kcustombox.h"
#include "PathEffects/custompatheffect.h"
#include "Private/ksettings.h"
#include "effectsloader.h"
#include "processobjects.h"

#include "core/Boxes/binaryroundtrip.h"
#include "core/Boxes/xklroundtrip.h"
#include "support/apptestmain.h"
#include "support/kelotest.h"
#include "support/streams.h"

#include "testboxplugin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The registries only grow, and the test main's loader watches the settings folder for
// good: each test counts what it adds.
namespace {

// QFile::copy() refuses to overwrite, so an existing file has to go first. The result of the
// removal is ignored: usually there is nothing to remove, and if an old file stays, the copy
// fails.
bool copyTo(const char* library, const QString& path)
{
    QFile::remove(path);
    return QFile::copy(library, path);
}

QString shownTexts()
{
    QStringList texts;
    for (const auto& m : kelotest::shownMessages())
        texts << m.whole();
    return texts.join("\n---\n");
}

// A settings folder of the test's own, scanned by loaders of the core's making.
class PluginFolders
{
public:
    // Creates the folder if needed, so the returned path is ready to copy into.
    QString folder(const QString& kind) const
    {
        QDir().mkpath(mDir.filePath(kind));
        return mDir.filePath(kind);
    }
    void scan()
    {
        // Path effects are scanned before boxes, and the test of swapped libraries reads its two
        // messages in that order.
        gPathEffectsLoader(mDir.path())->scan();
        gCustomBoxesLoader(mDir.path())->scan();
    }

private:
    QTemporaryDir mDir;
};

// Loads the box library into the registry once for the tests that use its boxes.
void loadBoxLibraryOnce()
{
    // Static, so the temporary folder and the library file in it last until the program ends,
    // beyond the tests that use its boxes.
    static PluginFolders folders;
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the copy, so a failure is not tried again. The ASSERT leaves just this function;
    // the caller notices when it gets no box.
    loaded = true;
    ASSERT_TRUE(copyTo(KELO_TEST_BOX_PLUGIN_WHOLE, folders.folder("Boxes") + "/marker.so"));
    folders.scan();
}

} // namespace

TEST(CustomBoxes, LoadFromTheSettingsFolderAtStartAndWhenCopiedInLater)
{
    const QString boxes = kSettings::sSettingsDir() + "/Boxes";
    ASSERT_TRUE(QDir().mkpath(boxes));
    ASSERT_TRUE(copyTo(KELO_TEST_BOX_PLUGIN_WHOLE, boxes + "/first.so"));
    const int before = CustomBoxCreators::sCreators.count();
    kelotest::clearShownMessages();
    kelotest::processObjects().effectsLoader().iniCustomBoxes();
    ASSERT_EQ(CustomBoxCreators::sCreators.count(), before + 1);
    EXPECT_TRUE(CustomBoxCreators::sCreators.last().path.endsWith("/first.so"));

    ASSERT_TRUE(copyTo(KELO_TEST_BOX_PLUGIN_WHOLE, boxes + "/second.so"));
    // The loader notices the new file in its own time, so the count is polled, for up to five
    // settling periods. The same library under a second path must get an entry of its own.
    ASSERT_TRUE(
        kelotest::waitUntil([before] { return CustomBoxCreators::sCreators.count() == before + 2; },
                            5 * PluginFolderLoader::sSettleMs));
    EXPECT_TRUE(CustomBoxCreators::sCreators.last().path.endsWith("/second.so"));
    EXPECT_EQ(CustomBoxCreators::sName(CustomBoxCreators::sCreators.last()), "Marker");
    EXPECT_TRUE(kelotest::shownMessages().isEmpty()) << qPrintable(shownTexts());
}

TEST(CustomBoxes, APluginBoxRoundTripsInBothFormatsUnderItsIdentifier)
{
    loadBoxLibraryOnce();
    const qsptr<BoundingBox> box = createCustomBox(testBoxIdentifier());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getBoxType(), kBoxType::custom);
    // Pins the layout of a custom box's identifier: first the type code, as the raw bytes of a
    // qint32 in host order, then the identifier the plug-in gave.
    const qint32 code = qint32(kBoxType::custom);
    const QByteArray expected =
        QByteArray(reinterpret_cast<const char*>(&code), sizeof(code)) +
        kelotest::written([](kWriteStream& dst) { testBoxIdentifier().write(dst); });
    EXPECT_EQ(kelotest::written([&](kWriteStream& dst) { box->writeIdentifier(dst); }), expected);

    const auto root = SelfRef::sCreate<ContainerBox>("root", kBoxType::layer);
    box->prp_setName("marked");
    root->insertContained(0, box);
    QTemporaryDir dir;
    const auto fromXml = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
    xklroundtrip::save(*root, dir.filePath("marked.xkl"));
    xklroundtrip::load(dir.filePath("marked.xkl"), *fromXml);
    // Holds both formats to the same result. The cast fails if a reader made some other kind of
    // box in place of the plug-in's.
    for (const auto& read : {binaryRoundTrip(*root), fromXml}) {
        ASSERT_EQ(read->getContained().count(), 1);
        const auto custom = dynamic_cast<kCustomBox*>(read->getContained().first().get());
        ASSERT_TRUE(custom);
        EXPECT_EQ(custom->getIdentifier(), testBoxIdentifier());
        EXPECT_EQ(custom->prp_getName(), "marked");
    }
}

// Both kinds export the same five names: called through the wrong types, a box library's
// creator would hand a box to the path-effect menus.
TEST(CustomBoxes, ALibraryOfAnotherKindIsRefusedWithoutJoiningAnyRegistry)
{
    PluginFolders folders;
    // Each library goes into the other kind's folder, so both loads must be refused.
    ASSERT_TRUE(copyTo(KELO_TEST_BOX_PLUGIN_WHOLE, folders.folder("PathEffects") + "/box.so"));
    ASSERT_TRUE(copyTo(KELO_TEST_PATH_EFFECT_PLUGIN, folders.folder("Boxes") + "/effect.so"));
    const int boxes = CustomBoxCreators::sCreators.count();
    const int effects = PathEffectPlugins::sCreators.count();
    kelotest::clearShownMessages();
    folders.scan();
    EXPECT_EQ(CustomBoxCreators::sCreators.count(), boxes);
    EXPECT_EQ(PathEffectPlugins::sCreators.count(), effects);
    const QString shown = shownTexts();
    ASSERT_EQ(kelotest::shownMessages().count(), 2) << qPrintable(shown);
    const QString refusedEffect = kelotest::shownMessages().at(0).whole();
    EXPECT_TRUE(refusedEffect.contains("Error while loading PathEffect from '" +
                                       folders.folder("PathEffects") + "/box.so'"));
    EXPECT_TRUE(refusedEffect.contains("Not a PathEffect plug-in"));
    const QString refusedBox = kelotest::shownMessages().at(1).whole();
    EXPECT_TRUE(refusedBox.contains("Error while loading Box from '" + folders.folder("Boxes") +
                                    "/effect.so'"));
    EXPECT_TRUE(refusedBox.contains("Not a Box plug-in"));
}

TEST(CustomBoxes, ALibraryWithoutAnEntryPointNamesIt)
{
    PluginFolders folders;
    // This build lacks kSupports but still gives "Box" as its kind, so the refusal has to come
    // from the missing symbol.
    ASSERT_TRUE(copyTo(KELO_TEST_BOX_PLUGIN_PARTIAL, folders.folder("Boxes") + "/partial.so"));
    const int boxes = CustomBoxCreators::sCreators.count();
    kelotest::clearShownMessages();
    folders.scan();
    EXPECT_EQ(CustomBoxCreators::sCreators.count(), boxes);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    const QString shown = kelotest::shownMessages().first().whole();
    EXPECT_TRUE(
        shown.contains("Error while loading Box from '" + folders.folder("Boxes") + "/partial.so'"))
        << qPrintable(shown);
    EXPECT_TRUE(shown.contains("Could not resolve 'kSupports' symbol")) << qPrintable(shown);
}
