/*
 * Runs one round trip of a paint object through an outside program: settings and environment
 * first, then a scene with a red picture, then the menu, then a wait for blue pixels. The menu
 * hook makes the choice while the right click is handled, and the handler found by the box's
 * surface links that surface to the exchanged file. The log written by the started program is read
 * only after the new colour has shown up.
 */
#include "app/GUI/canvaswindowfixture.h"
#include "app/GUI/mainwindowfixture.h"
#include "app/GUI/mousedriver.h"

#include "Boxes/paintbox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Paint/externalpaintapphandler.h"
#include "Private/ksettings.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/kelotest.h"
#include "support/menuentry.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

using kelotest::MainWindowTest;

namespace {

// The colour the surface holds at the point of the picture it was given.
QColor colourAt(DrawableAutoTiledSurface* const surface, const QPoint& point)
{
    // The image need not begin at the surface's pixel 0,0, so the point is shifted by where that
    // pixel lies in the image.
    return surface->toImage(false).pixelColor(surface->zeroTilePos() + point);
}

// A right click on a paint object in the window's canvas, "Edit" > "Krita" with Krita's
// program a stand-in in a folder whose path holds a blank: the stand-in gets the frame's
// file, paints it blue and saves it, and the blue comes back into the paint object.
TEST_F(MainWindowTest, EditInAnOutsideProgramFromTheCanvasMenuBringsItsChangeBack)
{
    QTemporaryDir dir;
    const QString standIn =
        kelotest::copyProgram(KELO_PAINT_STANDIN, dir.filePath("My Apps/paint stand-in"));
    const QString log = dir.filePath("args.log");
    const QString oldKrita = kSettings::sInstance->krita;
    kSettings::sInstance->krita = standIn;
    // Set before the menu is used, as a child process gets its copy of the environment when it
    // starts.
    qputenv("KELO_STANDIN_LOG", log.toUtf8());
    qputenv("KELO_STANDIN_EDIT", "move:10,-5");
    // The setting, the environment and the hook outlive this test, so the guard puts them back
    // even when an ASSERT returns early.
    const auto restore = qScopeGuard([&]() {
        kSettings::sInstance->krita = oldKrita;
        qunsetenv("KELO_STANDIN_LOG");
        qunsetenv("KELO_STANDIN_EDIT");
        ModalHooks::sSetMenuHook({});
    });

    Canvas* const scene = document().createNewScene();
    document().setActiveScene(scene);
    document().setCanvasMode(CanvasMode::boxTransform);
    const auto box = SelfRef::sCreate<PaintBox>();
    QImage red(80, 60, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    box->getSurface()->loadPixmap(red);
    box->moveByRel(QPointF(400, 300));
    scene->addContained(box);
    document().actionFinished();
    settle();
    const auto view = window().findChild<CanvasWindow*>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getCurrentCanvas(), scene);

    ModalHooks::sSetMenuHook([](QMenu* menu, const QPoint&) -> QAction* {
        QAction* const krita = kelotest::menuEntry(menu, {"Edit", "Krita"});
        if (krita)
            krita->trigger();
        // Null when the entry is not found; nothing is triggered then, and the check for a handler
        // below stops the test.
        return krita;
    });
    const QPoint at = kelotest::pointOn(view, box.get());
    kelotest::MouseDriver mouse(view);
    mouse.move(at);
    mouse.click(at, Qt::RightButton);
    EXPECT_TRUE(box->isSelected());

    DrawableAutoTiledSurface* const surface = box->getSurface()->getCurrentSurface();
    ExternalPaintAppHandler* const handler = ExternalPaintAppHandler::sHandlerFor(surface);
    ASSERT_NE(handler, nullptr) << "no program started";
    // The program runs in its own process, so the surface is polled for up to 15 seconds. The
    // point 40,30 is the middle of the 80 x 60 picture, which was filled red, so blue there has to
    // come from the edit.
    EXPECT_TRUE(kelotest::waitUntil(
        [&]() {
            return colourAt(surface, {40, 30}) == Qt::blue;
        },
        15000))
        << "the program's change did not come back";
    QFile args(log);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n').first(), handler->filePath());
    EXPECT_EQ(QFileInfo(handler->filePath()).absolutePath(),
              QFileInfo(ExternalPaintAppHandler::sExchangeDir()).absoluteFilePath());
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    // Deleted last, as the checks above still ask it for the file's path.
    delete handler;
}

} // namespace
