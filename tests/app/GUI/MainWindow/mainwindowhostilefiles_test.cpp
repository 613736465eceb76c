#include "app/GUI/mainwindowfixture.h"

#include "Animators/boxtargetproperty.h"
#include "BlendEffects/blendeffect.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Boxes/containerbox.h"
#include "Boxes/paintbox.h"
#include "Boxes/rectanglebox.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "TransformEffects/targettransformeffect.h"
#include "TransformEffects/transformeffectcollection.h"
#include "canvas.h"
#include "document.h"
#include "support/brushes.h"
#include "support/damagedproject.h"
#include "support/imagebytes.h"
#include "support/kelotest.h"
#include "support/regressioninputs.h"
#include "support/resourcewatch.h"
#include "support/smallmachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

// Small hostile projects (tests/data/regression-inputs) opened as File > Open opens them: each
// opens and the frame it shows draws, with what is damaged left out and told, or is refused with
// the reason, in a few seconds and a bounded amount of memory. On the faulty readers they took
// minutes and gigabytes; the watch ends such a run early.
namespace {

// What a test may take; the watch ends the process well past these.
struct Limits
{
    double seconds;
    long megabytes;
};
constexpr Limits kLimits{5, 300};
constexpr double kWatchSeconds = 60;
constexpr long kWatchMegabytes = 1500;

class HostileProjects : public kelotest::MainWindowTest
{
protected:
    // Opens the input, waits for the frame it shows, and says what the user was told.
    QString openAndDraw(const char* name)
    {
        return openAndDraw(kelotest::regressionInput(name), name);
    }
    QString openAndDraw(const QString& path, const char* name, const Limits& limits = kLimits)
    {
        kelotest::clearShownMessages();
        const kelotest::ResourceWatch watch(kWatchSeconds, kWatchMegabytes, name);
        window().openFile(path);
        if (Canvas* const scene = document().getActiveScene()) {
            // the frame the project was saved at
            const int shown = scene->anim_getCurrentRelFrame();
            EXPECT_TRUE(QTest::qWaitFor(
                [scene, shown] {
                    return scene->getSceneFramesHandler().getContainerAtFrame(shown);
                },
                int(kWatchSeconds * 1000)))
                << "the shown frame of " << name << " was not drawn";
        }
        seconds = watch.seconds();
        megabytes = watch.peakMegabytes();
        std::printf("%s: %.2f s, %ld MB more\n", name, seconds, megabytes);
        std::fflush(stdout);
        EXPECT_LT(seconds, limits.seconds) << name;
        EXPECT_LT(megabytes, limits.megabytes) << name;
        QString told;
        for (const auto& message : kelotest::shownMessages())
            told += message.whole() + "\n";
        return told;
    }

    // a box of the open project by name, at any depth
    BoundingBox* boxNamed(const QString& name) const
    {
        for (const auto& scene : document().getScenes()) {
            if (const auto box = boxNamedIn(scene.get(), name))
                return box;
        }
        return nullptr;
    }
    static BoundingBox* boxNamedIn(const ContainerBox* const container, const QString& name)
    {
        for (const auto box : container->getContainedBoxes()) {
            if (box->prp_getName() == name)
                return box;
            const auto inner = box->toContainerBox();
            if (const auto found = inner ? boxNamedIn(inner, name) : nullptr)
                return found;
        }
        return nullptr;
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

// Pictures of 16,384 and 32,768 pixels a side in files of a few kilobytes, each tile of one
// colour: a frame picture of an .xkl, and a .kl grid of 512 x 512 tiles of the same few bytes.
// Each opens in a fresh process, where memory counts from a process that holds nothing yet, as
// a user's kelo does, on two cores with a busy loop beside it: within seconds and far less
// than its pixels would take each of its own (they took minutes and gigabytes, the tiles and
// bitmaps each its own, the pictures copied whole first).
constexpr char kPictureChild[] = "KELO_TEST_LARGE_PICTURE_CHILD";
// The sanitizers' builds run several times slower and hold more besides.
#if defined(__SANITIZE_ADDRESS__)
constexpr Limits kPictureLimits{60, 1400};
#else
constexpr Limits kPictureLimits{10, 1000};
#endif

struct LargePicture
{
    const char* file;
    // the child's test
    const char* child;
    // the pixels the paint object's grid covers
    QSize pixels;
};
const LargePicture kLargePictures[] = {
    {"xkl-paint-value-16384px.xkl", "Xkl16384", {16384, 16384}},
    {"xkl-paint-value-32768px.xkl", "Xkl32768", {32768, 32768}},
    {"kl-paint-grid-512-full.kl.gz", "KlGrid512", {32768, 32768}},
};

// The child's side: one picture opened as File > Open opens it, its frame drawn.
class HostileProjectsChild : public HostileProjects
{
protected:
    void open(const LargePicture& picture)
    {
        if (qEnvironmentVariableIsEmpty(kPictureChild))
            GTEST_SKIP() << "HostileProjects opens it in a child of its own";
        QString path = kelotest::regressionInput(picture.file);
        const QTemporaryDir dir;
        if (path.endsWith(".gz")) {
            // kept packed in the repository
            QProcess gunzip;
            gunzip.start("gzip", {"-dc", path});
            ASSERT_TRUE(gunzip.waitForFinished(60000));
            path = dir.filePath(QFileInfo(path).completeBaseName());
            kelotest::writeFile(path, gunzip.readAllStandardOutput());
        }
        const QString told = openAndDraw(path, picture.file, kPictureLimits);
        EXPECT_EQ(told, "");
        QList<QSize> grids;
        for (const auto& scene : document().getScenes()) {
            for (const auto box : scene->getContainedBoxes()) {
                if (const auto paint = box->toPaintBox())
                    grids << paint->getSurface()->getCurrentSurface()->pixelBoundingRect().size();
            }
        }
        EXPECT_TRUE(grids.contains(picture.pixels));
        ASSERT_TRUE(window().closeProject());
    }
};

TEST_F(HostileProjectsChild, Xkl16384)
{
    open(kLargePictures[0]);
}

TEST_F(HostileProjectsChild, Xkl32768)
{
    open(kLargePictures[1]);
}

TEST_F(HostileProjectsChild, KlGrid512)
{
    open(kLargePictures[2]);
}

TEST_F(HostileProjects, LargePicturesInSmallFilesOpenInSecondsInAFreshProcess)
{
    const kelotest::SmallMachine machine{"2 cores with a busy loop", 2, 1, 1};
    for (const auto& picture : kLargePictures) {
        SCOPED_TRACE(picture.file);
        const auto runs = kelotest::childRuns(
            machine, kPictureChild, QString("HostileProjectsChild.") + picture.child, 150000);
        for (const auto& run : runs) {
            EXPECT_TRUE(run.passed) << run.output;
            // the child's figures
            const auto line = run.output.find(picture.file + std::string(":"));
            if (line != std::string::npos)
                std::printf("%s\n",
                            run.output.substr(line, run.output.find('\n', line) - line).c_str());
        }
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

// An image sequence of three pictures stretched to a millionth, which no question sets but both
// formats hold: its pictures play over its first frame, so each later one of its 3001 frames
// shows the last picture. From frame 2148 on the played count lay past int, and the first
// picture was drawn there. The frames are drawn from the last, so that none is a copy.
TEST_F(HostileProjects, AStretchOfAMillionthShowsTheLastPictureOnEveryLaterFrame)
{
    const QColor pictures[] = {Qt::red, Qt::green, Qt::blue};
    for (const char* const file : {"stretch-1e-6-frame-2148.kl", "stretch-1e-6-frame-2148.xkl"}) {
        SCOPED_TRACE(file);
        // the project beside the folder it names, "../kelo-fuzz-media/frames"
        const QTemporaryDir dir;
        const QDir folder(dir.path());
        ASSERT_TRUE(folder.mkpath("project") && folder.mkpath("kelo-fuzz-media/frames"));
        for (int i = 0; i < 3; i++) {
            QImage picture(64, 48, QImage::Format_ARGB32);
            picture.fill(pictures[i]);
            ASSERT_TRUE(
                picture.save(folder.filePath(QString("kelo-fuzz-media/frames/%1.png").arg(i))));
        }
        const QString project = folder.filePath(QString("project/") + file);
        ASSERT_TRUE(QFile::copy(kelotest::regressionInput(file), project));
        openAndDraw(project, file);
        Canvas* const scene = document().getActiveScene();
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->getFrameRange(), (iValueRange{0, 3000}));
        QString wrong;
        for (int frame = 3000; frame >= 0 && wrong.isEmpty(); frame--) {
            document().setActiveSceneFrame(frame);
            document().actionFinished();
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return scene->getSceneFramesHandler().getContainerAtFrame(frame);
            })) << "frame "
                << frame << " was not drawn";
            const auto container = static_cast<SceneFrameContainer*>(
                scene->getSceneFramesHandler().getContainerAtFrame(frame));
            const QImage& drawn = container->getImage();
            const QColor shown = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
            if (shown != pictures[frame == 0 ? 0 : 2])
                wrong = QString("frame %1 shows %2").arg(frame).arg(shown.name());
        }
        EXPECT_EQ(wrong, "");
        ASSERT_TRUE(window().closeProject());
    }
}

// A blend effect's clip box read from a file as the layer that holds the effect's box, which
// the window's target check refuses: a range change followed it round for ever and the open
// crashed. The target is left out and named; the rest opens and draws.
TEST_F(HostileProjects, ATargetLeadingBackToItsBoxIsLeftOut)
{
    const QString told = openAndDraw("kl-fuzz-stack-overflow-4-bytes.kl");
    EXPECT_TRUE(told.contains("the target \"First\" of move in \"keyed\": Invalid target"))
        << told.toStdString();
    const auto keyed = boxNamed("keyed");
    ASSERT_TRUE(keyed);
    const auto effects = keyed->getBlendEffectCollection();
    ASSERT_EQ(effects->ca_getNumberOfChildren(), 1);
    EXPECT_EQ(effects->ca_getChildAt<BlendEffect>(0)->getClipPathProperty()->getTarget(), nullptr);
    // the scene the target named keeps its place among the others
    QStringList scenes;
    for (const auto& scene : document().getScenes())
        scenes << scene->prp_getName();
    EXPECT_TRUE(scenes.contains("First")) << scenes.join(", ").toStdString();
    ASSERT_TRUE(window().closeProject());
}

BoxTargetProperty* addTransformEffect(BoundingBox* const box, const TransformEffectType type)
{
    const auto effect = createTransformEffectForType(type).objectCast<TargetTransformEffect>();
    box->getTransformEffectCollection()->addChild(effect);
    return effect->targetProperty();
}

BoxTargetProperty* addClip(BoundingBox* const box)
{
    const auto effect = createBlendEffectForType(BlendEffectType::move);
    box->getBlendEffectCollection()->addChild(effect);
    return effect->getClipPathProperty();
}

std::vector<qsptr<RectangleBox>> boxesApart()
{
    std::vector<qsptr<RectangleBox>> boxes(1000);
    for (auto& box : boxes)
        box = SelfRef::sCreate<RectangleBox>();
    return boxes;
}

// what a project file holds for a target: its write id, then its document id
QByteArray targetRecord(BoundingBox* const box, const int writeId)
{
    const qint32 ids[2] = {writeId, box->getDocumentId()};
    QByteArray bytes(sizeof(ids), 0);
    std::memcpy(bytes.data(), ids, sizeof(ids));
    return bytes;
}

// Targets that lead back to their box, written by hand into a saved project as a damaged file
// may hold them, for each kind of target: the box itself, the group holding it, two boxes
// naming each other. What the window's target check refuses is left out and named, the rest
// kept; two boxes clipping each other, which the check takes, open and draw too.
TEST_F(HostileProjects, TargetLoopsWrittenIntoAProjectOpen)
{
    const struct
    {
        const char* kind;
        std::function<BoxTargetProperty*(BoundingBox*)> add;
        // left out for the box itself, its group, each other
        int leftOut[3];
    } kinds[] = {
        {"track",
         [](BoundingBox* b) { return addTransformEffect(b, TransformEffectType::track); },
         {1, 0, 1}},
        {"follow object",
         [](BoundingBox* b) { return addTransformEffect(b, TransformEffectType::followObject); },
         {1, 0, 1}},
        {"follow object relative",
         [](BoundingBox* b) {
             return addTransformEffect(b, TransformEffectType::followObjectRelative);
         },
         {1, 0, 1}},
        {"parent",
         [](BoundingBox* b) { return addTransformEffect(b, TransformEffectType::parent); },
         {1, 0, 1}},
        {"clip", &addClip, {1, 1, 0}},
    };
    const QTemporaryDir dir;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        // "a" and "b" in group "g" name "p" and "q" beside it
        boxesApart();
        Canvas* const scene = newShownScene();
        ASSERT_TRUE(scene);
        const auto group = SelfRef::sCreate<ContainerBox>("g", kBoxType::group);
        scene->addContained(group);
        QMap<QString, BoundingBox*> boxes{{"g", group.get()}};
        for (const char* const name : {"p", "q", "a", "b"}) {
            const auto box = SelfRef::sCreate<RectangleBox>();
            box->prp_setName(name);
            box->setBottomRightPos(QPointF(40, 30));
            (QByteArray(name) < "p" ? group.get() : static_cast<ContainerBox*>(scene))
                ->addContained(box);
            boxes[name] = box.get();
        }
        kind.add(boxes["a"])->setTargetAction(boxes["p"]);
        kind.add(boxes["b"])->setTargetAction(boxes["q"]);
        // The ids a save gives the boxes, taken first so that the test knows them, and past
        // those of boxes apart from the project, as their document ids are past those of the
        // boxes made before them: no other pair of numbers in the file is taken for a target.
        QMap<QString, int> ids;
        const auto fixIds = [&] {
            const auto apart = boxesApart();
            for (const auto& box : apart)
                box->getWriteId();
            for (const QString name : {"g", "a", "b", "p", "q"})
                ids[name] = boxes[name]->getWriteId();
        };
        fixIds();
        window().saveFile(dir.filePath("saved.kl"), false);
        const auto klIds = ids;
        fixIds();
        window().saveFile(dir.filePath("saved.xkl"), false);
        const auto xklIds = ids;
        QFile saved(dir.filePath("saved.kl"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray kl = saved.readAll();
        const auto record = [&](const QString& name) {
            return targetRecord(boxes[name], klIds[name]);
        };
        const auto attribute = [&](const QString& name) {
            return "targetId=\"" + QByteArray::number(xklIds[name]) + "\"";
        };

        const QList<QPair<QString, QString>> loops[] = {
            {{"p", "a"}}, {{"p", "g"}}, {{"p", "b"}, {"q", "a"}}};
        const char* const loopNames[] = {"itself", "its group", "each other"};
        QStringList files;
        for (int i = 0; i < 3; i++) {
            QByteArray looped = kl;
            const QString xkl = dir.filePath(QString("%1.xkl").arg(i));
            QString from = dir.filePath("saved.xkl");
            for (const auto& named : loops[i]) {
                ASSERT_EQ(looped.count(record(named.first)), 1) << loopNames[i];
                looped.replace(record(named.first), record(named.second));
                const QString to = xkl + (from == xkl ? ".next" : "");
                ASSERT_EQ(kelotest::copyArchiveReplacingText(from, to, attribute(named.first),
                                                             attribute(named.second)),
                          1);
                if (to != xkl) {
                    ASSERT_TRUE(QFile::remove(xkl) && QFile::rename(to, xkl));
                }
                from = xkl;
            }
            kelotest::writeFile(dir.filePath(QString("%1.kl").arg(i)), looped);
            files << dir.filePath(QString("%1.kl").arg(i)) << xkl;
        }
        ASSERT_TRUE(window().closeProject());

        for (int i = 0; i < files.count(); i++) {
            const char* const loop = loopNames[i / 2];
            SCOPED_TRACE(files.at(i).toStdString() + ": " + loop);
            const QString told = openAndDraw(files.at(i), loop);
            // each part left out on a line of its own
            EXPECT_EQ(told.count("\nthe target \""), kind.leftOut[i / 2]) << told.toStdString();
            EXPECT_EQ(told.isEmpty(), kind.leftOut[i / 2] == 0) << told.toStdString();
            ASSERT_TRUE(document().getActiveScene());
            EXPECT_TRUE(boxNamed("a") && boxNamed("b") && boxNamed("g"));
            ASSERT_TRUE(window().closeProject());
        }
    }
}

} // namespace
