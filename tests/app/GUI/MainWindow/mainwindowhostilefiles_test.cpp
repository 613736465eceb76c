#include "app/GUI/mainwindowfixture.h"

#include "Boxes/paintbox.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "canvas.h"
#include "document.h"
#include "support/brushes.h"
#include "support/kelotest.h"
#include "support/regressioninputs.h"
#include "support/resourcewatch.h"

#include <QFile>
#include <QTest>

// Small hostile projects (tests/data/regression-inputs) opened as File > Open opens them: each
// opens and its first frame draws, with what is damaged left out and told, or is refused with
// the reason, in a few seconds and a bounded amount of memory. On the faulty readers they took
// minutes and gigabytes; the watch ends such a run early.
namespace {

// What a test may take; the watch ends the process well past these.
constexpr double kSeconds = 5;
constexpr long kMegabytes = 300;
constexpr double kWatchSeconds = 60;
constexpr long kWatchMegabytes = 1500;

class HostileProjects : public kelotest::MainWindowTest
{
protected:
    // Opens the input, waits for its first frame, and says what the user was told.
    QString openAndDraw(const char* name)
    {
        kelotest::clearShownMessages();
        const kelotest::ResourceWatch watch(kWatchSeconds, kWatchMegabytes, name);
        window().openFile(kelotest::regressionInput(name));
        if (Canvas* const scene = document().getActiveScene()) {
            EXPECT_TRUE(QTest::qWaitFor(
                [scene] { return scene->getSceneFramesHandler().getContainerAtFrame(0); },
                int(kWatchSeconds * 1000)))
                << "the first frame of " << name << " was not drawn";
        }
        seconds = watch.seconds();
        megabytes = watch.peakMegabytes();
        std::printf("%s: %.2f s, %ld MB more\n", name, seconds, megabytes);
        EXPECT_LT(seconds, kSeconds) << name;
        EXPECT_LT(megabytes, kMegabytes) << name;
        QString told;
        for (const auto& message : kelotest::shownMessages())
            told += message.whole() + "\n";
        return told;
    }

    QStringList boxNames() const
    {
        QStringList names;
        for (const auto& scene : document().getScenes()) {
            for (const auto box : scene->getContainedBoxes())
                names << box->prp_getName();
        }
        return names;
    }

    double seconds = 0;
    long megabytes = 0;
};

// A paint box whose tile grid holds more tiles than a surface holds, or lies so far that its
// pixels leave int, is left out with the reason, the rest of a binary project kept.
TEST_F(HostileProjects, PaintGridsOfMoreTilesThanASurfaceHoldsAreLeftOut)
{
    const struct
    {
        const char* file;
        QStringList kept;
        const char* told;
    } cases[] = {
        {"kl-tile-grid-zero-row-2e9.kl",
         {"keyed"},
         "Invalid tile grid of 1 x 1 tiles at tile (0, -2000000000): a painted surface is at "
         "most 512 tiles (32768 pixels) a side, within 16777216 tiles of its origin"},
        {"kl-fuzz-oom-tile-grid-min.kl",
         {},
         "Invalid tile grid of 0 x 0 tiles at tile (-1079574528, 0)"},
        {"kl-fuzz-timeout-tile-grid-min.kl",
         {},
         "Invalid tile grid of 0 x 538312704 tiles at tile (0, 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString told = openAndDraw(c.file);
        EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        EXPECT_EQ(boxNames(), c.kept);
        ASSERT_TRUE(window().closeProject());
    }
}

// Paint far from its origin, as earlier builds' move tool left it or a frame pivot puts it, and
// a frame picture wider than other pictures a project holds, as kelo writes it for a picture and
// a stroke beside it: each opens with its paint where it was, in seconds.
TEST_F(HostileProjects, PaintFarFromItsOriginOrWideOpensWithItsPaint)
{
    const struct
    {
        const char* file;
        // the pixels of the tile grid of a paint object it holds
        QRect tiles;
    } cases[] = {
        {"kl-paint-moved-20000-unbounded.kl", QRect(19968, 0, 128, 64)},
        {"xkl-paint-moved-20000-unbounded.xkl", QRect(19968, 0, 128, 64)},
        {"xkl-paint-surface-22400px.xkl", QRect(-6016, 0, 22400, 64)},
        {"xkl-paint-pivot-64e6.xkl", QRect(0, -64000000, 64, 64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString told = openAndDraw(c.file);
        EXPECT_EQ(told, "");
        // the pixels of each paint object's tile grid, each holding paint
        QList<QRect> grids;
        for (const auto& scene : document().getScenes()) {
            for (const auto box : scene->getContainedBoxes()) {
                if (const auto paint = box->toPaintBox()) {
                    const AutoTilesData& tiles =
                        paint->getSurface()->getCurrentSurface()->tilesData();
                    EXPECT_FALSE(tiles.toBitmap(QMargins()).isNull());
                    grids << tiles.pixelBoundingRect();
                }
            }
        }
        EXPECT_TRUE(grids.contains(c.tiles));
        ASSERT_TRUE(window().closeProject());
    }
}

// The outline of a path painted with the installed pen and a spacing of 1e9 dabs a radius, past
// the 100 the brush check holds a brush to: the path is left out, the frame draws at once.
TEST_F(HostileProjects, BrushedOutlinesPastTheBrushChecksBoundsAreLeftOut)
{
    QFile pen(QString(KELO_BRUSHES_DIR) + "/classic/pen.myb");
    ASSERT_TRUE(pen.open(QIODevice::ReadOnly));
    const kelotest::InstalledBrushes installed({{"classic", {"pen"}}}, pen.readAll());
    const QString told = openAndDraw("kl-brush-outline-spacing-1e9.kl");
    EXPECT_TRUE(told.contains("Invalid spacing curve 1e+09 1e+09 1e+09 1e+09: outside 0 to 100"))
        << told.toStdString();
    EXPECT_EQ(boxNames(), QStringList());
    ASSERT_TRUE(window().closeProject());
}

} // namespace
