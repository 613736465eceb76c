/*
 * Tests a painted surface animated by keys that hold a picture each, with a base surface that is
 * shown when there are no keys. The fixture puts one such surface into a canvas, so edits land on
 * the canvas's undo stack, where newUndoRedoSet closes a step. Most checks render tiles to an
 * image and compare it before an edit, after it, after undo and after redo. Tiles can also be
 * moved to a file on disk by background tasks, so several tests repeat the check in that state and
 * have to wait. The later tests write the surface to a binary stream or an archive and read it
 * into a fresh one.
 */
#include "CacheHandlers/imagecachecontainer.h"
#include "CacheHandlers/memorydatahandler.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Paint/onionskin.h"
#include "Private/Tasks/ktask.h"
#include "Private/Tasks/taskscheduler.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "canvas.h"
#include "core/ziptestutils.h"
#include "document.h"
#include "imagelimits.h"
#include "keysclipboard.h"
#include "painttestsupport.h"
#include "propertyclipboard.h"
#include "support/kelotest.h"
#include "support/qtprinters.h"
#include "support/streams.h"
#include "undoredostack.h"
#include "zipfileloader.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kelotest::waitUntil;

namespace {

// Fixture with one animated surface in a canvas. Tests may replace scene and anim, but a new
// surface must again be added to the new canvas, as the constructor does here, or its edits and
// current frame have no canvas behind them.
class AnimatedSurfaceTest : public ::testing::Test
{
protected:
    AnimatedSurfaceTest() { scene->ca_addChild(anim); }
    ~AnimatedSurfaceTest() override
    {
        // The destructor body runs before the members are destroyed, so queued loads and saves get
        // the chance to finish while the surfaces they work on still exist.
        waitUntil([this]() { return scheduler.allQuedTasksFinished(); });
    }

    // a key at frame whose picture is the pattern of seed, placed at pos
    ASKey* addKey(int frame, int seed = 0, const QPoint& pos = QPoint())
    {
        const auto key = StdSelfRef::sCreate<ASKey>(frame, anim.get());
        // A negative seed skips the picture and leaves the key empty, as in addKey(7, -1). The
        // position is then ignored too.
        if (seed >= 0) {
            key->dSurface().loadPixmap(painttest::pattern(70, 40, seed));
            key->dSurface().move(pos.x(), pos.y());
        }
        anim->anim_appendKey(key);
        // The returned pointer does not own the key. Once the local reference is gone, the key
        // lives on only through the references that others took when it was appended.
        return key.get();
    }
    ASKey* keyAt(int frame) const { return anim->anim_getKeyAtRelFrame<ASKey>(frame); }
    // the picture the frame shows, also while its tiles are on disk
    QImage shown(int frame) const { return pictureOf(*anim->getSurface(frame)); }
    static QImage pictureOf(const DrawableAutoTiledSurface& surface)
    {
        QImage picture;
        surface.withTiles(
            [&picture](const AutoTilesData& tiles) { picture = painttest::shown(tiles); });
        return picture;
    }
    // the image the frame draws, once its picture is in memory
    QImage frameImage(int frame)
    {
        QImage image;
        // getFrameImage returns the task that still has to load the tiles, or null when there is
        // nothing to wait for. Polling until null thus also covers a frame on disk. Null does not
        // promise a picture: for an empty frame the image stays null as well.
        EXPECT_TRUE(waitUntil([&]() { return anim->getFrameImage(frame, image) == nullptr; }));
        return image;
    }
    void swapOut(DrawableAutoTiledSurface& surface)
    {
        // The move to disk ends some time after this call, so wait until the surface reports its
        // file. A failed ASSERT leaves this helper only, not the test that called it.
        surface.free_RAM_k();
        ASSERT_TRUE(waitUntil([&surface]() { return surface.storesDataInTmpFile(); }));
    }
    QImage paintStroke(const QList<QPointF>& points)
    {
        const auto brush = painttest::loadBrush("classic", "pen");
        DrawableAutoTiledSurface* const surface = anim->getCurrentSurface();
        // The stroke changes the tiles directly and returns the rectangle it touched. That
        // rectangle is then passed to the surface, to refresh what depends on the pixels, and to
        // addUndoRedo, to record the change. newUndoRedoSet closes the step, so one call makes one
        // undo step; with no points there is nothing to record and the undo stack stays as it was.
        const QRect rect =
            painttest::stroke(brush->getBrush(), surface->surface().getMyPaintSurface(), points);
        surface->pixelRectChanged(rect);
        anim->addUndoRedo("Paint", rect);
        scene->newUndoRedoSet();
        // Reads the tiles straight from memory, unlike pictureOf, which also copes with tiles on
        // disk.
        return painttest::shown(surface->tilesData());
    }

    // The order of these members matters: the data handler and the scheduler are built before the
    // canvas and the surface and destroyed after them, so both are there for as long as surfaces
    // can ask for memory or tasks.
    MemoryDataHandler memory;
    TaskScheduler scheduler{1};
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<AnimatedSurface> anim = SelfRef::sCreate<AnimatedSurface>();
};

// One surface through a real archive and back.
struct PaintArchive
{
    // Must stay above file, whose initializer asks it for a path. The directory is removed with
    // the struct, so an archive can be read only while its PaintArchive is alive.
    QTemporaryDir dir;
    QString file = dir.filePath("project.xkl");
    RuntimeIdToWriteId ids;
    QDomDocument doc;

    QDomElement write(const AnimatedSurface& anim)
    {
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(file);
        // The "0/" prefix is the folder inside the archive and has to match the one given to the
        // importer in read. A picture named 0.png is then looked up as 0/assets/0.png.
        const auto exporter = XklExporter::sCreate<XklExporter>(doc, saver, ids, "0/", "");
        const QDomElement element = anim.prp_writePropertyXKL_impl(*exporter);
        // Close before returning: read opens the same path, and the archive has to be complete by
        // then. The returned element holds the frames and pivots, while the pictures are in the
        // archive.
        saver->close();
        return element;
    }
    // assets: name and picture
    void writeAssets(const QList<QPair<QString, QImage>>& assets)
    {
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(file);
        const auto exporter = XklExporter::sCreate<XklExporter>(doc, saver, ids, "0/", "");
        // an archive needs an entry
        exporter->processAsset(
            "unused", [](QIODevice* dst) { dst->write("-"); }, false);
        for (const auto& asset : assets) {
            exporter->processAsset(
                asset.first, [&asset](QIODevice* dst) { asset.second.save(dst, "PNG"); }, false);
        }
        saver->close();
    }
    QStringList read(AnimatedSurface& anim, const QDomElement& ele)
    {
        ZipFileLoader loader;
        loader.setZipPath(file);
        XklReadBoxesHandler handler;
        const XklImporter importer(handler, loader, ids, "0/");
        // An import that fails yields its messages as a list, and one that succeeds yields an
        // empty list, so callers compare with QStringList() to check for success.
        return ziptest::chainOf([&] { anim.prp_readPropertyXKL_impl(ele, importer); });
    }
};

} // namespace

TEST_F(AnimatedSurfaceTest, KeysHoldTheirPictureUntilTheNextKey)
{
    // With no keys a frame before zero resolves to the base surface like any other, and the whole
    // timeline is one range of identical frames.
    EXPECT_EQ(anim->getSurface(-40), anim->getBaseSurface());
    EXPECT_EQ(anim->prp_getIdenticalRelRange(3), iValueRange::EMINMAX);
    ASKey* const ten = addKey(10);
    ASKey* const twenty = addKey(20);
    // A key's picture lasts until the frame before the next key, so key 10 covers 10 to 19, and
    // the last key has no end. Frames before the first key show its picture too, but form a range
    // of their own: frame 5 shows key 10, yet its identical range ends at 9 and not at 19.
    const struct
    {
        int frame;
        ASKey* key;
        iValueRange identical;
    } cases[] = {
        {5, ten, {iValueRange::EMIN, 9}},
        {10, ten, {10, 19}},
        {15, ten, {10, 19}},
        {19, ten, {10, 19}},
        {20, twenty, {20, iValueRange::EMAX}},
        {25, twenty, {20, iValueRange::EMAX}},
    };
    for (const auto& c : cases) {
        // Compares addresses, since the frame has to hand out the key's own surface for painting
        // and not a copy of it.
        EXPECT_EQ(anim->getSurface(c.frame), &c.key->dSurface()) << c.frame;
        EXPECT_EQ(anim->prp_getIdenticalRelRange(c.frame), c.identical) << c.frame;
    }
    QList<DrawableAutoTiledSurface*> current;
    QObject::connect(anim.get(), &AnimatedSurface::currentSurfaceChanged,
                     [&current](DrawableAutoTiledSurface* s) { current << s; });
    // The signal reports a change of surface, not of frame. Frames 12 and 14 both show key 10,
    // which was already current because the first key also covers the frames before it. Only the
    // move to 21 brings another surface.
    scene->anim_setAbsFrame(12);
    scene->anim_setAbsFrame(14);
    scene->anim_setAbsFrame(21);
    EXPECT_EQ(current, (QList<DrawableAutoTiledSurface*>{&twenty->dSurface()}));
}

TEST_F(AnimatedSurfaceTest, ANewKeyCopiesThePictureShownThere)
{
    addKey(10, 1);
    addKey(20, 2);
    // Frame 15 lies between two keys and copies the earlier one, key 10. Frame 5 lies before the
    // first key, which at that point is also key 10.
    for (const int frame : {15, 5}) {
        const QImage before = shown(frame);
        anim->anim_addKeyAtRelFrame(frame);
        ASSERT_NE(keyAt(frame), nullptr);
        EXPECT_EQ(shown(frame), before) << frame;
        // Equal pictures on separate surfaces: if the keys shared one, painting on the new key
        // would change the old one as well.
        EXPECT_NE(&keyAt(frame)->dSurface(), &keyAt(10)->dSurface());
    }
    ASKey* const existing = keyAt(15);
    // Asking for a key where one exists leaves it in place. Keys 10, 20, 15 and 5 make four, and
    // this second request for 15 adds none.
    anim->anim_addKeyAtRelFrame(15);
    EXPECT_EQ(keyAt(15), existing);
    EXPECT_EQ(anim->anim_getKeyCount(), 4);

    // a neighbour swapped to disk is copied with its picture
    const QImage onDisk = shown(20);
    swapOut(keyAt(20)->dSurface());
    // Frame 30 comes after the last key, so the picture to copy is that of key 20, whose tiles
    // were just moved to disk.
    anim->anim_addKeyAtRelFrame(30);
    EXPECT_EQ(shown(30), onDisk);
}

// Deleting the last key, whichever way, keeps its picture as the content without keys, as a
// change of its own: undone, the key is back over the picture it had hidden, and only the
// deletion, not a move of the key, takes the key's picture.
TEST_F(AnimatedSurfaceTest, DeletingTheLastKeyKeepsItsPictureUntilUndone)
{
    // The first way is told which key to delete. The second goes by the current frame, which is
    // why the test moves to frame 4 before removing anything.
    const struct
    {
        const char* what;
        std::function<void(ASKey*)> remove;
    } deletions[] = {
        {"the selected key deleted",
         [this](ASKey* key) {
             anim->anim_addKeyToSelected(key);
             anim->anim_deleteSelectedKeys();
         }},
        {"the key at the current frame deleted",
         [this](ASKey*) { anim->anim_deleteCurrentKeyAction(); }},
        {"recording turned off", [this](ASKey*) { anim->anim_setRecording(false); }},
    };
    for (const auto& deletion : deletions) {
        SCOPED_TRACE(deletion.what);
        scene->anim_setAbsFrame(0);
        // The base gets another picture than the key, so the checks can tell whether the base
        // holds its own content or the key's. The round before ended with its deletion redone, so
        // there are no keys here and the base is what gets replaced.
        anim->getBaseSurface()->loadPixmap(painttest::pattern(20, 20, 6));
        const QImage hidden = painttest::shown(anim->getBaseSurface()->tilesData());
        ASKey* const key = addKey(4, 3);
        const QImage picture = shown(4);
        scene->anim_setAbsFrame(4);
        // Closes the step before the deletion, so that the single undo further down takes back the
        // deletion and nothing of the setup.
        scene->newUndoRedoSet();
        deletion.remove(key);
        scene->newUndoRedoSet();
        ASSERT_FALSE(anim->anim_hasKeys());
        EXPECT_EQ(anim->getCurrentSurface(), anim->getBaseSurface());
        EXPECT_EQ(shown(4), picture);
        // Frame -40 lies far from the deleted key. It shows the same picture because, without
        // keys, the base surface stands for the whole timeline.
        EXPECT_EQ(shown(-40), picture);

        scene->undo();
        ASSERT_EQ(keyAt(4), key);
        EXPECT_EQ(shown(4), picture);
        EXPECT_EQ(painttest::shown(anim->getBaseSurface()->tilesData()), hidden);
        // This is the animator's only key. If moving it were treated like deleting it, the base
        // would take over the key's picture and the hidden one would be lost. The key then goes
        // back to frame 4, so the redo starts from the state the undo left.
        anim->anim_moveKeyToRelFrame(key, 9);
        EXPECT_EQ(painttest::shown(anim->getBaseSurface()->tilesData()), hidden) << "moved";
        anim->anim_moveKeyToRelFrame(key, 4);

        scene->redo();
        EXPECT_FALSE(anim->anim_hasKeys());
        EXPECT_EQ(shown(4), picture);
    }
}

TEST_F(AnimatedSurfaceTest, AnEmptyFrameOverAKeyIsUndoneWithTheKeyBack)
{
    ASKey* const painted = addKey(0, 5);
    scene->anim_setAbsFrame(0);
    scene->newUndoRedoSet();
    const QImage picture = shown(0);
    anim->newEmptyFrame(0);
    scene->newUndoRedoSet();
    // An empty frame puts a new key in place of the old one instead of clearing its tiles. Undo
    // brings back the very same key object, and redo leaves one key at the frame, not two.
    EXPECT_NE(keyAt(0), painted);
    EXPECT_TRUE(anim->getCurrentSurface()->tilesData().tileBoundingRect().isEmpty());
    scene->undo();
    EXPECT_EQ(keyAt(0), painted);
    EXPECT_EQ(anim->getCurrentSurface(), &painted->dSurface());
    EXPECT_EQ(shown(0), picture);
    scene->redo();
    EXPECT_NE(keyAt(0), painted);
    EXPECT_EQ(anim->anim_getKeyCount(), 1);
}

// An empty frame on a painted box without keys hides the painting; undone, whatever came
// after it, the painting is what every frame shows and draws again.
TEST_F(AnimatedSurfaceTest, UndoingTheFirstEmptyFrameShowsThePaintingWithoutKeysAgain)
{
    // Each case prepares the undo of the empty frame in a different way, while the checks after it
    // are the same for all three.
    const struct
    {
        const char* what;
        bool deleteAndRestore; // the empty frame deleted, and that undone, before its own undo
        bool swapped;          // the painting on disk when the empty frame comes
    } cases[] = {
        {"undone at once", false, false},
        {"its key deleted and back first", true, false},
        {"the painting on disk", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        anim->anim_removeAllKeys();
        // The round before leaves its painting on the base surface. Clearing the tiles makes this
        // round's stroke the whole painting, which the empty bounds after undoing the stroke rely
        // on. The tiles are changed directly here, so the bitmaps have to be updated by hand.
        anim->getBaseSurface()->tilesData().clear();
        anim->getBaseSurface()->updateTileBitmaps();
        scene->anim_setAbsFrame(3);
        scene->newUndoRedoSet();
        const QImage painting = paintStroke(painttest::line({-30, 5}, {90, 140}));
        if (c.swapped)
            swapOut(*anim->getBaseSurface());
        anim->newEmptyFrame(3);
        scene->newUndoRedoSet();
        EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo New Empty Frame");
        ASSERT_NE(keyAt(3), nullptr);
        EXPECT_TRUE(anim->getCurrentSurface()->tilesData().tileBoundingRect().isEmpty());
        if (c.deleteAndRestore) {
            // Takes the key out and brings it back with an undo, so that the undo of the empty
            // frame then meets a key that has already left the animator once.
            anim->anim_removeKeyAction(keyAt(3)->ref<Key>());
            scene->newUndoRedoSet();
            scene->undo();
        }
        // This has to remove the key and show the base again. If the key only went back to an
        // earlier picture, the surface would still have keys and painting would go on in the wrong
        // place.
        scene->undo();
        EXPECT_FALSE(anim->anim_hasKeys());
        EXPECT_EQ(anim->getCurrentSurface(), anim->getBaseSurface());
        EXPECT_EQ(shown(3), painting);
        EXPECT_EQ(shown(-40), painting);
        EXPECT_FALSE(frameImage(3).isNull()) << "the frame draws the painting";
        // redone, the empty frame hides the painting again, and undone once more shows it
        scene->redo();
        ASSERT_NE(keyAt(3), nullptr);
        EXPECT_TRUE(anim->getCurrentSurface()->tilesData().tileBoundingRect().isEmpty());
        scene->undo();
        EXPECT_EQ(shown(3), painting);
        // the painting's own steps still undo and redo on it
        scene->undo();
        EXPECT_TRUE(anim->getBaseSurface()->tilesData().tileBoundingRect().isEmpty());
        scene->redo();
        EXPECT_EQ(shown(3), painting);
    }
}

// Every way a painted box without keys gets its first keys, and a step after them: undone
// back to before the keys, every frame shows the painting again; redone, the keys and what
// they showed are back; undone again, the painting; and both file records hold the painting
// without keys.
TEST_F(AnimatedSurfaceTest, UndoingTheFirstKeysShowsThePaintingWithoutKeysAgain)
{
    // two copied keys, 6 frames apart
    const auto source = SelfRef::sCreate<AnimatedSurface>();
    for (const int frame : {20, 26}) {
        const auto key = StdSelfRef::sCreate<ASKey>(frame, source.get());
        key->dSurface().loadPixmap(painttest::pattern(60, 40, frame));
        source->anim_appendKey(key);
        source->anim_addKeyToSelected(key.get());
    }
    // The selected keys are written once, and the same bytes serve the paste in each later round
    // that needs them.
    const QByteArray copied =
        kelotest::written([&source](kWriteStream& dst) { source->anim_writeSelectedKeys(dst); });

    // Each way has to leave a key at frame 3, because several of the follow-up steps use keyAt(3)
    // without checking it for null.
    const struct
    {
        const char* what;
        std::function<void(AnimatedSurface&)> add; // at frame 3, the current one
    } firsts[] = {
        {"an empty frame", [](AnimatedSurface& a) { a.newEmptyFrame(3); }},
        {"a key added", [](AnimatedSurface& a) { a.anim_saveCurrentValueAsKey(); }},
        {"recording on", [](AnimatedSurface& a) { a.anim_setRecording(true); }},
        {"an image loaded while recording",
         [](AnimatedSurface& a) {
             // Recording is switched on here without making a key, so the load itself has to
             // create the first one.
             a.anim_setRecordingWithoutChangingKeys(true);
             a.loadPixmap(painttest::pattern(50, 30, 7));
         }},
        {"keys pasted",
         [&copied](AnimatedSurface& a) {
             KeysClipboard clipboard;
             clipboard.addTargetAnimator(&a, copied);
             clipboard.paste(3, true, nullptr);
         }},
    };
    // These steps capture this and look up anim and scene when they run, so they act on the
    // objects that the loop below has put into the fixture by then.
    const struct
    {
        const char* what;
        std::function<void()> then;
    } thens[] = {
        {"nothing after", []() {}},
        {"the key at 3 dragged",
         [this]() {
             anim->anim_addKeyToSelected(keyAt(3));
             anim->anim_startSelectedKeysTransform();
             // Moves in four steps of one frame, as a drag does, which takes the key from 3 to 7
             // within a single transform.
             for (int step = 0; step < 4; step++)
                 anim->anim_incSelectedKeysFrame(1);
             anim->anim_finishSelectedKeysTransform();
             anim->anim_deselectAllKeys();
         }},
        {"the keys deleted", [this]() { anim->anim_removeAllKeys(); }},
        {"painted on",
         [this]() {
             paintStroke(painttest::line({0, 60}, {150, -20}));
         }},
        // what an external program's saved picture does to the frame it edits
        {"an edit loaded into the key",
         [this]() {
             anim->replaceContent(&keyAt(3)->dSurface(), "Load Image",
                                  [](DrawableAutoTiledSurface& surface) {
                                      surface.loadPixmap(painttest::pattern(30, 50, 9));
                                  });
         }},
        {"an edit loaded into the painting under the key",
         [this]() {
             // The target is the surface hidden under the keys. Its edit needs undoing as well, or
             // the painting would come back changed once the keys are gone.
             anim->replaceContent(anim->getBaseSurface(), "Load Image",
                                  [](DrawableAutoTiledSurface& surface) {
                                      surface.loadPixmap(painttest::pattern(30, 50, 9));
                                  });
         }},
    };
    for (const auto& first : firsts) {
        for (const auto& then : thens) {
            SCOPED_TRACE(std::string(first.what) + ", " + then.what);
            // Five ways to get keys times six follow-ups make 30 rounds. Each gets a new canvas
            // and surface, so that no undo history or leftover key from one round can reach the
            // next.
            scene = SelfRef::sCreate<Canvas>();
            anim = SelfRef::sCreate<AnimatedSurface>();
            scene->ca_addChild(anim);
            scene->anim_setAbsFrame(3);
            const QImage painting = paintStroke(painttest::line({-30, 5}, {90, 140}));
            UndoRedoStack* const stack = scene->getUndoRedoStack();
            // Marks the state to come back to: the painting is done and there are no keys yet.
            const int painted = stack->undoSetCount();
            first.add(*anim);
            scene->newUndoRedoSet();
            ASSERT_TRUE(anim->anim_hasKeys());
            then.then();
            scene->newUndoRedoSet();
            // The number of undo steps depends on the pair, so it is counted. If painting leaves
            // the count at 1 and the two actions raise it to 3, two undos are needed.
            const int steps = stack->undoSetCount() - painted;
            const int keys = anim->anim_getKeyCount();
            const QImage done = shown(3);

            // The first pass undoes everything, checks the painting, redoes everything and checks
            // the keys. The second undoes again and stops there, so the loop ends with the
            // painting and no keys, which is the state the file records below are written from.
            for (const bool again : {false, true}) {
                for (int step = 0; step < steps; step++)
                    scene->undo();
                ASSERT_EQ(stack->undoSetCount(), painted) << again;
                EXPECT_FALSE(anim->anim_hasKeys()) << again;
                EXPECT_EQ(anim->getCurrentSurface(), anim->getBaseSurface()) << again;
                EXPECT_EQ(shown(3), painting) << again;
                EXPECT_EQ(shown(-40), painting) << again;
                EXPECT_FALSE(frameImage(3).isNull()) << again;
                if (again)
                    break;
                for (int step = 0; step < steps; step++)
                    scene->redo();
                EXPECT_EQ(anim->anim_getKeyCount(), keys) << "redone";
                EXPECT_EQ(shown(3), done) << "redone";
            }

            // Written after the undo, so a key or picture that the undo had left behind would turn
            // up in the surfaces read back. The stream and the archive have separate writers, so
            // both are tried.
            const QByteArray record =
                kelotest::written([this](kWriteStream& dst) { anim->prp_writeProperty_impl(dst); });
            const auto fromKl = SelfRef::sCreate<AnimatedSurface>();
            kelotest::readFrom(record, FileFooter::sCurrentVersion,
                               [&fromKl](kReadStream& src) { fromKl->prp_readProperty_impl(src); });
            PaintArchive archive;
            const QDomElement element = archive.write(*anim);
            const auto fromXkl = SelfRef::sCreate<AnimatedSurface>();
            ASSERT_EQ(archive.read(*fromXkl, element), QStringList());
            for (const auto& read : {fromKl, fromXkl}) {
                EXPECT_FALSE(read->anim_hasKeys());
                EXPECT_EQ(painttest::shown(read->getSurface(3)->tilesData()), painting);
            }
        }
    }
}

// A copied canvas with keys pasted over a painting without keys: undone, the painting is back
// without keys; redone, the copy's keys are all there is.
TEST_F(AnimatedSurfaceTest, APastedCanvasIsUndoneToThePaintingWithoutKeys)
{
    // Holds the clipboard that prp_pasteAction takes its content from, so it has to exist until
    // the paste is done.
    Document document;
    const auto source = SelfRef::sCreate<AnimatedSurface>();
    for (const int frame : {0, 8}) {
        const auto key = StdSelfRef::sCreate<ASKey>(frame, source.get());
        key->dSurface().loadPixmap(painttest::pattern(40, 30, frame + 1));
        source->anim_appendKey(key);
    }
    document.replaceClipboard(PropertyClipboard::sCreate(source.get()));
    scene->anim_setAbsFrame(3);
    const QImage painting = paintStroke(painttest::line({-30, 5}, {90, 140}));

    ASSERT_TRUE(anim->prp_pasteAction());
    scene->newUndoRedoSet();
    EXPECT_EQ(anim->anim_getKeyCount(), 2);
    // The copied keys are at 0 and 8, so frame 3 shows the picture of key 0. With two keys in
    // total after the paste, the painting has not become a key of its own.
    const QImage pasted = painttest::shown(source->getSurface(3)->tilesData());
    EXPECT_EQ(shown(3), pasted);
    scene->undo();
    EXPECT_FALSE(anim->anim_hasKeys());
    EXPECT_EQ(shown(3), painting);
    scene->redo();
    EXPECT_EQ(anim->anim_getKeyCount(), 2);
    EXPECT_EQ(shown(3), pasted);
}

TEST_F(AnimatedSurfaceTest, LoadingAnImageUndoesAndRedoesExactly)
{
    // The first round relies on the fixture's surface still being empty. The second paints over
    // the image that the first one left, so the undo has to bring back real content and not just
    // an empty frame.
    for (const bool emptyFrame : {true, false}) {
        anim->anim_removeAllKeys();
        if (!emptyFrame)
            paintStroke(painttest::line({-30, 5}, {90, 140}));
        const QImage before = shown(0);
        anim->loadPixmap(painttest::pattern(100, 70, 9));
        scene->newUndoRedoSet();
        const QImage loaded = shown(0);
        EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Load Image");
        scene->undo();
        EXPECT_EQ(shown(0), before) << emptyFrame;
        scene->redo();
        EXPECT_EQ(shown(0), loaded) << emptyFrame;
    }
}

TEST_F(AnimatedSurfaceTest, LoadingWhileRecordingMakesAKeyFirst)
{
    addKey(0, 1);
    scene->anim_setAbsFrame(8);
    anim->anim_setRecording(true);
    const QImage neighbour = shown(0);
    // Without a key of its own, frame 8 shows the picture of key 0. A load that went there would
    // change frame 0 too, which the last check rules out.
    anim->loadPixmap(painttest::pattern(30, 30, 4));
    ASSERT_NE(keyAt(8), nullptr);
    EXPECT_EQ(anim->getCurrentSurface(), &keyAt(8)->dSurface());
    EXPECT_EQ(shown(0), neighbour);
}

TEST_F(AnimatedSurfaceTest, PaintingIsUndoneTileByTile)
{
    const QImage before = shown(0);
    EXPECT_EQ(paintStroke({}), before) << "a stroke that touched no tile";
    EXPECT_FALSE(scene->getUndoRedoStack()->canUndo());
    const QImage first = paintStroke(painttest::line({10, 10}, {200, 90}));
    const QImage second = paintStroke(painttest::line({-80, 150}, {120, -40}));
    // Recording a stroke has to use up the tiles kept for its undo. Any still pending would get
    // mixed into the next stroke's step.
    EXPECT_TRUE(anim->getCurrentSurface()->surface().pendingUndoTiles().isEmpty());
    scene->undo();
    EXPECT_EQ(shown(0), first);
    scene->undo();
    EXPECT_EQ(shown(0), before);
    scene->redo();
    scene->redo();
    EXPECT_EQ(shown(0), second);
    // the bitmaps follow
    anim->getCurrentSurface()->updateDirtyBitmaps();
    EXPECT_EQ(anim->getCurrentSurface()->tileBoundingRect(),
              anim->getCurrentSurface()->tilesData().tileBoundingRect());
    // a frame whose tiles are on disk is undone and redone on its whole picture
    swapOut(*anim->getCurrentSurface());
    scene->undo();
    EXPECT_EQ(shown(0), first);
    swapOut(*anim->getCurrentSurface());
    scene->redo();
    EXPECT_EQ(shown(0), second);
    // Compares once more when the queue is empty: a load that was under way during the redo must
    // not put the older tiles from disk over the redone picture.
    ASSERT_TRUE(waitUntil([this]() { return scheduler.allQuedTasksFinished(); }));
    EXPECT_EQ(shown(0), second);
}

TEST_F(AnimatedSurfaceTest, FrameImagesAreMadeOncePerRangeAndDroppedOnChange)
{
    QImage image;
    EXPECT_EQ(anim->getFrameImage(3, image), nullptr);
    EXPECT_TRUE(image.isNull()) << "an empty frame has no image";
    EXPECT_TRUE(anim->frameImages().isEmpty());

    addKey(0, 1, QPoint(-64, 0));
    addKey(10, 2);
    ASSERT_EQ(anim->getFrameImage(3, image), nullptr);
    // The 70 x 40 pattern starts at x = -64 and ends at x = 5, so it touches tile columns -1 and 0
    // and one tile row. An image covers whole tiles of 64 pixels, which gives 128 x 64.
    EXPECT_EQ(image.size(), QSize(128, 64));
    EXPECT_EQ(anim->frameImages().count(), 1);
    QImage again;
    anim->getFrameImage(7, again);
    EXPECT_EQ(again, image);
    EXPECT_EQ(anim->frameImages().count(), 1) << "one image for frames 0 to 9";
    // Frame 12 belongs to key 10, so it needs a second image beside the one for frames 0 to 9.
    anim->getFrameImage(12, again);
    EXPECT_EQ(anim->frameImages().count(), 2);

    // A change of frame 5 alone drops the image for the whole range 0 to 9, since one image serves
    // all those frames. The image of key 10 stays.
    anim->prp_afterChangedRelRange({5, 5});
    EXPECT_EQ(anim->frameImages().count(), 1);
    EXPECT_EQ(anim->frameImages().getContainerAtFrame(3), nullptr);

    // a frame on disk is loaded first
    swapOut(keyAt(0)->dSurface());
    QImage late;
    // The first request returns the load task and leaves the image null. The image is not filled
    // in later, so the caller has to ask again after the load.
    kTask* const load = anim->getFrameImage(3, late);
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(late.isNull());
    ASSERT_TRUE(waitUntil([this]() { return keyAt(0)->dSurface().storesDataInMemory(); }));
    EXPECT_EQ(anim->getFrameImage(3, late), nullptr);
    EXPECT_EQ(late, image);
}

TEST_F(AnimatedSurfaceTest, OnionSkinsTakeTheKeysWithinRangeWeightedByDistance)
{
    for (const int frame : {6, 7, 10, 12, 14})
        addKey(frame, frame);
    OnionSkin skin;
    int calls = 0;
    // Range 3 around frame 10 reaches from 7 to 13. Key 7 at distance 3 is in, key 6 at distance 4
    // is out, and of the later keys 12 is in and 14 is out. Key 10 itself is no skin. The weight
    // is 1 - distance / range: 1 - 3/3 = 0 for key 7, which is still listed, and 1 - 2/3 = 1/3 for
    // key 12.
    anim->setupOnionSkinFor(10, 3, skin, [&calls]() { calls++; });
    ASSERT_EQ(skin.fPrev.fSkins.count(), 1);
    ASSERT_EQ(skin.fNext.fSkins.count(), 1);
    EXPECT_EQ(skin.fPrev.fSkins.first().fSurface.get(), &keyAt(7)->dSurface());
    EXPECT_EQ(skin.fPrev.fSkins.first().fWeight, 0.f);
    EXPECT_EQ(skin.fNext.fSkins.first().fSurface.get(), &keyAt(12)->dSurface());
    EXPECT_EQ(skin.fNext.fSkins.first().fWeight, float(1. / 3));

    // The skin still holds the two entries from before, so this also checks that a new setup
    // empties the lists first.
    anim->setupOnionSkinFor(10, 0, skin, [] {});
    EXPECT_TRUE(skin.fPrev.fSkins.isEmpty() && skin.fNext.fSkins.isEmpty());

    // neighbours on disk get no skin now; each load calls back
    swapOut(keyAt(7)->dSurface());
    swapOut(keyAt(12)->dSurface());
    anim->setupOnionSkinFor(10, 3, skin, [&calls]() { calls++; });
    EXPECT_TRUE(skin.fPrev.fSkins.isEmpty() && skin.fNext.fSkins.isEmpty());
    // Waits for exactly 2, counting from the first setup. That one found its keys in memory and
    // must not have called back, and each of the two loads may do so once. The callback brings no
    // skins; it is the sign to set them up again.
    ASSERT_TRUE(waitUntil([&calls]() { return calls == 2; }));
    anim->setupOnionSkinFor(10, 3, skin, [&calls]() { calls++; });
    EXPECT_EQ(skin.fPrev.fSkins.count() + skin.fNext.fSkins.count(), 2);
}

TEST_F(AnimatedSurfaceTest, TheBinaryRecordHoldsKeysThenBaseAndCopiesFilesOfKeysOnDisk)
{
    addKey(-3, 1, QPoint(-100, 20));
    addKey(7, -1);
    anim->getBaseSurface()->loadPixmap(painttest::pattern(20, 20, 6));
    const auto record = [this]() {
        return kelotest::written([this](kWriteStream& dst) { anim->prp_writeProperty_impl(dst); });
    };
    const QByteArray before = record();
    // A key on disk is written from its file, and the bytes have to match the record made from
    // memory exactly, so that the reader needs no second format.
    swapOut(keyAt(-3)->dSurface());
    EXPECT_EQ(record(), before);

    const auto copy = SelfRef::sCreate<AnimatedSurface>();
    kelotest::readFrom(before, FileFooter::sCurrentVersion,
                       [&copy](kReadStream& src) { copy->prp_readProperty_impl(src); });
    ASSERT_EQ(copy->anim_getKeyCount(), 2);
    // Frame 40 has no key and falls under key 7, so this also checks that the copy resolves frames
    // between and after keys in the same way.
    for (const int frame : {-3, 7, 40}) {
        // Key -3 may still be on disk. This asks for its load and goes on once the tiles are in
        // memory or there is nothing to load.
        ASSERT_TRUE(waitUntil([this, frame]() {
            return anim->getSurface(frame)->storesDataInMemory() ||
                   anim->getSurface(frame)->scheduleLoadFromTmpFile() == nullptr;
        }));
        EXPECT_EQ(painttest::shown(copy->getSurface(frame)->tilesData()), shown(frame)) << frame;
    }
    // The base picture is hidden by the keys but is still part of the record, as it would be
    // needed again if the keys were gone.
    EXPECT_EQ(painttest::shown(copy->getBaseSurface()->tilesData()),
              painttest::shown(anim->getBaseSurface()->tilesData()));
}

TEST_F(AnimatedSurfaceTest, ZippedRecordsKeepPivotsAndEmptyAndSwappedFrames)
{
    addKey(0, 1, QPoint(-130, -70));
    addKey(12, -1); // empty
    addKey(20, 3, QPoint(-70, 5));
    // Taken before the swap, so that the archive written from a frame on disk is compared with
    // what the frame showed in memory.
    const QMap<int, QImage> pictures{{0, shown(0)}, {12, shown(12)}, {20, shown(20)}};
    swapOut(keyAt(20)->dSurface());
    PaintArchive archive;
    const QDomElement element = archive.write(*anim);
    EXPECT_EQ(element.tagName(), "PaintSurface");
    EXPECT_EQ(element.attribute("frames"), "0 12 20");
    // A pivot is the distance from the top left corner of the picture's first tile to the origin.
    // Key 0 starts at (-130, -70), in tile (-3, -2), whose corner is (-192, -128), hence "192
    // 128". Key 20 starts at (-70, 5), in tile (-2, 0), hence "128 0". The empty key gets "0 0".
    EXPECT_EQ(element.attribute("pivots"), "192 128,0 0,128 0");

    const auto read = SelfRef::sCreate<AnimatedSurface>();
    EXPECT_EQ(archive.read(*read, element), QStringList());
    ASSERT_EQ(read->anim_getKeyCount(), 3);
    for (const int frame : {0, 12, 20}) {
        DrawableAutoTiledSurface* const surface = read->getSurface(frame);
        EXPECT_EQ(painttest::shown(surface->tilesData()), pictures.value(frame)) << frame;
    }
    // The empty frame has to come back with no tiles at all; transparent ones would look the same
    // but give it bounds.
    EXPECT_TRUE(read->getSurface(12)->tilesData().tileBoundingRect().isEmpty());

    // without keys: the base surface under "value.png"
    const auto plain = SelfRef::sCreate<AnimatedSurface>();
    plain->getBaseSurface()->loadPixmap(painttest::pattern(10, 10, 2));
    plain->getBaseSurface()->move(-5, -70);
    PaintArchive single;
    const QDomElement base = single.write(*plain);
    // The picture starts at (-5, -70), in tile (-1, -2), whose corner is (-64, -128). A single
    // picture uses the attribute "pivot", not "pivots".
    EXPECT_EQ(base.attribute("pivot"), "64 128");
    const auto back = SelfRef::sCreate<AnimatedSurface>();
    EXPECT_EQ(single.read(*back, base), QStringList());
    EXPECT_EQ(painttest::shown(back->getBaseSurface()->tilesData()),
              painttest::shown(plain->getBaseSurface()->tilesData()));
}

TEST_F(AnimatedSurfaceTest, ZippedRecordsRefuseBadFramesPivotsAndPictures)
{
    const QImage picture = painttest::pattern(4, 4);
    // One pixel high, so that even the widest row stays small: 32768 pixels of 4 bytes take 128
    // KiB.
    const auto opaque = [](const int width) {
        QImage row(width, 1, QImage::Format_ARGB32);
        row.fill(Qt::red);
        return row;
    };
    // A null attribute is left off the element. Frames and pivots describe keys and must match in
    // number, so "0 1" with the single pivot "0 0" is refused. Doubled spaces are accepted in
    // frames and in the lone pivot but not within pivots, and the cases hold the reader to that
    // difference.
    const struct
    {
        const char* frames;
        const char* pivots;
        const char* pivot;
        // The width and the pivot together decide how many tiles are touched. A row of 32768
        // pixels with pivot 64 runs from -64 to 32703, tiles -1 to 510, which makes 512 and is
        // read. With pivot 32 it runs from -32 to 32735, tiles -1 to 511, which makes 513 and is
        // refused, although the picture itself is no larger.
        QList<QPair<QString, QImage>> assets;
        QString failure; // the refusal's own message, the chain's last line (%1 the
                         // archive); empty: reads
    } cases[] = {
        {"0 1", "0 0", nullptr, {}, "Frames and pivot count does not match"},
        {"0", "64", nullptr, {}, "Invalid pivot '64'"},
        {"0  1", "0 0,0 0", nullptr, {{"0.png", picture}, {"1.png", picture}}, ""},
        {"0", "0  0", nullptr, {{"0.png", picture}}, "Invalid pivot '0  0'"},
        {nullptr, nullptr, "0  0", {{"value.png", picture}}, ""},
        {"0", "0 x", nullptr, {{"0.png", picture}}, "Invalid value x"},
        {"0", "0 0", nullptr, {}, "No 0/assets/0.png found in %1"},
        // a frame is a whole surface: as wide as a surface holds, not more, nor on more tiles
        {"0", "0 0", nullptr, {{"0.png", opaque(ImageLimits::sMaxSide + 1)}}, ""},
        {"0", "64 0", nullptr, {{"0.png", opaque(ImageLimits::sMaxDrawnSide)}}, ""},
        {"0",
         "0 0",
         nullptr,
         {{"0.png", opaque(ImageLimits::sMaxDrawnSide + 1)}},
         "0.png is 32769 x 1 pixels; at most " + QString::number(ImageLimits::sMaxDrawnSide) +
             " pixels a side and " + QString::number(ImageLimits::sMaxPixels) +
             " pixels in all can be read"},
        {"0",
         "32 0",
         nullptr,
         {{"0.png", opaque(ImageLimits::sMaxDrawnSide)}},
         "Invalid tile grid of 513 x 1 tiles at tile (-1, 0): a painted surface is at most 512 "
         "tiles (32768 pixels) a side, within 16777216 tiles of its origin"},
    };
    for (const auto& c : cases) {
        PaintArchive archive;
        archive.writeAssets(c.assets);
        QDomElement element = archive.doc.createElement("PaintSurface");
        if (c.frames)
            element.setAttribute("frames", c.frames);
        if (c.pivots)
            element.setAttribute("pivots", c.pivots);
        if (c.pivot)
            element.setAttribute("pivot", c.pivot);
        const auto target = SelfRef::sCreate<AnimatedSurface>();
        const QStringList chain = archive.read(*target, element);
        // The archive path differs from run to run, so it is filled in here. Messages without the
        // marker are left alone, because QString::arg warns when it finds no place for its
        // argument.
        const QString expected = c.failure.contains("%1") ? c.failure.arg(archive.file) : c.failure;
        // An empty chain means that the read succeeded and is matched with an empty expected
        // message. Otherwise only the last message counts, and the full chain is printed if it
        // differs.
        EXPECT_EQ(chain.isEmpty() ? QString() : chain.last(), expected)
            << chain.join("\n").toStdString();
    }
}
