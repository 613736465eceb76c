/*
 * Drives the files dock with mouse, drag and drop events and checks what it shows and what stays
 * registered. The fixture gives the dock a registry, and a file gets its row when addFile asks the
 * registry for a handler. The tests then read rows, selection, heights and grabbed pixels back
 * from the visible part of the list. Changes reach the rows through posted events, so a settle has
 * to come between a change and its check. Menus are answered by a hook, which has to be put back
 * because it is set globally.
 */
#include "app/GUI/mousedriver.h"
#include "app/GUI/shellfixture.h"

#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/svgfilecachehandler.h"
#include "GUI/ObjectTree/filesourcelist.h"
#include "GUI/ObjectTree/filesourcewidget.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/kelotest.h"
#include "undoredostack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>

#include <memory>

namespace {

using kelotest::MouseDriver;
using kelotest::ShellTest;

// A files dock over a registry of its own, with linked SVG files that exist or not.
class FilesDockTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as the connection below already needs its document().
        ShellTest::SetUp();
        files = std::make_unique<FilesHandler>();
        dock = std::make_unique<FileSourceList>();
        // alone, the dock has the test as the holder of the document
        QObject::connect(dock.get(), &FileSourceList::editFinished, &document(),
                         &Document::actionFinished);
        showExposed(dock.get(), {300, 200});
    }
    void TearDown() override
    {
        // The dock goes while the registry behind it still exists, and both go before the base is
        // torn down.
        dock.reset();
        files.reset();
        ShellTest::TearDown();
    }
    // a linked file, written to disk unless missing
    void addFile(const QString& name, bool missing = false)
    {
        const QString path = kelotest::homeDir() + "/" + name;
        // A missing file skips only the writing. It is still registered below, so it gets a row
        // with nothing on disk behind it. The QFile closes at the end of this block, so the text
        // is on disk before the handler is asked for.
        if (!missing) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
        }
        // Asking for the handler is what registers the path. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_NE(files->getFileHandler<SvgFileCacheHandler>(path), nullptr);
        settle();
    }
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    FileSourceListVisibleWidget* part() const { return dock->list()->visiblePart(); }
    FileSourceWidget* row(int i) const
    {
        // The index counts row widgets from the top, not files, and at() needs it to be in range.
        // Rows without an entry count too.
        return static_cast<FileSourceWidget*>(part()->rows().at(i));
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (int i = 0; i < part()->rows().count(); i++) {
            // A spare row has no entry, so the pointer is tested before the selection is read.
            const auto entry = row(i)->targetAbstraction();
            if (entry && entry->isSelected())
                rows << i;
        }
        return rows;
    }
    static bool hasRed(const QImage& image)
    {
        for (int y = 0; y < image.height(); y++) {
            for (int x = 0; x < image.width(); x++) {
                const QColor c = image.pixelColor(x, y);
                // One pixel is enough. Pure red (255, 0, 0) passes, while white or light grey
                // fails on green and blue, so ordinary text and background do not count.
                if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        }
        return false;
    }

    std::unique_ptr<FilesHandler> files;
    std::unique_ptr<FileSourceList> dock;
};

TEST_F(FilesDockTest, TheListIsHalfARowTallerThanItsEntries)
{
    // With no entries only the half row is left: 0 * 20 + 10.
    EXPECT_EQ(dock->list()->height(), 10);
    for (const char* name : {"a.svg", "b.svg", "c.svg"})
        addFile(name);
    // Three rows of 20 and the half row: 3 * 20 + 10 = 70.
    EXPECT_EQ(dock->list()->height(), 70);
    EXPECT_EQ(row(2)->toolTip(), kelotest::homeDir() + "/c.svg");
    // The dock is tall enough for more rows than there are entries, so a fourth widget exists but
    // stays hidden.
    EXPECT_TRUE(row(3)->isHidden());
}

TEST_F(FilesDockTest, AMissingFileIsRedAndANarrowRowPaintsNothing)
{
    addFile("present.svg");
    addFile("missing.svg", true);
    EXPECT_FALSE(hasRed(row(0)->grab().toImage()));
    EXPECT_TRUE(hasRed(row(1)->grab().toImage()));
    // The row that was just seen to be red is cut to 40 pixels, so the width alone accounts for
    // the change.
    row(1)->setFixedWidth(2 * 20);
    const QImage narrow = row(1)->grab().toImage();
    EXPECT_FALSE(hasRed(narrow));
}

TEST_F(FilesDockTest, ClicksSelectAndTheMenuFollowsTheSelection)
{
    for (const char* name : {"a.svg", "b.svg", "c.svg"})
        addFile(name);
    QStringList shown;
    // The hook receives the menu and notes its entries. Returning null picks none of them, so the
    // menus here change nothing. It writes to a local list by reference and must be gone before
    // the test returns.
    const auto old = ModalHooks::sSetMenuHook([&shown](QMenu* menu, const QPoint&) {
        shown.clear();
        for (QAction* const action : menu->actions()) {
            if (!action->isSeparator())
                shown << action->text();
        }
        return nullptr;
    });
    const QPoint at(40, 10);
    MouseDriver(row(0)).click(at);
    MouseDriver(row(2)).click(at, Qt::LeftButton, Qt::ShiftModifier);
    // Shift adds one row and not a range: row 1, between the two, stays out.
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    // a right click on a selected row keeps the selection
    MouseDriver(row(2)).click(at, Qt::RightButton);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(shown, (QStringList{"Reload", "Delete"}));
    // on an unselected row it selects that row alone
    MouseDriver(row(1)).click(at, Qt::RightButton);
    EXPECT_EQ(selectedRows(), (QList<int>{1}));
    // "Replace..." is there for a single selected entry, but was missing above with two.
    EXPECT_EQ(shown, (QStringList{"Reload", "Replace...", "Delete"}));
    // Shift on a selected row takes it away
    MouseDriver(row(1)).click(at, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(selectedRows().isEmpty());
    ModalHooks::sSetMenuHook(old);
}

TEST_F(FilesDockTest, DeleteVisitsEverySelectedEntryOnceAsTheSelectionShrinks)
{
    for (const char* name : {"a.svg", "b.svg", "c.svg", "d.svg"})
        addFile(name);
    const auto old = ModalHooks::sSetMenuHook([](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* const action : menu->actions()) {
            if (action->text() == "Delete")
                return action;
        }
        return nullptr;
    });
    const QPoint at(40, 10);
    MouseDriver(row(0)).click(at);
    MouseDriver(row(1)).click(at, Qt::LeftButton, Qt::ShiftModifier);
    MouseDriver(row(3)).click(at, Qt::LeftButton, Qt::ShiftModifier);
    // The click lands on one of three selected rows and keeps them all, so Delete acts on a, b and
    // d. Only c, at index 2, was left out.
    MouseDriver(row(3)).click(at, Qt::RightButton);
    ModalHooks::sSetMenuHook(old);
    settle();
    // ASSERT stops the test here, as first() on an empty list would be invalid.
    ASSERT_EQ(files->handlers().count(), 1);
    EXPECT_EQ(files->handlers().first()->path(), kelotest::homeDir() + "/c.svg");
    EXPECT_TRUE(part()->selected().isEmpty());
    // One entry is left: 20 + 10 = 30.
    EXPECT_EQ(dock->list()->height(), 30);
}

TEST_F(FilesDockTest, ADroppedTextFileRegistersNothingAndStillEndsTheAction)
{
    Canvas* const scene = newScene();
    document().addVisibleScene(scene);
    // The two functions do nothing. The entry is there only to leave the stack with an open set.
    scene->getUndoRedoStack()->addUndoRedo(
        "pending", []() {}, []() {});
    const QString path = kelotest::homeDir() + "/notes.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dock->viewport(), &enter);
    // The dock accepts the drag although the file is plain text, so the file is turned down only
    // at the drop.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dock->viewport(), &drop);
    // Nothing was registered, yet editFinished is still due. SetUp ties it to the document's
    // actionFinished, which is what closes the open set.
    EXPECT_TRUE(files->handlers().isEmpty());
    // the pending entry was closed into a set of its own
    EXPECT_FALSE(scene->getUndoRedoStack()->recording());
    document().removeVisibleScene(scene);
}

} // namespace
