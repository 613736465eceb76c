/*
 * Runs edits of a paint box's picture in another program, from starting the program to taking its
 * saved file back into the surface. A small test program takes the painting program's place;
 * environment variables tell it how to change and write the file, and it logs its arguments and
 * progress. They are therefore set before edit() starts it. Each test then waits for the log, a
 * reload or a shown message, and compares the surface's pixels, the exchange folder and the
 * messages with what was there before.
 */
#include "Paint/externalpaintapphandler.h"

#include "Boxes/paintbox.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/ksettings.h"
#include "canvas.h"
#include "document.h"
#include "typemenu.h"

#include "support/kelotest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Where the painted pixels of a surface lie, in surface pixels.
QRect paintedRect(const DrawableAutoTiledSurface& surface)
{
    // The image starts at the corner of the tile grid, not at surface pixel (0, 0), hence the
    // shift by zeroTilePos() at the end.
    const QImage image = surface.toImage(false).convertToFormat(QImage::Format_ARGB32);
    QRect rect;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            // A null rectangle united with a pixel is that pixel, so no first case is needed. A
            // surface without visible pixels gives an empty rectangle.
            if (qAlpha(image.pixel(x, y)))
                rect |= QRect(x, y, 1, 1);
        }
    }
    return rect.translated(-surface.zeroTilePos());
}

// Colour in the middle of the painted area, wherever that lies. For a 20 by 10 picture at the
// origin it is pixel (9, 4). The surface must have visible pixels.
QColor centreColour(const DrawableAutoTiledSurface& surface)
{
    const QImage image = surface.toImage(false).convertToFormat(QImage::Format_ARGB32);
    // Back from surface pixels to image pixels, undoing the shift made in paintedRect().
    const QRect rect = paintedRect(surface).translated(surface.zeroTilePos());
    return image.pixelColor(rect.center());
}

// Sets up a document with one scene and one paint box holding a red picture of 20 by 10 pixels.
// Red means untouched in these tests, and blue is what the test program paints.
class ExternalApps : public ::testing::Test
{
protected:
    ExternalApps()
    {
        scene = document.createNewScene();
        document.addVisibleScene(scene);
        box = SelfRef::sCreate<PaintBox>();
        scene->addContained(box);
        QImage red(20, 10, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        box->getSurface()->loadPixmap(red);
        // Closes the set-up as an action of its own, so that a later undo takes back the reload
        // and leaves the red picture.
        document.actionFinished();
        settings.krita = KELO_PAINT_STANDIN;
        qputenv("KELO_STANDIN_LOG", log.toUtf8());
        qputenv("KELO_STANDIN_EDIT", "move:0,0");
        qputenv("KELO_STANDIN_WRITE", "");
        // The messages outlive a single test, so those of earlier tests are dropped before any are
        // counted.
        kelotest::clearShownMessages();
    }
    ~ExternalApps() override
    {
        qunsetenv("KELO_STANDIN_EDIT");
        qunsetenv("KELO_STANDIN_WRITE");
    }

    DrawableAutoTiledSurface* surface() const { return box->getSurface()->getCurrentSurface(); }
    // Starts an edit and returns its handler, or null if the handler was destroyed during set-up.
    // The caller deletes it when done.
    ExternalPaintAppHandler* edit(const QString& name = "my box")
    {
        const auto handler = new ExternalPaintAppHandler(ExternalPaintAppHandler::Krita);
        // Follows the handler through setupFor(), after which the plain pointer might dangle.
        const QPointer<ExternalPaintAppHandler> alive = handler;
        handler->setupFor(box->getSurface(), name);
        return alive;
    }
    // waits for the handler's next reload
    bool reloaded(ExternalPaintAppHandler* handler)
    {
        bool done = false;
        const auto conn = QObject::connect(handler, &ExternalPaintAppHandler::reloaded,
                                           [&done]() { done = true; });
        const bool ok = kelotest::waitUntil([&]() { return done; }, 15000);
        // The lambda writes to a local variable, so the connection has to end before this returns,
        // also when the wait ran out.
        QObject::disconnect(conn);
        return ok;
    }
    // Lines the program has logged so far. The list is empty while there is no file yet, so it can
    // be polled from the start.
    QStringList logged() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // a copy of the stand-in program at the path under the test's folder
    QString standInUnder(const QString& path) const
    {
        return kelotest::copyProgram(KELO_PAINT_STANDIN, dir.filePath(path));
    }
    QStringList exchangeFiles() const
    {
        return QDir(ExternalPaintAppHandler::sExchangeDir()).entryList(QDir::Files);
    }

    kSettings settings{2, intKB(0), GpuVendor::unrecognized};
    // Declared before the document, which is built with it and so has to be destroyed first.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = nullptr;
    qsptr<PaintBox> box;
    QTemporaryDir dir;
    // Built from dir, so it has to be declared after it.
    const QString log = dir.filePath("args.log");
};

// A setting that names a program file is that program, blanks in its path and all; any
// other setting is a command line.
TEST_F(ExternalApps, TheFileIsOneArgumentInsideTheExchangeFolder)
{
    qputenv("KELO_STANDIN_EDIT", "");
    const QString spaced = standInUnder("My Apps/paint stand-in");
    const auto quoted = [](const QString& path) { return "\"" + path + "\""; };
    const struct
    {
        QString setting;
        QString name;
        // Arguments expected ahead of the file's path, taken from the setting.
        QStringList before;
        // How the file's name starts. Each character of the box's name that is neither letter nor
        // digit becomes one underscore, so the 8 characters between "id" and "x" give 8 of them
        // and no path separator is left. A name is cut at 64 characters, and an empty one becomes
        // "Paint".
        QString file;
    } cases[] = {
        {KELO_PAINT_STANDIN, "a\"b $(id) ../../x", {}, "a_b___id________x_0"},
        {quoted(KELO_PAINT_STANDIN) + " --flag \"two words\"",
         "",
         {"--flag", "two words"},
         "Paint_0"},
        {QString(KELO_PAINT_STANDIN), QString(80, 'n'), {}, QString(64, 'n') + "_0"},
        {spaced, "", {}, "Paint_0"},
        {quoted(spaced) + " --new", "", {"--new"}, "Paint_0"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        // The log of the last case already holds a "---", which would end the wait below too
        // early.
        QFile::remove(log);
        settings.krita = each.setting;
        const auto handler = edit(each.name);
        ASSERT_TRUE(handler);
        // The program writes this line after its arguments, so once it is there the list is
        // complete.
        ASSERT_TRUE(kelotest::waitUntil([&]() { return logged().contains("---"); }, 15000));
        const QStringList args = logged().mid(0, logged().indexOf("---"));
        // Comparing whole lists also shows a path that was split at a blank or an argument too
        // many.
        ASSERT_EQ(args, each.before + QStringList{handler->filePath()});
        const QFileInfo file(handler->filePath());
        EXPECT_EQ(file.absolutePath(),
                  QFileInfo(ExternalPaintAppHandler::sExchangeDir()).absoluteFilePath());
        EXPECT_TRUE(QDir(file.absolutePath()).dirName().startsWith("kelo_paint"));
        EXPECT_TRUE(file.fileName().startsWith(each.file)) << file.fileName().toStdString();
        EXPECT_TRUE(file.fileName().endsWith(".ora"));
        EXPECT_TRUE(QFile::exists(handler->filePath()));
        // The path is still needed after this, which is why it is read from the QFileInfo below
        // and not from the handler.
        delete handler;
        EXPECT_FALSE(QFile::exists(file.filePath())) << "the file goes with its handler";
    }
}

TEST_F(ExternalApps, AProgramThatCannotBeFoundIsReportedLeavingNoFile)
{
    // a file that is no program, whose path holds a blank
    const QString notAProgram = dir.filePath("My Apps/notes.txt");
    ASSERT_TRUE(QDir(dir.path()).mkpath("My Apps"));
    QFile notes(notAProgram);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    for (const QString& setting : {QString("kelo-no-such-paint-program --new"), notAProgram}) {
        SCOPED_TRACE(setting.toStdString());
        kelotest::clearShownMessages();
        settings.krita = setting;
        // Compared as a list afterwards, so files already in the folder do no harm.
        const QStringList before = exchangeFiles();
        const QPointer<ExternalPaintAppHandler> handler = edit();
        ASSERT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_EQ(kelotest::shownMessages().first().text,
                  "Could not open Krita using \"" + setting +
                      "\".\n"
                      "Make sure the path to Krita executable is valid.");
        EXPECT_EQ(exchangeFiles(), before);
        // Objects marked with deleteLater() are only destroyed by the event loop, which isn't
        // running here, so those events are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(handler);
    }
}

TEST_F(ExternalApps, SavedChangesComeBackWhereThePivotSaysAsOneUndoStep)
{
    const struct
    {
        const char* edit;
        const char* write;
        // How far the painted area should have moved from where it was before the edit.
        QPoint moved;
        // The one message expected, or null where there must be none. With a message the picture
        // is still taken, but its place isn't checked.
        const char* message;
    } cases[] = {
        {"move:10,-5", "", {10, -5}, nullptr},
        // far from the origin, as a surface may be
        {"move:40000,0", "", {40000, 0}, nullptr},
        {"grow:30", "rename", {0, 0}, nullptr},
        {"move:3,4", "twostep", {3, 4}, nullptr},
        {"move:2,1", "attrib", {2, 1}, nullptr},
        {"nopivot", "", {0, 0}, "Could not find the pivot layer"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.edit);
        kelotest::clearShownMessages();
        qputenv("KELO_STANDIN_EDIT", each.edit);
        qputenv("KELO_STANDIN_WRITE", each.write);
        QFile::remove(log);
        // Measured anew for each case, as the undo at the end of the last one should have put the
        // picture back.
        const QRect before = paintedRect(*surface());
        const auto handler = edit();
        ASSERT_TRUE(handler);
        int reloads = 0;
        const auto counting = QObject::connect(handler, &ExternalPaintAppHandler::reloaded,
                                               [&reloads]() { reloads++; });
        // The counter is a local variable, and a failed ASSERT returns early, so the guard ends
        // the connection on each way out.
        const auto stopCounting = qScopeGuard([counting]() { QObject::disconnect(counting); });
        ASSERT_TRUE(reloaded(handler));
        // one save is one reload, whatever else the program does to the file after it
        ASSERT_TRUE(kelotest::waitUntil([&]() { return logged().contains("saved"); }, 15000));
        // The result is left unused on purpose: this only gives a second reload time to arrive
        // before the count is checked.
        kelotest::waitUntil([&reloads]() { return reloads > 1; }, 500);
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(centreColour(*surface()), QColor(Qt::blue));
        if (each.message) {
            ASSERT_EQ(kelotest::shownMessages().count(), 1);
            EXPECT_EQ(kelotest::shownMessages().first().text, each.message);
        } else {
            EXPECT_TRUE(kelotest::shownMessages().isEmpty());
            // The red picture covers (0, 0) to (19, 9), so after "move:10,-5" the blue one has to
            // cover (10, -5) to (29, 4).
            EXPECT_EQ(paintedRect(*surface()), before.translated(each.moved));
        }
        // A single undo has to bring back both the colour and the place, which also readies the
        // surface for the next case.
        scene->undo();
        EXPECT_EQ(centreColour(*surface()), QColor(Qt::red)) << "one undo step";
        EXPECT_EQ(paintedRect(*surface()), before);
        delete handler;
    }
}

TEST_F(ExternalApps, WithoutTheImageLayerNothingChanges)
{
    qputenv("KELO_STANDIN_EDIT", "noimage");
    const auto handler = edit();
    // No reload is to be expected here, so the message is what shows that the saved file was dealt
    // with.
    ASSERT_TRUE(kelotest::waitUntil([&]() { return !kelotest::shownMessages().isEmpty(); }, 15000));
    EXPECT_EQ(kelotest::shownMessages().first().text, "Could not find the image layer");
    EXPECT_EQ(centreColour(*surface()), QColor(Qt::red));
    delete handler;
}

// A picture the program's layers put where a project could not read it back, so far that its
// pixels would leave int, is not taken: the project would not open again.
TEST_F(ExternalApps, APictureMovedWhereNoSurfaceLiesIsNotTaken)
{
    // The offset itself still fits an int. It lies 2000000000 / 64 = 31250000 tiles to the right,
    // the tile named in the message.
    qputenv("KELO_STANDIN_EDIT", "move:2000000000,0");
    const QRect before = paintedRect(*surface());
    const auto handler = edit();
    ASSERT_TRUE(kelotest::waitUntil([&]() { return !kelotest::shownMessages().isEmpty(); }, 15000));
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains(
        "tiles at tile (31250000, 0): a painted surface is at most 512 tiles"))
        << kelotest::shownMessages().first().text.toStdString();
    EXPECT_EQ(centreColour(*surface()), QColor(Qt::red));
    EXPECT_EQ(paintedRect(*surface()), before);
    delete handler;
}

TEST_F(ExternalApps, ASecondEditOfTheSurfaceReplacesTheFirst)
{
    qputenv("KELO_STANDIN_EDIT", "");
    const QPointer<ExternalPaintAppHandler> first = edit();
    ASSERT_TRUE(first);
    // Copied now, because the first handler is gone once the second edit starts.
    const QString firstFile = first->filePath();
    const auto second = edit();
    // Gone as soon as edit() returns, without the event loop having to run.
    EXPECT_FALSE(first);
    EXPECT_FALSE(QFile::exists(firstFile));
    EXPECT_EQ(ExternalPaintAppHandler::sHandlerFor(surface()), second);
    delete second;
}

TEST_F(ExternalApps, ASurfaceSwappedOutWhileEditedIsLoadedBeforeTheReload)
{
    qputenv("KELO_STANDIN_EDIT", "move:2,0");
    // Holds the program back, so that the surface can be swapped out before the changed file
    // arrives.
    qputenv("KELO_STANDIN_DELAY", "1500");
    const QRect before = paintedRect(*surface());
    const auto handler = edit();
    DrawableAutoTiledSurface* const edited = surface();
    ASSERT_TRUE(edited->scheduleSaveToTmpFile());
    // The memory may only be freed once the data is in the file, or there would be nothing to load
    // it from.
    ASSERT_TRUE(kelotest::waitUntil([&]() { return edited->storesDataInTmpFile(); }));
    edited->free_RAM_k();
    ASSERT_FALSE(edited->storesDataInMemory());
    ASSERT_TRUE(reloaded(handler));
    // The fixture doesn't clear this variable, so later tests would be slowed by it.
    qunsetenv("KELO_STANDIN_DELAY");
    ASSERT_TRUE(edited->storesDataInMemory());
    EXPECT_EQ(paintedRect(*edited), before.translated(2, 0));
    delete handler;
}

TEST_F(ExternalApps, EditListsOnlyTheProgramsThatAreSet)
{
    const struct
    {
        QString gimp;
        QString mypaint;
        QString krita;
        // Entries expected in the Edit menu, in order. A setting of blanks alone counts as not
        // set, as the last case shows for Krita.
        QStringList entries;
    } cases[] = {
        {"", "", "", {}},
        {"", "", "krita", {"Krita"}},
        {"gimp", "flatpak run x", " ", {"Gimp", "MyPaint"}},
    };
    box->selectionChangeTriggered(false);
    for (const auto& each : cases) {
        settings.gimp = each.gimp;
        settings.mypaint = each.mypaint;
        settings.krita = each.krita;
        // A new menu for each case, so that entries don't pile up.
        QMenu qMenu;
        TypeMenu<Property> menu(&qMenu, scene, nullptr);
        box->setupCanvasMenu(&menu);
        QAction* editEntry = nullptr;
        for (const auto action : qMenu.actions()) {
            if (action->text() == "Edit")
                editEntry = action;
        }
        ASSERT_TRUE(editEntry);
        QStringList entries;
        for (const auto action : editEntry->menu()->actions())
            entries << action->text();
        EXPECT_EQ(entries, each.entries);
        // The submenu is there even without programs, but then it is hidden.
        EXPECT_EQ(editEntry->isVisible(), !each.entries.isEmpty());
    }
}

} // namespace
