#include "app/GUI/boxlistfixture.h"
#include "app/GUI/canvaswindowfixture.h"
#include "app/GUI/commandsfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/boxtransformanimator.h"
#include "Boxes/paintbox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/Dialogs/scenesettingsdialog.h"
#include "GUI/MainWindow/canvaswrappernode.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/Timeline/keysview.h"
#include "GUI/Timeline/timelinewidget.h"
#include "GUI/scenechooser.h"
#include "Paint/animatedsurface.h"
#include "Paint/autotilesdata.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "document.h"
#include "memorybudget.h"
#include "modalhooks.h"
#include "painttarget.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/menuentry.h"
#include "undoredostack.h"

#include <QFileDialog>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Paint objects through the window: pictures loaded with "Load From Image", strokes and moves
// made with the mouse, the project saved with File > Save As and opened with File > Open;
// file dialogs and the canvas menu answer as a case sets them.
class PaintFiles : public kelotest::CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        kelotest::clearShownMessages();
        mOldFileHook = ModalHooks::sSetFileDialogHook([this](QFileDialog& dialog) {
            if (chosen.isEmpty())
                return int(QDialog::Rejected);
            dialog.selectFile(chosen);
            return int(QDialog::Accepted);
        });
        mOldMenuHook = ModalHooks::sSetMenuHook([this](QMenu* menu, const QPoint&) {
            QAction* const entry = kelotest::menuEntry(menu, menuChoice);
            if (entry)
                entry->trigger();
            return entry;
        });
    }
    void TearDown() override
    {
        ModalHooks::sSetFileDialogHook(mOldFileHook);
        ModalHooks::sSetMenuHook(mOldMenuHook);
        CommandsTest::TearDown();
    }

    QString path(const QString& name) const { return mDir.filePath(name); }

    // A paint object of the scene, holding a small picture so that a click finds it.
    PaintBox* addPaintBox(Canvas* scene, const QPointF& at)
    {
        const auto box = SelfRef::sCreate<PaintBox>();
        QImage grey(64, 64, QImage::Format_ARGB32_Premultiplied);
        grey.fill(Qt::gray);
        box->getSurface()->loadPixmap(grey);
        box->moveByRel(at);
        scene->addContained(box);
        document().actionFinished();
        settle();
        return box.get();
    }
    // A right click on the box, "Load From Image", the picture chosen in the file dialog.
    void loadFromImage(CanvasWindow* view, PaintBox* box, const QString& picture)
    {
        document().setCanvasMode(CanvasMode::boxTransform);
        chosen = picture;
        menuChoice = QStringList{"Load From Image"};
        const QPoint at = kelotest::pointOn(view, box);
        kelotest::MouseDriver mouse(view);
        mouse.move(at);
        mouse.click(at, Qt::RightButton);
        chosen.clear();
    }
    // A zigzag stroke of the mouse 200 view pixels to the right of start.
    static void stroke(CanvasWindow* view, const QPoint& start)
    {
        kelotest::MouseDriver mouse(view);
        mouse.move(start);
        mouse.press(start);
        for (int step = 1; step <= 20; step++)
            mouse.move(start + QPoint(10 * step, step % 2 ? 8 : -8));
        mouse.release(start + QPoint(200, 0));
    }
    // A picture file of that size with varied colour and coverage.
    QString pictureFile(const int width, const int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; y++) {
            QRgb* const line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; x++)
                line[x] = qRgba(x & 255, (x >> 8) & 255, y * 4, 60 + (x * 7 + y) % 196);
        }
        const QString file = path(QString("picture %1.png").arg(width));
        EXPECT_TRUE(image.save(file));
        return file;
    }
    // The widget point of a surface pixel of the box.
    static QPoint viewPointOf(CanvasWindow* view, PaintBox* box, const QPointF& pixel)
    {
        return view->getViewTransform().map(box->getTotalTransform().map(pixel)).toPoint();
    }
    // A drag of the mouse in paint mode with the box as the one painted on.
    void dragInPaintMode(CanvasWindow* view, PaintBox* box, const PaintMode mode,
                         const QPoint& from, const QPoint& to)
    {
        document().setCanvasMode(CanvasMode::boxTransform);
        Canvas* const scene = view->getCurrentCanvas();
        scene->clearBoxesSelection();
        scene->addBoxToSelection(box);
        QTest::keyClick(&window(), Qt::Key_F5);
        ASSERT_EQ(document().getCanvasMode(), CanvasMode::paint);
        document().setPaintMode(mode);
        kelotest::MouseDriver mouse(view);
        mouse.move(from);
        mouse.press(from);
        for (int step = 1; step <= 10; step++)
            mouse.move(from + (to - from) * step / 10);
        mouse.release(to);
        settle();
        document().setCanvasMode(CanvasMode::boxTransform);
    }

    QString chosen;
    QStringList menuChoice;

private:
    QTemporaryDir mDir;
    ModalHooks::FileDialogHook mOldFileHook;
    ModalHooks::MenuHook mOldMenuHook;
};

// What the surface shows within frame (surface pixels), whatever tiles hold it.
QImage shown(const DrawableAutoTiledSurface& surface, const QRect& frame)
{
    QImage image(frame.size(), QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    const AutoTilesData& tiles = surface.tilesData();
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(tiles.pixelBoundingRect().topLeft() - frame.topLeft(),
                      tiles.toBitmap(QMargins()));
    return image;
}

// The largest difference of a channel between two pictures of one size, and where.
std::pair<int, QPoint> largestDifference(const QImage& a, const QImage& b)
{
    std::pair<int, QPoint> largest{a.size() == b.size() ? 0 : 256, QPoint()};
    for (int y = 0; y < qMin(a.height(), b.height()); y++) {
        const uchar* const p = a.constScanLine(y);
        const uchar* const q = b.constScanLine(y);
        for (int x = 0; x < 4 * qMin(a.width(), b.width()); x++) {
            if (std::abs(p[x] - q[x]) > largest.first)
                largest = {std::abs(p[x] - q[x]), QPoint(x / 4, y)};
        }
    }
    return largest;
}

// Every way of putting pixels into a paint object taken to its limit - pictures as wide as
// the largest a frame file took and wider, the widest a surface holds, a stroke beside a
// picture, a move as far as earlier builds made - saves in both formats and opens again with
// the same pixels where they were.
TEST_F(PaintFiles, PaintAtItsLimitsSavesAndOpensAgainInBothFormats)
{
    constexpr int kWidest = AutoTilesData::sMaxTiles * Tile::sSize;
    const struct
    {
        const char* name;
        int width;
        // the box's scale while the stroke or the move is made
        qreal scale;
        bool stroke;
        // the drag of the move tool in scene pixels, none without a move
        qreal move;
        // how far right of pixel 0 the picture lies at least
        int movedPast;
    } cases[] = {
        {"a picture of 16,384 px", 16384, 1, false, 0, 0},
        {"a picture of 16,448 px", 16448, 1, false, 0, 0},
        {"the widest picture", kWidest, 1, false, 0, 0},
        {"a picture of 16,384 px and a stroke 3,000 px left of it", 16384, 0.05, true, 0, 0},
        {"a picture of 16,448 px moved 20,000 px", 16448, 0.01, false, 200, 15000},
        {"a picture moved a million pixels", 64, 1e-4, false, 100, 500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelotest::clearShownMessages();
        Canvas* const scene = newShownScene();
        ASSERT_NE(scene, nullptr);
        CanvasWindow* const view = shownView();
        ASSERT_NE(view, nullptr);
        PaintBox* box = addPaintBox(scene, {300, 300});
        const QString picture = pictureFile(c.width, 64);
        loadFromImage(view, box, picture);
        ASSERT_EQ(box->getSurface()->getCurrentSurface()->tilesData().pixelBoundingRect(),
                  QRect(0, 0, (c.width + 63) / 64 * 64, 64));
        box->getBoxTransformAnimator()->setScale(c.scale, c.scale);
        document().actionFinished();
        settle();
        if (c.stroke) {
            dragInPaintMode(view, box, PaintMode::normal, viewPointOf(view, box, {-3000, 32}),
                            viewPointOf(view, box, {-2000, 32}));
        }
        if (c.move > 0) {
            const QPoint from = viewPointOf(view, box, {32, 32});
            const QMatrix toView = view->getViewTransform();
            const QPoint by = (toView.map(QPointF(c.move, 0)) - toView.map(QPointF())).toPoint();
            dragInPaintMode(view, box, PaintMode::move, from, from + by);
        }
        const DrawableAutoTiledSurface& painted = *box->getSurface()->getCurrentSurface();
        const QRect frame = painted.tilesData().pixelBoundingRect();
        if (c.move > 0) {
            EXPECT_GE(frame.left(), c.movedPast) << "not moved";
        }
        if (c.stroke) {
            EXPECT_LT(frame.left(), -2000) << "no stroke";
        }
        const QImage before = shown(painted, frame);
        EXPECT_TRUE(kelotest::shownMessages().isEmpty());

        for (const QString name : {"paint.kl", "paint.xkl"}) {
            SCOPED_TRACE(name.toStdString());
            chosen = path(name);
            window().saveFileAs();
            ASSERT_EQ(document().getPath(), path(name));
            ASSERT_TRUE(window().closeProject());
            window().openFileDialog();
            chosen.clear();
            EXPECT_TRUE(kelotest::shownMessages().isEmpty());
            ASSERT_EQ(document().getScenes().count(), 1);
            Canvas* const read = document().getScenes().first().get();
            ASSERT_EQ(read->getContainedBoxesCount(), 1) << "the paint object is left out";
            PaintBox* const readBox = read->getContainedBoxes().first()->toPaintBox();
            ASSERT_NE(readBox, nullptr);
            const auto difference = largestDifference(
                shown(*readBox->getSurface()->getCurrentSurface(), frame), before);
            // the zipped form keeps pixels unpremultiplied in 16 bits, a rounding apart in 8
            EXPECT_LE(difference.first, name.endsWith(".xkl") ? 1 : 0)
                << difference.second.x() << ", " << difference.second.y();
        }
        ASSERT_TRUE(window().closeProject());
    }
}

// A picture that a project holding it could not open again - wider than a surface holds, or
// needing more memory than a project's pictures may take - is refused when it is chosen, with
// the reason; the paint object keeps what it had, and no key is made for it while recording.
TEST_F(PaintFiles, APictureAProjectCouldNotOpenAgainIsRefusedWhenChosen)
{
    constexpr int kWidest = AutoTilesData::sMaxTiles * Tile::sSize;
    const struct
    {
        const char* name;
        QSize size;
        // the budget of a project's pictures, none for the machine's
        qint64 budget;
        const char* told;
    } cases[] = {
        {"wider than a surface holds", {kWidest + 1, 64}, 0, "at most 32768 pixels a side"},
        {"past the memory budget",
         {512, 320},
         qint64(1) << 20,
         "A painted picture of 512 x 320 pixels needs at least 1.3 MB of memory, past the "
         "1.0 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelotest::clearShownMessages();
        // the machine as if it had twice the budget
        MemoryBudget::sSetForTests(2 * c.budget);
        const auto machine = qScopeGuard([] { MemoryBudget::sSetForTests(0); });
        Canvas* const scene = newShownScene();
        ASSERT_NE(scene, nullptr);
        CanvasWindow* const view = shownView();
        ASSERT_NE(view, nullptr);
        PaintBox* const box = addPaintBox(scene, {300, 300});
        // recording, with no key on the frame the picture would go to
        box->getSurface()->anim_setRecordingWithoutChangingKeys(true);
        const QRect before =
            box->getSurface()->getCurrentSurface()->tilesData().pixelBoundingRect();
        const QString picture = pictureFile(c.size.width(), c.size.height());
        loadFromImage(view, box, picture);
        const auto& messages = kelotest::shownMessages();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.first().whole().contains(c.told))
            << messages.first().whole().toStdString();
        EXPECT_EQ(box->getSurface()->getCurrentSurface()->tilesData().pixelBoundingRect(), before);
        EXPECT_FALSE(box->getSurface()->anim_hasKeys());
        ASSERT_TRUE(window().closeProject());
    }
}

// "New Empty Frame" on a paint object painted without keys, from the toolbar's "+" on a later
// frame, with N on the first, or before the object's visibility range begins: the drawing stays
// on the object's first frame and those after it up to the new one, as one undo step with it;
// deleting the new key in the keys view shows the drawing there again, and the project saved
// in either format opens with it.
TEST_F(PaintFiles, ANewEmptyFrameKeepsTheDrawingBeforeIt)
{
    const struct
    {
        const char* name;
        int frame;
        bool button;
        // the frame at which "Visibility Range" is chosen from the object's row menu, which starts
        // the range 5 frames before; -1 for none
        int rangeChosenAt;
        // where the drawing is kept, and where the empty frame goes, and the scene with it
        int drawingAt;
        int emptyAt;
    } cases[] = {
        {"the toolbar's + on frame 5", 5, true, -1, 0, 5},
        {"N on the first frame", 0, false, -1, 0, 1},
        {"the toolbar's + on frame 2, the range from frame 8", 2, true, 13, 8, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelotest::clearShownMessages();
        Canvas* const scene = newShownScene();
        ASSERT_NE(scene, nullptr);
        CanvasWindow* const view = shownView();
        TimelineWidget* const pane = shownPane();
        ASSERT_TRUE(view && pane);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        QTest::keyClick(&window(), Qt::Key_F5);
        ASSERT_EQ(document().getCanvasMode(), CanvasMode::paint);
        document().setPaintMode(PaintMode::normal);
        document().setBrushColor(Qt::black);
        const QPoint start = view->rect().center() - QPoint(100, 0);
        for (const int row : {-20, 20})
            stroke(view, start + QPoint(0, row));
        settle();
        ASSERT_EQ(scene->getContainedBoxesCount(), 1);
        PaintBox* const box = scene->getContainedBoxes().first()->toPaintBox();
        ASSERT_NE(box, nullptr);
        AnimatedSurface* const surface = box->getSurface();
        ASSERT_FALSE(surface->anim_hasKeys());
        const QImage drawing = surface->getSurface(0)->toImage(false);
        ASSERT_FALSE(drawing.isNull());
        if (c.rangeChosenAt >= 0) {
            for (int frame = 0; frame < c.rangeChosenAt; frame++)
                QTest::keyClick(&window(), Qt::Key_Right);
            BoxSingleWidget* const row = shownRowOf(box);
            ASSERT_NE(row, nullptr);
            row->layout()->activate();
            menuChoice = QStringList{"Visibility Range"};
            // the release goes to the open menu, not to the row
            kelotest::MouseDriver(row).press(row->nameArea()->geometry().center(), Qt::RightButton);
            settle();
            ASSERT_TRUE(box->hasDurationRectangle());
            ASSERT_EQ(box->getDurationRectangle()->getMinAbsFrame(), c.drawingAt);
            for (int frame = 0; frame < c.rangeChosenAt; frame++)
                QTest::keyClick(&window(), Qt::Key_Left);
            QTest::keyClick(&window(), Qt::Key_F5);
            ASSERT_TRUE(scene->getPaintTarget().hasLiveSurface());
        }

        for (int frame = 0; frame < c.frame; frame++)
            QTest::keyClick(&window(), Qt::Key_Right);
        ASSERT_EQ(scene->anim_getCurrentAbsFrame(), c.frame);
        if (c.button) {
            QToolBar* const toolBar = window().findChild<QToolBar*>();
            ASSERT_NE(toolBar, nullptr);
            QWidget* const button = toolBar->widgetForAction(window().newEmptyFrameEntry());
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(&window(), Qt::Key_N);
        }
        settle();
        const auto frames = [surface]() {
            QList<int> result;
            for (const auto key : surface->anim_getKeys())
                result << key->getRelFrame();
            return result;
        };
        ASSERT_EQ(frames(), QList<int>({c.drawingAt, c.emptyAt}));
        EXPECT_EQ(scene->anim_getCurrentAbsFrame(), c.emptyAt);
        EXPECT_TRUE(surface->getSurface(c.emptyAt)->toImage(false).isNull());
        EXPECT_EQ(surface->getSurface(c.drawingAt)->toImage(false), drawing);
        EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo New Empty Frame");
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(surface->anim_hasKeys()) << "one undo step";
        EXPECT_EQ(surface->getSurface(c.emptyAt)->toImage(false), drawing);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(frames(), QList<int>({c.drawingAt, c.emptyAt}));

        // the paint object's row opened, the new key clicked in the keys view and deleted
        BoxSingleWidget* const boxRow = kelotest::shownRowOf(*pane->boxesList(), box);
        ASSERT_NE(boxRow, nullptr);
        QTest::mouseClick(boxRow->contentButton(), Qt::LeftButton);
        settle();
        pane->setViewedFrameRange({0, 50});
        settle();
        BoxSingleWidget* const keysRow = kelotest::shownRowOf(*pane->boxesList(), surface);
        ASSERT_NE(keysRow, nullptr);
        KeysView* const keys = pane->keysView();
        const int h = kSizesUI::widget.get();
        const QPoint onKey(qRound(h / 2 + keys->frameToX(c.emptyAt)), keysRow->y() + h / 2);
        kelotest::MouseDriver(keys).click(onKey);
        ASSERT_EQ(surface->anim_getSelectedKeys().count(), 1);
        QTest::keyClick(&window(), Qt::Key_Delete);
        ASSERT_EQ(frames(), QList<int>({c.drawingAt}));
        for (const int frame : {c.drawingAt, c.emptyAt})
            EXPECT_EQ(surface->getSurface(frame)->toImage(false), drawing) << frame;

        for (const QString name : {"kept.kl", "kept.xkl"}) {
            SCOPED_TRACE(name.toStdString());
            chosen = path(name);
            window().saveFileAs();
            ASSERT_TRUE(window().closeProject());
            window().openFileDialog();
            chosen.clear();
            ASSERT_EQ(document().getScenes().count(), 1);
            Canvas* const read = document().getScenes().first().get();
            ASSERT_EQ(read->getContainedBoxesCount(), 1);
            AnimatedSurface* const readSurface =
                read->getContainedBoxes().first()->toPaintBox()->getSurface();
            for (const int frame : {c.drawingAt, c.emptyAt})
                EXPECT_EQ(readSurface->getSurface(frame)->toImage(false), drawing) << frame;
        }
        EXPECT_TRUE(kelotest::shownMessages().isEmpty());
        ASSERT_TRUE(window().closeProject());
    }
}

// The paint tool chosen before the project is replaced by File > New or File > Open, or before
// a scene is added or shown in the view, paints on the scene shown then as on the one before:
// a stroke there makes a paint object that holds it, with no message.
TEST_F(PaintFiles, ThePaintToolChosenBeforePaintsOnTheNextSceneShown)
{
    for (const QString name : {"First", "Second"})
        document().createNewScene()->prp_setName(name);
    window().saveFile(path("two scenes.kl"));
    ASSERT_TRUE(window().closeProject());
    // "OK" in the scene settings the command shows
    const auto okSceneDialog = [this] {
        SceneSettingsDialog* shown = nullptr;
        for (SceneSettingsDialog* const dialog : window().findChildren<SceneSettingsDialog*>())
            if (dialog->isVisible())
                shown = dialog;
        ASSERT_NE(shown, nullptr);
        QTest::mouseClick(shown->okButton(), Qt::LeftButton);
    };
    const auto openTwoScenes = [this] {
        chosen = path("two scenes.kl");
        menuEntry({"File", "Open..."})->trigger();
        chosen.clear();
    };
    const struct
    {
        const char* name;
        std::function<void()> command;
    } cases[] = {
        {"File > New...",
         [&] {
             menuEntry({"File", "New..."})->trigger();
             okSceneDialog();
         }},
        {"File > Open...", openTwoScenes},
        {"File > Open..., the other scene chosen in the view",
         [&] {
             openTwoScenes();
             settle();
             CanvasWindow* const view = shownView();
             ASSERT_NE(view, nullptr);
             const QString other =
                 view->getCurrentCanvas()->prp_getName() == "First" ? "Second" : "First";
             QWidget* node = view;
             while (node && !qobject_cast<CanvasWrapperNode*>(node))
                 node = node->parentWidget();
             ASSERT_NE(node, nullptr);
             QAction* const entry = kelotest::menuEntry(
                 static_cast<CanvasWrapperNode*>(node)->canvasMenuBar()->sceneChooser(), {other});
             ASSERT_NE(entry, nullptr);
             entry->trigger();
             ASSERT_EQ(view->getCurrentCanvas()->prp_getName(), other);
         }},
        {"Scene > New Scene...",
         [&] {
             menuEntry({"Scene", "New Scene..."})->trigger();
             okSceneDialog();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelotest::clearShownMessages();
        ASSERT_NE(newShownScene(), nullptr);
        QTest::keyClick(&window(), Qt::Key_F5);
        ASSERT_EQ(document().getCanvasMode(), CanvasMode::paint);
        document().setPaintMode(PaintMode::normal);
        c.command();
        settle();
        CanvasWindow* const view = shownView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        Canvas* const scene = view->getCurrentCanvas();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getContainedBoxesCount(), 0);
        stroke(view, view->rect().center() - QPoint(100, 0));
        settle();
        ASSERT_EQ(scene->getContainedBoxesCount(), 1) << "no paint object";
        PaintBox* const box = scene->getContainedBoxes().first()->toPaintBox();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->getSurface()->getCurrentSurface()->toImage(false).isNull())
            << "nothing drawn";
        EXPECT_TRUE(kelotest::shownMessages().isEmpty());
        document().setCanvasMode(CanvasMode::boxTransform);
        ASSERT_TRUE(window().closeProject());
    }
}

} // namespace
