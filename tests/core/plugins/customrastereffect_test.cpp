/*
 * Tests raster effects that come from plug-in libraries: their place in the menus, their saved
 * form and their rendering. loadTestLibrariesOnce fills the process-wide registry in a fixed
 * order, and invertFrom picks a library by its index there. The rendering tests use the
 * RasterPluginRender fixture, whose render method queues a filled image with the effect and waits
 * for the scheduler to finish. They then check the task's state, the pixels and the messages
 * shown.
 */
#include "RasterEffects/customrastereffect.h"
#include "RasterEffects/rastereffectcollection.h"
#include "RasterEffects/rastereffectmenucreator.h"

#include "../Animators/recordhelpers.h"
#include "../Boxes/filltestrenderdata.h"
#include "Private/Tasks/taskscheduler.h"
#include "support/kelotest.h"

#include "testrasterplugin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

// The process-wide raster effect registry only grows: every test here sees the whole test
// library loaded once through the settings folder's loader, and the throwing one after it.
namespace {

// Empty until loadTestLibrariesOnce has set it. It names the copy that was loaded, not the library
// the copy was made from.
QString gWholePath;

void loadTestLibrariesOnce()
{
    static QTemporaryDir settings;
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    ASSERT_TRUE(QDir().mkpath(settings.path() + "/RasterEffects"));
    gWholePath = settings.path() + "/RasterEffects/invert.so";
    ASSERT_TRUE(QFile::copy(KELO_TEST_RASTER_PLUGIN_WHOLE, gWholePath));
    gRasterEffectsLoader(settings.path())->scan();
    // Must come after the scan: the tests rely on the inverting library being at index 0 and the
    // throwing one at index 1.
    iniCustomRasterEffect(KELO_TEST_RASTER_PLUGIN_THROWING);
    ASSERT_EQ(RasterEffectPlugins::sCreators.count(), 2);
}

// The record's path is put on the effect by hand; the test with the throwing library looks for
// that path in the message.
qsptr<RasterEffect> invertFrom(int library)
{
    const auto effect =
        RasterEffectPlugins::sCreateNewestVersion(RasterEffectPlugins::sCreators.at(library));
    effect->setPluginPath(RasterEffectPlugins::sCreators.at(library).path);
    return effect;
}

// The path must be that of the loaded copy, as another copy of the library would have a counter of
// its own. Gives -1 if the symbol can't be resolved.
int piecesRunBy(const QString& path)
{
    const auto count = reinterpret_cast<int (*)()>(QLibrary::resolve(path, "keloTestPieces"));
    return count ? count() : -1;
}

class RasterPluginRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadTestLibrariesOnce();
        // Cleared after loading, so that the tests count only messages from their own render.
        kelotest::clearShownMessages();
    }

    // the effect over a 64 x 48 fill of the colour, on the CPU threads
    std::shared_ptr<FillTestRenderData> render(const qsptr<RasterEffect>& effect,
                                               const QColor& color)
    {
        RasterEffectCollection list;
        list.addChild(effect);
        const auto data = StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 64, 48), color);
        list.addEffects(0, data.get(), 1);
        data->queTask();
        // EXPECT rather than ASSERT, because this method returns a value; after a timeout the data
        // is still returned and the caller's state check follows.
        EXPECT_TRUE(kelotest::waitUntil([this]() { return mScheduler.allQuedTasksFinished(); }));
        return data;
    }

    // A fixture object is built for each test, so every rendering test has its own scheduler.
    TaskScheduler mScheduler{4};
};

} // namespace

TEST(CustomRasterEffect, LoadedFromTheSettingsFolderItFollowsNoiseFadeInTheMenus)
{
    loadTestLibrariesOnce();
    QStringList entries;
    RasterEffectMenuCreator::forEveryEffect(
        [&](const QString& name, const QString& path, const auto&) {
            // An effect without a menu path is listed by its bare name, as "Invert" is; one with a
            // path becomes "Transitions/Noise Fade".
            entries << (path.isEmpty() ? name : path + "/" + name);
        });
    // the built-in kinds, then the two test libraries
    const int builtIn = RasterEffectMenuCreator::sBuiltIn().count();
    ASSERT_EQ(entries.count(), builtIn + 2);
    EXPECT_EQ(entries.at(builtIn - 1), "Transitions/Noise Fade");
    EXPECT_EQ(entries.at(builtIn), "Invert");
}

TEST(CustomRasterEffect, WritesItsIdentifierAfterTheCodeAndRoundTripsInBothFormats)
{
    loadTestLibrariesOnce();
    const auto effect = invertFrom(0);
    const QByteArray expected =
        QByteArray::fromHex("0200") +
        kelotest::written([](kWriteStream& dst) { testRasterPluginIdentifier().write(dst); });
    EXPECT_EQ(
        kelotest::written([&](kWriteStream& dst) { writeRasterEffectType(effect.get(), dst); }),
        expected);

    RasterEffectCollection list;
    list.addChild(createRasterEffectForNonCustomType(RasterEffectType::BLUR));
    list.addChild(effect);
    const QByteArray bytes =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { list.prp_writeProperty(dst); });
    RasterEffectCollection binary;
    kReadStream::sReadTabled(bytes, [&](kReadStream& src) { binary.prp_readProperty(src); });
    records::XmlContext xml;
    RasterEffectCollection element;
    element.prp_readPropertyXKL(list.prp_writePropertyXKL(xml.exporter()), xml.importer());
    for (const RasterEffectCollection* read : {&binary, &element}) {
        ASSERT_EQ(read->ca_getNumberOfChildren(), 2);
        const auto custom = dynamic_cast<CustomRasterEffect*>(read->childAt(1).get());
        ASSERT_TRUE(custom);
        EXPECT_EQ(custom->getIdentifier(), testRasterPluginIdentifier());
        // the library loaded first supports it
        EXPECT_EQ(custom->getPluginPath(), gWholePath);
    }
}

TEST_F(RasterPluginRender, RendersInPiecesWithItsResultsClampedToTheirAlpha)
{
    // The library's counter keeps running for the whole process, so only the difference across
    // this render counts.
    const int before = piecesRunBy(gWholePath);
    const auto opaque = render(invertFrom(0), QColor(255, 128, 0));
    ASSERT_EQ(opaque->getState(), kTaskBase::FINISHED);
    EXPECT_GE(piecesRunBy(gWholePath) - before, 2);
    // Inverting (255, 128, 0) gives 255 - 255 = 0, 255 - 128 = 127 and 255 - 0 = 255. The points
    // are the first and last pixels and one near the middle, so a piece left undone at either end
    // would show.
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(31, 23)})
        EXPECT_EQ(opaque->fRenderedImage.pixel(p), qRgb(0, 127, 255));
    // at partial alpha the plug-in's colours lie above their alpha: clamped on hand-back
    const auto partial = render(invertFrom(0), QColor(50, 50, 50, 100));
    ASSERT_EQ(partial->getState(), kTaskBase::FINISHED);
    // With premultiplied alpha, 50 at alpha 100 is stored as about 20. Inverted that is 235, which
    // is more than the alpha, so each channel is cut to 100.
    const QRgb p = reinterpret_cast<const QRgb*>(partial->fRenderedImage.constScanLine(5))[5];
    EXPECT_EQ(p, qRgba(100, 100, 100, 100));
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(RasterPluginRender, ThrowingPassCancelsTheRenderReportedOnceNamingTheLibrary)
{
    const auto data = render(invertFrom(1), QColor(255, 128, 0));
    EXPECT_EQ(data->getState(), kTaskBase::CANCELED);
    // The render is cancelled with a single message, which has to name both the library and the
    // call that failed.
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    const QString text = kelotest::shownMessages().first().text;
    EXPECT_TRUE(text.contains(KELO_TEST_RASTER_PLUGIN_THROWING)) << text.toStdString();
    EXPECT_TRUE(text.contains("processCpu")) << text.toStdString();
}
