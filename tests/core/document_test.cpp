/*
 * Drives a Document through its scenes, active scene, bookmarks, clipboard and brush, and checks
 * both the state it holds and the signals it sends. Counters from countOf are enough where only
 * the number of signals matters; lambdas collect the arguments where values and order matter too.
 * Many of these observers are connected after some setup, so their position in a test decides
 * which signals they see.
 */
#include "Boxes/boundingbox.h"
#include "Paint/brushcontexedwrapper.h"
#include "Paint/simplebrushwrapper.h"
#include "canvas.h"
#include "document.h"
#include "keysclipboard.h"

#include "core/Boxes/testbox.h"

#include <QDir>
#include <mypaint-brush.h>

#include "signalcounter.h"

#include <gtest/gtest.h>

namespace {

TEST(Document, CountsTheViewsShowingEachScene)
{
    Document document;
    Canvas* const scene = document.createNewScene();
    EXPECT_EQ(scene->getCanvasSize(), QSize(1920, 1080));
    EXPECT_EQ(scene->getFrameRange(), (iValueRange{0, 200}));
    EXPECT_EQ(scene->getFps(), 24);

    EXPECT_FALSE(document.removeVisibleScene(scene));
    document.addVisibleScene(scene);
    document.addVisibleScene(scene);
    // Views are counted per scene: after two adds the first removal leaves 1, and the second drops
    // the entry, so the map ends up empty rather than holding a zero.
    EXPECT_TRUE(document.removeVisibleScene(scene));
    EXPECT_EQ(document.getVisibleScenes().at(scene), 1);
    EXPECT_TRUE(document.removeVisibleScene(scene));
    EXPECT_TRUE(document.getVisibleScenes().empty());
}

TEST(Document, ARemovedSceneIsNoLongerVisible)
{
    Document document;
    Canvas* const scene = document.createNewScene();
    document.addVisibleScene(scene);
    const auto removed = countOf(&document, qOverload<int>(&Document::sceneRemoved));
    // With one scene only index 0 is valid. The two refused removals send no signal, which is why
    // the counter reads 1 after the third call.
    EXPECT_FALSE(document.removeScene(1));
    EXPECT_FALSE(document.removeScene(-1));
    EXPECT_TRUE(document.removeScene(0));
    EXPECT_EQ(*removed, 1);
    // the scene is gone, so a pass must not reach it
    EXPECT_TRUE(document.getVisibleScenes().empty());
    document.actionFinished();
}

TEST(Document, AnActionReportsEachVisibleSceneThatRecordedSomething)
{
    Document document;
    Canvas* const shown = document.createNewScene();
    Canvas* const other = document.createNewScene();
    Canvas* const hidden = document.createNewScene();
    document.addVisibleScene(shown);
    document.addVisibleScene(other);
    const auto changed = countOf(&document, &Document::documentChanged);
    document.actionFinished();
    EXPECT_EQ(*changed, 0);

    shown->addUndoRedo(
        "Edit", [] {}, [] {});
    hidden->addUndoRedo(
        "Edit", [] {}, [] {});
    // Of the two visible scenes only shown has recorded something, so one signal is sent, not two.
    document.actionFinished();
    EXPECT_EQ(*changed, 1);
    // the hidden scene's set stays open until it is shown
    EXPECT_EQ(hidden->getUndoRedoStack()->undoSetCount(), 0);
    document.addVisibleScene(hidden);
    // The set that hidden recorded earlier is reported now that the scene is visible. The other
    // two have nothing new, so the count rises by just one.
    document.actionFinished();
    EXPECT_EQ(*changed, 2);
}

} // namespace

namespace {

TEST(Document, ActiveSceneSignalsAndItsDestruction)
{
    Document document;
    Canvas* const first = document.createNewScene();
    Canvas* const second = document.createNewScene();
    QList<Canvas*> set;
    QObject::connect(&document, &Document::activeSceneSet, [&set](Canvas* s) { set << s; });
    const auto boxes = countOf(&document, &Document::currentBoxChanged);
    document.setActiveScene(first);
    // Setting the scene that is already active sends neither activeSceneSet nor currentBoxChanged.
    document.setActiveScene(first);
    EXPECT_EQ(set, (QList<Canvas*>{first}));
    EXPECT_EQ(*boxes, 1);
    document.setActiveScene(nullptr);
    // Deactivating is announced through activeSceneSet with a null scene, but it does not count as
    // a change of the current box.
    EXPECT_EQ(*boxes, 1);

    document.setActiveScene(second);
    // the active scene's own signals come through the document
    const auto box = SelfRef::sCreate<TestBox>();
    second->addContained(box);
    second->addBoxToSelection(box.get());
    EXPECT_EQ(*boxes, 3);
    // The first scene is no longer active, so its signals must not come through: the document has
    // to let go of the old scene's connections when it switches.
    first->setCurrentBox(nullptr);
    EXPECT_EQ(*boxes, 3);

    // Index 1 is the second scene, the active one. Removing it resets the active scene to null and
    // announces that, which gives the last entry in the list.
    ASSERT_TRUE(document.removeScene(1));
    EXPECT_EQ(document.getActiveScene(), nullptr);
    EXPECT_EQ(set, (QList<Canvas*>{first, nullptr, second, nullptr}));
}

TEST(Document, ActiveSceneFrameMovesWithoutClamping)
{
    Document document;
    const auto frames = countOf(&document, &Document::activeSceneFrameSet);
    // Without an active scene the step does nothing and sends nothing.
    document.incActiveSceneFrame();
    EXPECT_EQ(*frames, 0);
    Canvas* const scene = document.createNewScene();
    document.setActiveScene(scene);
    // The new scene already stands at frame 0, so no change is signalled.
    document.setActiveSceneFrame(0);
    EXPECT_EQ(*frames, 0);
    // The default range is 0 to 200, yet stepping back from 0 gives -1 and 250 is taken as it is.
    // These two moves are the two signals counted below.
    document.decActiveSceneFrame();
    EXPECT_EQ(scene->getCurrentFrame(), -1);
    document.setActiveSceneFrame(250);
    EXPECT_EQ(document.getActiveSceneFrame(), 250);
    EXPECT_EQ(*frames, 2);
}

TEST(Document, BookmarksAreKeptOnceInTheOrderLastGiven)
{
    Document document;
    const auto added = countOf(&document, &Document::bookmarkColorAdded);
    const auto removed = countOf(&document, &Document::bookmarkColorRemoved);
    const QColor translucent(10, 20, 30, 128);
    document.addBookmarkColor(translucent);
    document.addBookmarkColor(Qt::red);
    // the same RGBA given another way is the same bookmark
    document.addBookmarkColor(QColor::fromRgbF(10 / 255., 20 / 255., 30 / 255., 128 / 255.));
    // Adding a known colour takes the old entry out and appends it again, so translucent moves
    // behind red. That makes three added signals and one removed.
    EXPECT_EQ(document.getColorBookmarks(), (QList<QColor>{Qt::red, translucent}));
    EXPECT_EQ(*added, 3);
    EXPECT_EQ(*removed, 1);
    document.removeBookmarkColor(Qt::blue);
    EXPECT_EQ(*removed, 1);

    const auto brushes = countOf(&document, &Document::bookmarkBrushAdded);
    document.addBookmarkBrush(nullptr);
    EXPECT_EQ(*brushes, 0);
    EXPECT_TRUE(document.getBrushBookmarks().isEmpty());
}

TEST(Document, ClearRemovesScenesPathClipboardAndBookmarks)
{
    Document document;
    for (int i = 0; i < 3; i++)
        document.createNewScene();
    document.setPath("/tmp/a/project.kl");
    EXPECT_EQ(document.projectDirectory(), "/tmp/a");
    document.addBookmarkColor(Qt::red);
    document.replaceClipboard(std::make_shared<KeysClipboard>());
    // The getters go by the kind of clipboard held: with a KeysClipboard in place the property
    // getter returns null.
    EXPECT_EQ(document.getPropertyClipboard(), nullptr);
    EXPECT_NE(document.getKeysClipboard(), nullptr);
    document.localPivot = false;

    QList<int> removed;
    QObject::connect(&document, qOverload<int>(&Document::sceneRemoved),
                     [&removed](int index) { removed << index; });
    // Connected after setPath, so the counter sees only the path change made by clear().
    const auto paths = countOf(&document, &Document::klFilePathChanged);
    // clearing hands the list's own elements to the removal, which must announce a copy
    document.addBookmarkColor(Qt::blue);
    QList<QColor> colorsRemoved;
    QObject::connect(&document, &Document::bookmarkColorRemoved,
                     [&colorsRemoved](const QColor& color) { colorsRemoved << color; });
    document.clear();
    EXPECT_EQ(colorsRemoved, (QList<QColor>{Qt::red, Qt::blue}));
    // The scenes behind a removed one move down, so three scenes removed from the front are each
    // announced as index 0.
    EXPECT_EQ(removed, (QList<int>{0, 0, 0}));
    EXPECT_EQ(*paths, 1);
    // With the path cleared, the project directory falls back to the home directory.
    EXPECT_EQ(document.projectDirectory(), QDir::homePath());
    EXPECT_EQ(document.getClipboard(), nullptr);
    EXPECT_TRUE(document.getColorBookmarks().isEmpty());
    EXPECT_FALSE(document.localPivot);
}

// A brush as the brush collections load it.
std::shared_ptr<SimpleBrushWrapper> defaultBrush()
{
    MyPaintBrush* const brush = mypaint_brush_new();
    // A new libmypaint brush does not have its default setting values until this call loads them.
    mypaint_brush_from_defaults(brush);
    return StdSelfRef::sCreate<SimpleBrushWrapper>("collection", "brush", brush, QByteArray());
}

TEST(Document, BrushTakesTheColourAndModeAndAMissingBrushIsNone)
{
    Document document;
    const auto wrapper = defaultBrush();
    const BrushData data{"brush", wrapper, QImage(), QByteArray()};
    BrushContexedWrapper entry(nullptr, data);
    MyPaintBrush* const brush = wrapper->getBrush();
    const auto value = [brush](MyPaintBrushSetting setting) {
        return mypaint_brush_get_base_value(brush, setting);
    };
    // Colour and mode are given while no brush is set, so the document must remember them and
    // apply them in setBrush. The value lambda reads the same MyPaintBrush that entry wraps, which
    // makes the effect visible.
    document.setBrushColor(QColor(255, 0, 0, 128));
    document.setPaintMode(PaintMode::erase);
    QList<QColor> colors;
    QObject::connect(&document, &Document::brushColorChanged,
                     [&colors](const QColor& c) { colors << c; });
    document.setBrush(&entry);
    EXPECT_FLOAT_EQ(value(MYPAINT_BRUSH_SETTING_COLOR_S), 1);
    // The colour's alpha becomes the brush's opacity: 128 / 255 is about 0.502.
    EXPECT_NEAR(value(MYPAINT_BRUSH_SETTING_OPAQUE), 128 / 255., 1e-6);
    EXPECT_EQ(value(MYPAINT_BRUSH_SETTING_ERASER), 1);
    EXPECT_EQ(colors.last().red(), 255);

    // moving the surface leaves the brush's painting mode alone
    document.setPaintMode(PaintMode::move);
    EXPECT_EQ(value(MYPAINT_BRUSH_SETTING_ERASER), 1);
    document.setPaintMode(PaintMode::lockAlpha);
    // Changing to another painting mode must also switch the previous one off, or the brush would
    // erase and lock alpha at once.
    EXPECT_EQ(value(MYPAINT_BRUSH_SETTING_ERASER), 0);
    EXPECT_EQ(value(MYPAINT_BRUSH_SETTING_LOCK_ALPHA), 1);

    QList<float> sizes;
    QObject::connect(&document, &Document::brushSizeChanged,
                     [&sizes](float size) { sizes << size; });
    const float radius = value(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC);
    document.incBrushRadius();
    // The signal carries the logarithmic radius. One step adds 0.3 to it, which makes the real
    // radius about 1.35 times as large.
    EXPECT_FLOAT_EQ(sizes.last(), radius + 0.3f);

    const BrushData failed;
    const BrushContexedWrapper broken(nullptr, failed);
    // An entry built from empty BrushData must act just like a null entry: no brush is set, and
    // listeners are told size 0 and white.
    for (BrushContexedWrapper* none : {const_cast<BrushContexedWrapper*>(&broken),
                                       static_cast<BrushContexedWrapper*>(nullptr)}) {
        document.setBrush(none);
        EXPECT_EQ(document.getBrush(), nullptr);
        EXPECT_EQ(sizes.last(), 0);
        EXPECT_EQ(colors.last(), QColor(Qt::white));
    }
    // With no brush there is no radius to change, so neither step may send a size.
    const int count = sizes.count();
    document.incBrushRadius();
    document.decBrushRadius();
    EXPECT_EQ(sizes.count(), count);
}

} // namespace
