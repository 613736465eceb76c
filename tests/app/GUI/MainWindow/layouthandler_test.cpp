/*
 * Checks the list of layouts that LayoutHandler keeps: custom ones in front, then one for each
 * scene, newest first. Tests change it through the buttons, the handler's own calls or the
 * document's scenes, and read it back with names() and current(), which also compare the handler
 * with its combo box and its two stacks. Saving and reading are run through a table of two
 * formats, so that both obey the same rules. A read is wrapped in a LayoutReadGuard where it may
 * have to be undone: without commit() the guard restores the earlier layouts.
 */
#include "app/GUI/shellfixture.h"

#include "GUI/MainWindow/basewrappernode.h"
#include "GUI/MainWindow/canvaswrappernode.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/MainWindow/widgetstacknode.h"
#include "GUI/editablecombobox.h"
#include "GUI/scenechooser.h"
#include "Private/projectfileio.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "canvas.h"
#include "document.h"
#include "support/streams.h"

#include <QDomDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using kelotest::ShellTest;

class LayoutHandlerTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mHandler = std::make_unique<LayoutHandler>(document(), nullptr);
    }
    void TearDown() override
    {
        // The handler was built on the document, so it is destroyed before the base fixture tears
        // down.
        mHandler.reset();
        ShellTest::TearDown();
    }

    // the layouts' names, checked against the combo box's entries
    static QStringList names(const LayoutHandler& handler)
    {
        QStringList result;
        for (int i = 0; i < handler.count(); i++) {
            result << handler.layoutAt(i).fName;
            EXPECT_EQ(handler.comboBox()->itemText(i), result.last());
        }
        return result;
    }
    QStringList names() const { return names(*mHandler); }
    // the current index, checked against what the combo box and both stacks show
    static int current(const LayoutHandler& handler)
    {
        // With no layouts the index is -1, which is also what an empty combo box and an empty
        // stacked widget report.
        const int index = handler.currentIndex();
        EXPECT_EQ(handler.comboBox()->currentIndex(), index);
        EXPECT_EQ(handler.canvasStack()->currentIndex(), index);
        EXPECT_EQ(handler.timelineStack()->currentIndex(), index);
        return index;
    }
    int current() const { return current(*mHandler); }
    // Finds the button by its object name, so a renamed button fails here. The assertion leaves
    // this helper alone; the calling test runs on.
    void press(const char* objectName) const
    {
        const auto button = mHandler->comboWidget()->findChild<QPushButton*>(objectName);
        ASSERT_TRUE(button);
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    void add() const { press("addCanvasButton"); }
    void removeCurrent() const { press("removeCanvasButton"); }
    // Null has two meanings: the side holds something other than a single canvas pane, such as a
    // split or a timeline, or the pane shows no scene.
    static Canvas* paneScene(const BaseWrapperNode* root)
    {
        const auto pane = dynamic_cast<CanvasWrapperNode*>(root->child());
        return pane ? pane->canvasWindow()->getCurrentCanvas() : nullptr;
    }

    std::unique_ptr<LayoutHandler> mHandler;
};

TEST_F(LayoutHandlerTest, AddAndRemoveCustomLayouts)
{
    add();
    EXPECT_EQ(names(), QStringList({"Layout 0"}));
    EXPECT_EQ(current(), 0);
    // Each new layout goes to the front and becomes current, so the numbers in the names run
    // downwards while the index stays 0.
    add();
    add();
    EXPECT_EQ(names(), QStringList({"Layout 2", "Layout 1", "Layout 0"}));
    EXPECT_EQ(current(), 0);

    // Removing the first entry leaves index 0 current, now naming "Layout 1".
    removeCurrent();
    EXPECT_EQ(names(), QStringList({"Layout 1", "Layout 0"}));
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(mHandler->customCount(), 2);

    // The first removal takes "Layout 0" at index 1, the second the "Layout 1" that is left.
    mHandler->setCurrent(1);
    removeCurrent();
    removeCurrent();
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(mHandler->customCount(), 0);
    // Pressing remove with nothing left must change nothing.
    removeCurrent();
    EXPECT_EQ(current(), -1);
}

TEST_F(LayoutHandlerTest, SceneLayoutsFollowTheirScenes)
{
    add();
    Canvas* const older = newNamedScene("Older");
    Canvas* const newer = newNamedScene("Newer");
    // newest scene first, behind the custom layouts, made current
    EXPECT_EQ(names(), QStringList({"Layout 0", "Newer", "Older"}));
    EXPECT_EQ(current(), 1);

    // The scene is renamed directly, not through the handler, and is not the current one; its
    // entry must follow all the same.
    older->prp_setName("Renamed");
    EXPECT_EQ(names(), QStringList({"Layout 0", "Newer", "Renamed"}));

    // a scene layout's new name is its scene's, one undoable step
    mHandler->renameCurrent("Typed");
    EXPECT_EQ(newer->prp_getName(), "Typed");
    EXPECT_EQ(names(), QStringList({"Layout 0", "Typed", "Renamed"}));
    // closed by the document only for a scene on screen
    newer->newUndoRedoSet();
    // The handler must also hear of a name that an undo puts back.
    newer->undo();
    EXPECT_EQ(newer->prp_getName(), "Newer");
    EXPECT_EQ(names(), QStringList({"Layout 0", "Newer", "Renamed"}));

    // "x" on a scene layout gives it back one pane per side on its scene
    CanvasBaseWrapperNode* const canvasSide = mHandler->layoutAt(1).fCanvas;
    // After the split the canvas side holds a stack instead of a pane, so paneScene() can tell
    // whether the reset took place.
    dynamic_cast<WidgetWrapperNode*>(canvasSide->child())->splitVertically();
    removeCurrent();
    // Lets widgets waiting for deletion go before the new state is inspected.
    runDeferredDeletes();
    // A scene's layout is reset rather than removed, so the count stays 3 as long as its scene
    // exists.
    EXPECT_EQ(names().count(), 3);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(paneScene(canvasSide), newer);
    // Null because the timeline side's child is not a canvas pane.
    EXPECT_EQ(paneScene(mHandler->layoutAt(1).fTimeline), nullptr);

    // removing the current scene shows the entry before it
    document().removeScene(document().getScenes().back());
    EXPECT_EQ(names(), QStringList({"Layout 0", "Renamed"}));
    EXPECT_EQ(current(), 0);
    // Clears from an index other than 0, so that the current index has to move as well.
    mHandler->setCurrent(1);
    mHandler->clear();
    EXPECT_EQ(mHandler->count(), 0);
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(mHandler->customCount(), 0);
}

// Both formats of the layout section: the stream's and the text of "UI/layouts.xml".
struct Format
{
    const char* name;
    // Returns the whole layout section as bytes, so that tests can treat the stream and the XML
    // alike.
    std::function<QByteArray(const LayoutHandler&)> write;
    // Adds what the bytes hold to the handler given; it does not empty it first.
    std::function<void(LayoutHandler&, const QByteArray&)> read;
};

// The stream format has to stay first: the test of failed reads takes it by index 0.
const Format kFormats[] = {
    {"kl",
     [](const LayoutHandler& handler) {
         return kelotest::written([&](kWriteStream& dst) { handler.write(dst); });
     },
     [](LayoutHandler& handler, const QByteArray& bytes) {
         kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                            [&](kReadStream& src) { handler.read(src); });
     }},
    {"xkl",
     [](const LayoutHandler& handler) {
         RuntimeIdToWriteId ids;
         return handler.writeXKL(ids).toByteArray(1);
     },
     [](LayoutHandler& handler, const QByteArray& bytes) {
         QDomDocument doc;
         // The assertion returns from this lambda only; the test goes on and fails at its
         // comparisons.
         ASSERT_TRUE(doc.setContent(bytes));
         XklReadBoxesHandler boxes;
         RuntimeIdToWriteId ids;
         handler.readXKL(doc, boxes, ids);
     }},
};

TEST_F(LayoutHandlerTest, CustomLayoutsAndTheCurrentOneComeBackInOrder)
{
    for (const Format& format : kFormats) {
        // The second format starts from an empty list again, or the layouts of the first would be
        // written too.
        mHandler->clear();
        for (const QString name : {"Z", "Y", "X"}) {
            // Each new layout goes to the front, so making Z, Y and X gives the order X, Y, Z.
            mHandler->newEmpty();
            mHandler->renameCurrent(name);
        }
        // Splits "Y", so that the round trip has to carry a nested pane as well as names.
        dynamic_cast<WidgetWrapperNode*>(mHandler->layoutAt(1).fCanvas->child())
            ->splitHorizontally();
        mHandler->setCurrent(1);
        const QByteArray bytes = format.write(*mHandler);

        // A separate handler that starts empty: what it shows afterwards came from the bytes.
        LayoutHandler read(document(), nullptr);
        format.read(read, bytes);
        EXPECT_EQ(names(read), QStringList({"X", "Y", "Z"})) << format.name;
        EXPECT_EQ(current(read), 1) << format.name;
        EXPECT_EQ(read.customCount(), 3);
        EXPECT_TRUE(dynamic_cast<HWidgetStackNode*>(read.layoutAt(1).fCanvas->child()))
            << format.name;
    }
}

TEST_F(LayoutHandlerTest, AnImportedCurrentSceneLayoutMovesBehindTheCustomLayoutsThere)
{
    LayoutHandler target(document(), nullptr);
    target.newEmpty();
    target.newEmpty();
    newNamedScene("First");
    newNamedScene("Second");
    mHandler->newEmpty();
    // K' = 1 custom layout, the current one is the second scene layout at K' + 1
    mHandler->setCurrent(2);
    ASSERT_EQ(names(), QStringList({"Layout 0", "Second", "First"}));
    // The current layout belongs to scene "First", so this renames the scene, and the target
    // handler shows the new name as well.
    mHandler->renameCurrent("Kept");

    for (const Format& format : kFormats) {
        const QByteArray bytes = format.write(*mHandler);
        LayoutReadGuard guard(target);
        format.read(target, bytes);
        // The one custom layout read goes before the target's two. The scene layouts are not
        // doubled, since the read ones belong to scenes that already have an entry.
        EXPECT_EQ(names(target),
                  QStringList({"Layout 0", "Layout 1", "Layout 0", "Second", "Kept"}))
            << format.name;
        // The current layout was the second scene layout, so behind 1 + 2 = 3 custom ones it is at
        // 3 + 1 = 4.
        EXPECT_EQ(current(target), 4) << format.name;
        // undone, so that the next format reads into the same layouts
    }
}

TEST_F(LayoutHandlerTest, AFailedReadLeavesTheLayoutsAsTheyWere)
{
    mHandler->newEmpty();
    mHandler->renameCurrent("Mine");
    newNamedScene("Scene");
    mHandler->setCurrent(0);
    const QByteArray valid = kFormats[0].write(*mHandler);
    // Keeps bytes available behind the bad value, so that a case fails with its own message and
    // not at the end of the data.
    const QByteArray padding(256, '\0');

    struct Case
    {
        const char* name;
        QByteArray bytes;
        // A part of the expected message. An empty one is found in any text, so the truncated case
        // asks just for some failure.
        std::string failure;
    };
    // The bytes follow the stream's order: number of custom layouts, then each one's name and
    // nodes, number of scene layouts, current index. In the third case the stored 7 is reported as
    // 8 because the handler's own custom layout "Mine" comes before it, and the 2 are "Mine" and
    // "Scene".
    const Case cases[] = {
        {"node type 7",
         kelotest::written([](kWriteStream& dst) { dst << 1 << QString("New") << 7; }) + padding,
         "Invalid WrapperNodeType, data corrupted"},
        {"more scene layouts than scenes",
         kelotest::written([](kWriteStream& dst) { dst << 0 << 2; }) + padding,
         "The layouts name 2 scene layouts, but 1 scenes have one"},
        {"a current index naming no layout",
         kelotest::written([](kWriteStream& dst) { dst << 0 << 0 << 7; }),
         "The current layout 8 names no layout of 2"},
        {"truncated", valid.left(valid.size() - 2), ""},
    };
    for (const Case& c : cases) {
        // The guard lives inside the lambda, so it has already put the layouts back when they are
        // compared. The error skips commit().
        const std::string failure = kelotest::failureOf([&] {
            LayoutReadGuard guard(*mHandler);
            kFormats[0].read(*mHandler, c.bytes);
            guard.commit();
        });
        EXPECT_FALSE(failure.empty()) << c.name;
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.name << ": " << failure;
        EXPECT_EQ(names(), QStringList({"Mine", "Scene"})) << c.name;
        EXPECT_EQ(current(), 0) << c.name;
        EXPECT_EQ(mHandler->customCount(), 1) << c.name;
    }
}

TEST_F(LayoutHandlerTest, AProjectBringsItsLayoutsBackInBothFormats)
{
    ProjectFileHooks hooks;
    // Connects the handler to the hooks passed to each save and load below, so that the project
    // files carry its layouts.
    mHandler->setProjectFileHooks(hooks);
    const QTemporaryDir dir;
    const struct
    {
        QString suffix;
        void (*save)(const Document&, const QString&, const ProjectFileHooks&);
        void (*load)(Document&, const QString&, const ProjectFileHooks&);
    } formats[] = {{"kl", &ProjectFileIO::saveKl, &ProjectFileIO::loadKl},
                   {"xkl", &ProjectFileIO::saveXkl, &ProjectFileIO::loadXkl}};
    for (const auto& format : formats) {
        const QString path = dir.filePath("project." + format.suffix);
        // Made before "B" and therefore listed after it: the custom layout is 0, "B" is 1 and "A"
        // is 2.
        Canvas* const a = newNamedScene("A");
        newNamedScene("B");
        mHandler->newEmpty();
        mHandler->renameCurrent("Mine");
        // Null once the canvas side is split, so layout 0 can be reached this way just once, for
        // the split itself.
        const auto pane = [&](const int layout) {
            return dynamic_cast<CanvasWrapperNode*>(mHandler->layoutAt(layout).fCanvas->child());
        };
        pane(0)->splitVertically();
        CanvasWindow* const window = pane(2)->canvasWindow();
        ASSERT_EQ(window->getCurrentCanvas(), a);
        // Changes the view, so that a window opened with its default view cannot pass the
        // comparison after loading.
        window->zoomView({10, 10}, 2);
        // Kept by value, since the window is gone once the layouts are cleared.
        const QMatrix view = window->getViewTransform();
        mHandler->setCurrent(2);
        format.save(document(), path, hooks);

        // closed, then opened again
        while (!document().getScenes().empty())
            document().removeScene(0);
        // Removing the scenes took their layouts away; the custom layout follows no scene and has
        // to be cleared separately.
        mHandler->clear();
        {
            LayoutReadGuard guard(*mHandler);
            format.load(document(), path, hooks);
            // Without this the guard would undo the load at the end of the block.
            guard.commit();
        }
        const std::string name = format.suffix.toStdString();
        ASSERT_EQ(names(), QStringList({"Mine", "B", "A"})) << name;
        EXPECT_EQ(current(), 2) << name;
        EXPECT_TRUE(dynamic_cast<VWidgetStackNode*>(mHandler->layoutAt(0).fCanvas->child()))
            << name;
        ASSERT_TRUE(pane(2)) << name;
        // Loading makes a new scene object; the pointer a belongs to the scene removed above and
        // is not used again.
        Canvas* const readA = pane(2)->canvasWindow()->getCurrentCanvas();
        ASSERT_TRUE(readA) << name;
        EXPECT_EQ(readA->prp_getName(), "A") << name;
        EXPECT_EQ(pane(2)->canvasWindow()->getViewTransform(), view) << name;
        EXPECT_EQ(pane(2)->canvasMenuBar()->sceneChooser()->title(), "A") << name;

        // Leaves no scene or layout for the next format, whose expected names and indices start
        // from nothing.
        while (!document().getScenes().empty())
            document().removeScene(0);
        mHandler->clear();
    }
}

} // namespace
