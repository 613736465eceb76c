/*
 * Checks painting, cropping and moving on paint boxes through the scene's paint target, from input
 * events to the tiles of the surface. The fixture installs a target that counts its calls and
 * passes them on, so the real strokes and onion skins are still made. Selecting a box points the
 * target at it, and the tool then works on the surface shown at the current frame. Gestures end
 * with newUndoRedoSet(), which closes the undo step, so one undo must bring back the earlier
 * pixels. Results are compared as images of the tiles.
 */
#include "inputfixture.h"

#include "Animators/boxtransformanimator.h"
#include "Boxes/containerbox.h"
#include "Boxes/paintbox.h"
#include "CacheHandlers/memorydatahandler.h"
#include "Graphics/kcanvas.h"
#include "Paint/animatedsurface.h"
#include "Paint/brushcontexedwrapper.h"
#include "Paint/drawableautotiledsurface.h"
#include "core/Paint/painttestsupport.h"
#include "support/golden.h"
#include "support/kelotest.h"
#include "support/streams.h"

namespace {

// The scene's paint target, with the time steps it strokes with and its onion
// skin set-ups counted.
class CountingTarget : public PaintTarget
{
public:
    using PaintTarget::PaintTarget;

    void setupOnionSkin() override
    {
        // Counted on entry, so the set-ups the target starts by itself after loading data are
        // included.
        onionSetups++;
        PaintTarget::setupOnionSkin();
    }

    QList<double> dtimes;
    int onionSetups = 0;

protected:
    void strokeTo(const QPointF& pos, qreal pressure, qreal xTilt, qreal yTilt, double dtime,
                  SimpleBrushWrapper* brush) override
    {
        // One entry per stroke segment: the time since the previous event in seconds, or the fixed
        // first step for a press.
        dtimes << dtime;
        PaintTarget::strokeTo(pos, pressure, xTilt, yTilt, dtime, brush);
    }
};

class PaintSession : public InputFixture
{
protected:
    PaintSession()
    {
        auto owned = std::make_unique<CountingTarget>(scene);
        // The scene takes ownership on the next line, so the plain pointer is fetched first and is
        // valid while the scene keeps this target.
        target = owned.get();
        scene->setPaintTarget(std::move(owned));
        brushData.fWrapper = painttest::loadBrush("classic", "pen");
        brushData.fName = "pen";
        document.setBrush(&brushEntry);
        document.setBrushColor(Qt::black);
        setMode(CanvasMode::paint);
    }

    // The box is not selected yet, so the target does not work on it until select() is called.
    PaintBox* addPaintBox(const QPointF& pos = QPointF())
    {
        const auto box = SelfRef::sCreate<PaintBox>();
        scene->addContained(box);
        box->moveByRel(pos);
        return box.get();
    }
    void select(PaintBox* box)
    {
        // The old selection goes first, so the target is left with one box to follow.
        scene->clearBoxesSelection();
        scene->addBoxToSelection(box);
    }
    // Fetched anew on each use, since another frame, key or box brings another surface.
    DrawableAutoTiledSurface* current() const { return target->currentSurface(); }
    QImage shown() const { return painttest::shown(current()->tilesData()); }
    void stroke(const QPointF& from, const QPointF& to)
    {
        document.setPaintMode(PaintMode::normal);
        // Eight moves after the press, which makes nine stroke segments.
        input.drag(from, to, Qt::NoModifier, 8);
        scene->newUndoRedoSet();
    }
    void crop(const QPointF& from, const QPointF& to)
    {
        document.setPaintMode(PaintMode::crop);
        input.drag(from, to);
        scene->newUndoRedoSet();
    }

    MemoryDataHandler memory;
    // Declared before brushEntry, which is constructed from it.
    BrushData brushData;
    BrushContexedWrapper brushEntry{nullptr, brushData};
    CountingTarget* target = nullptr;
};

} // namespace

TEST_F(PaintSession, AStrokeStepsByTheEventTimesAndIsOneUndoStep)
{
    // a press where there is no paint box makes one
    document.setPaintMode(PaintMode::normal);
    input.click({10, 10});
    // Closes the step that made the box, so the stroke below gets an undo step to itself.
    scene->newUndoRedoSet();
    ASSERT_TRUE(target->paintBox());
    target->dtimes.clear();
    // Wipes the dab of the click directly in the tiles, past the undo history. The bitmaps are
    // built from the tiles and have to be updated to match, and the stroke then starts on an empty
    // surface.
    current()->tilesData().clear();
    current()->updateTileBitmaps();
    stroke({20, 20}, {90, 40});
    ASSERT_TRUE(target->paintBox());
    // The press and eight moves; the release adds no segment.
    ASSERT_EQ(target->dtimes.count(), 9);
    EXPECT_EQ(target->dtimes.first(), 1.0) << "the press";
    // The input driver advances its clock by one for each event, so the first move comes 1 ms
    // after the press, which is 0.001 s.
    EXPECT_EQ(target->dtimes.at(1), 0.001) << "a millisecond after it";
    EXPECT_FALSE(target->strokeRect().isNull());
    const QImage painted = shown();
    EXPECT_NE(painted, painttest::shown(AutoTilesData(Tile::Creator())));
    EXPECT_EQ(scene->getUndoRedoStack()->undoText().toStdString(), "Undo Paint");
    scene->undo();
    // An empty surface after a single undo shows that all nine segments belong to one step.
    EXPECT_EQ(shown(), painttest::shown(AutoTilesData(Tile::Creator())));
    scene->redo();
    EXPECT_EQ(shown(), painted);
}

TEST_F(PaintSession, WithoutABrushAPressStillMakesTheRecordingKey)
{
    PaintBox* const box = addPaintBox();
    AnimatedSurface* const surface = box->getSurface();
    surface->anim_saveCurrentValueAsKey();
    select(box);
    scene->anim_setAbsFrame(6);
    surface->anim_setRecording(true);
    // Frame 6 has no key of its own yet, so the first key's surface is still the one shown.
    ASSERT_EQ(current(), &surface->anim_getKeyAtIndex<ASKey>(0)->dSurface());
    document.setBrush(nullptr);
    // Called on the target directly, with no brush: the key has to appear although nothing can be
    // stroked.
    target->paintPress({5, 5}, 100, 0.5, 0, 0, nullptr);
    ASSERT_NE(surface->anim_getKeyAtRelFrame<ASKey>(6), nullptr);
    EXPECT_EQ(current(), &surface->anim_getKeyAtRelFrame<ASKey>(6)->dSurface());
    EXPECT_TRUE(target->dtimes.isEmpty());

    // the next stroke lands on the new key, not on the one shown before
    document.setBrush(&brushEntry);
    scene->anim_setAbsFrame(7);
    surface->newEmptyFrame(7);
    stroke({5, 5}, {60, 30});
    // The stroke must be on frame 7, and the check after this one shows that frame 6 stayed empty.
    EXPECT_FALSE(surface->anim_getKeyAtRelFrame<ASKey>(7)
                     ->dSurface()
                     .tilesData()
                     .tileBoundingRect()
                     .isEmpty());
    EXPECT_TRUE(surface->anim_getKeyAtRelFrame<ASKey>(6)
                    ->dSurface()
                    .tilesData()
                    .tileBoundingRect()
                    .isEmpty());
}

TEST_F(PaintSession, CropsTheSameWhicheverWayItIsDragged)
{
    PaintBox* const box = addPaintBox({30, 20});
    box->getSurface()->loadPixmap(painttest::pattern(200, 150));
    scene->newUndoRedoSet();
    select(box);
    const QImage before = shown();
    // The corners are in scene coordinates. With the box at 30, 20 they are 20, 20 and 100, 90 on
    // the surface.
    crop({50, 40}, {130, 110});
    const QImage cropped = shown();
    // The bounds are those of whole tiles, so they reach to 127 although the crop ends at 100 and
    // 90.
    EXPECT_EQ(current()->tilesData().pixelBoundingRect(), QRect(QPoint(0, 0), QPoint(127, 127)));
    EXPECT_EQ(scene->getUndoRedoStack()->undoText().toStdString(), "Undo Crop");
    scene->undo();
    EXPECT_EQ(shown(), before);
    // The same rectangle from the opposite corner, after the undo has restored the full picture.
    crop({130, 110}, {50, 40});
    EXPECT_EQ(shown(), cropped);
    EXPECT_TRUE(target->cropRect().isNull());
}

TEST_F(PaintSession, MovesByTheRoundedDragAndBack)
{
    // Halves round upwards and not away from zero: 0.5 becomes 1 and -0.5 becomes 0, 2.5 becomes 3
    // and -2.5 becomes -2.
    const struct
    {
        QPointF drag;
        QPoint moved;
    } cases[] = {{{0.5, -0.5}, {1, 0}}, {{0.4, -0.6}, {0, -1}}, {{-2.5, 2.5}, {-2, 3}}};
    PaintBox* const box = addPaintBox();
    box->getSurface()->loadPixmap(painttest::pattern(64, 64));
    scene->newUndoRedoSet();
    select(box);
    document.setPaintMode(PaintMode::move);
    for (const auto& c : cases) {
        const QImage before = painttest::shown(current()->tilesData());
        input.drag({100, 100}, QPointF(100, 100) + c.drag);
        scene->newUndoRedoSet();
        // The offset exists during the drag alone; after the release it is part of the tiles.
        EXPECT_EQ(target->moveOffset(), QPointF());
        QImage expected(before.size(), before.format());
        expected.fill(Qt::transparent);
        // The temporary painter ends with this statement, so the image is complete before it is
        // compared.
        QPainter(&expected).drawImage(c.moved, before);
        EXPECT_EQ(painttest::shown(current()->tilesData()), expected) << c.drag.x();
        scene->undo();
        EXPECT_EQ(painttest::shown(current()->tilesData()), before) << c.drag.x();
        scene->redo();
        EXPECT_EQ(painttest::shown(current()->tilesData()), expected) << c.drag.x();
        // Leaves the picture unmoved for the next case.
        scene->undo();
    }
}

// The move tool's drags, in a suite of their own that the sanitizer build runs.
using PaintMove = PaintSession;

// A move goes its whole way, however far a box scaled down takes it, and what it made reads
// back: it stops only where pixel coordinates would run out, also where the drag is many times
// further than int holds, and a surface as wide as a surface holds moves by whole tiles, which
// need no column more. Undo takes back what it moved.
TEST_F(PaintMove, AMoveGoesItsWayAndReadsBack)
{
    // The width in pixels of a surface that uses every tile column it may have.
    constexpr int kWidest = AutoTilesData::sMaxTiles * Tile::sSize;
    // The limit in pixels on either side. A picture 64 wide moving right stops with its left edge
    // at kFarthest - 64, so that its right edge meets the limit; moving left, its left edge stops
    // at -kFarthest.
    constexpr int kFarthest = AutoTilesData::sFarthestTile * Tile::sSize;
    const struct
    {
        const char* name;
        int width;
        // the box's scale, and that of the two groups it lies in (1: in none)
        qreal scale;
        // Applied once per group, so 0.001 in the box and in both groups multiplies to 1e-9.
        qreal groupScale;
        // the drag in scene pixels
        qreal drag;
        // The shift in surface pixels, which is the drag divided by the total scale until a limit
        // steps in: 20 / 0.001 is 20000. At 1e-9 it would be 2e10, past the range of int. For the
        // widest surface 20 / 0.1 is 200, which is cut to 192 to stay on whole tiles.
        int moved;
    } cases[] = {
        {"far, as earlier builds moved", 64, 0.001, 1, 20, 20000},
        {"to where pixels run out", 64, 1e-8, 1, 20, kFarthest - 64},
        {"at 1e-9, inside two groups", 64, 0.001, 0.001, 20, kFarthest - 64},
        {"at 1e-9, to the left", 64, 0.001, 0.001, -20, -kFarthest},
        {"at 1e-12, inside two groups", 64, 1e-4, 1e-4, 20, kFarthest - 64},
        {"the widest surface, by whole tiles", kWidest, 0.1, 1, 20, 192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBox* parent = scene;
        QList<qsptr<ContainerBox>> groups;
        if (c.groupScale != 1) {
            for (int i = 0; i < 2; i++) {
                groups << SelfRef::sCreate<ContainerBox>(kBoxType::group);
                parent->addContained(groups.last());
                groups.last()->getBoxTransformAnimator()->setScale(c.groupScale, c.groupScale);
                // The next group, and finally the box, goes inside this one.
                parent = groups.last().get();
            }
        }
        const auto box = SelfRef::sCreate<PaintBox>();
        parent->addContained(box);
        box->getSurface()->loadPixmap(painttest::pattern(c.width, 64));
        box->getBoxTransformAnimator()->setScale(c.scale, c.scale);
        scene->newUndoRedoSet();
        select(box.get());
        document.setPaintMode(PaintMode::move);
        const QRect before(0, 0, c.width, 64);
        // Taken from a fixed rectangle, so the same picture can be looked for at the shifted place
        // without rendering the long way between.
        const QImage picture = painttest::shown(current()->tilesData(), before);
        input.drag({30, 10}, {30 + c.drag, 10});
        scene->newUndoRedoSet();
        EXPECT_EQ(painttest::shown(current()->tilesData(), before.translated(c.moved, 0)), picture);
        const QByteArray bytes =
            kelotest::written([this](kWriteStream& dst) { current()->write(dst); });
        // Reading has to allocate tiles, so the creator is given a function that makes them.
        AutoTilesData reread(
            Tile::Creator([](const size_t& count) { return std::make_shared<Tile>(count); }));
        // failureOf gives an empty string when nothing is thrown, so a failed read shows its
        // message here.
        EXPECT_EQ(kelotest::failureOf([&] {
                      kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                                         [&reread](kReadStream& src) { reread.read(src); });
                  }),
                  "");
        EXPECT_EQ(painttest::shown(reread, before.translated(c.moved, 0)), picture);
        scene->undo();
        EXPECT_EQ(painttest::shown(current()->tilesData(), before), picture);
        scene->clearBoxesSelection();
        // The cases share one scene. Removing the outermost group takes the box inside it along.
        const qsptr<kBoxOrSound> outermost =
            groups.isEmpty() ? qsptr<kBoxOrSound>(box) : qsptr<kBoxOrSound>(groups.first());
        scene->removeContained(outermost);
    }
}

TEST_F(PaintSession, SwitchingBoxesReportsTheFirstBoxsFramesOnlyAndOnce)
{
    PaintBox* const first = addPaintBox();
    PaintBox* const second = addPaintBox();
    first->getSurface()->anim_saveCurrentValueAsKey();
    QList<iValueRange> reported;
    QObject::connect(first->getSurface(), &AnimatedSurface::framesChanged,
                     [&reported](const iValueRange& r) { reported << r; });
    select(first);
    target->paintPress({5, 5}, 10, 1, 0, 0, document.getBrush());
    target->paintRelease();
    // Drops what the stroke itself reported, so what follows comes from setting the box.
    reported.clear();
    target->setPaintBox(first);
    EXPECT_TRUE(reported.isEmpty()) << "the same box again does nothing";
    select(second);
    ASSERT_EQ(target->paintBox(), second);
    ASSERT_FALSE(reported.isEmpty());
    // The box has a single key at frame 0, which holds for all later frames, so the range runs to
    // the end.
    EXPECT_EQ(reported.first(), (iValueRange{0, iValueRange::EMAX}));
    // The target draws the box being painted, so the scene leaves that one out and takes the
    // former one back.
    EXPECT_TRUE(first->isDrawnInScene());
    EXPECT_FALSE(second->isDrawnInScene());
}

TEST_F(PaintSession, TwoNeighboursOnDiskRebuildTheOnionSkinOnce)
{
    PaintBox* const box = addPaintBox();
    AnimatedSurface* const surface = box->getSurface();
    for (const int frame : {0, 5, 10}) {
        const auto key = StdSelfRef::sCreate<ASKey>(frame, surface);
        key->dSurface().loadPixmap(painttest::pattern(30, 30, frame));
        surface->anim_appendKey(key);
    }
    // The middle key, so that there is a neighbour on each side.
    scene->anim_setAbsFrame(5);
    select(box);
    for (const int frame : {0, 10}) {
        auto& neighbour = surface->anim_getKeyAtRelFrame<ASKey>(frame)->dSurface();
        neighbour.free_RAM_k();
        // Freeing the memory writes the tiles to a temporary file in the background, so the test
        // waits until each neighbour is really stored there.
        ASSERT_TRUE(kelotest::waitUntil([&] { return neighbour.storesDataInTmpFile(); }));
    }
    // Selecting the box and changing frames may already have caused set-ups.
    target->onionSetups = 0;
    target->setupOnionSkin();
    // The first set-up finds the neighbours' tiles on disk and has no skin to show yet.
    EXPECT_TRUE(target->onionSkin().fPrev.fSkins.isEmpty());
    // The second set-up must come by itself once both neighbours are loaded, not one for each of
    // them.
    ASSERT_TRUE(kelotest::waitUntil([this] { return target->onionSetups == 2; }));
    // Lets the remaining tasks finish, so a surplus third set-up would show in the count.
    scheduler.waitTillFinished();
    EXPECT_EQ(target->onionSetups, 2);
    EXPECT_EQ(target->onionSkin().fPrev.fSkins.count(), 1);
    EXPECT_EQ(target->onionSkin().fNext.fSkins.count(), 1);
}

TEST_F(PaintSession, DrawsTheSurfaceOverItsOnionSkinWithTheCropFrame)
{
    PaintBox* const box = addPaintBox({8, 4});
    AnimatedSurface* const surface = box->getSurface();
    for (const int frame : {0, 5, 10}) {
        const auto key = StdSelfRef::sCreate<ASKey>(frame, surface);
        key->dSurface().loadPixmap(painttest::pattern(24 + frame, 20, frame));
        // Shifts the three surfaces by 0, 0 then 10, 5 and 20, 10, so the skins do not lie exactly
        // under the current one.
        key->dSurface().move(frame * 2, frame);
        surface->anim_appendKey(key);
    }
    scene->anim_setAbsFrame(5);
    select(box);
    document.setPaintMode(PaintMode::crop);
    input.press({12, 8});
    // No release yet: the crop frame is drawn while the drag is under way.
    input.move({40, 30});
    for (const int zoom : {1, 2}) {
        QImage image(96, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        kCanvas canvas(&image);
        const QMatrix view = QMatrix().scale(zoom, zoom);
        canvas.concat(QTransform(view));
        // The view is both applied to the canvas and passed on, together with its inverse scale,
        // which is 0.5 at zoom 2.
        target->draw(&canvas, view, 1.f / zoom, image.rect(), kFilterQuality::none, true);
        EXPECT_TRUE(kelotest::matchesGolden(image, QString(KELO_TEST_DATA_DIR) +
                                                       "/painttarget_zoom" + QString::number(zoom) +
                                                       ".png"));
    }
    // Releasing carries out the crop, so it has to wait until both zooms are drawn.
    input.release({40, 30});
}
