#include "Boxes/boundingbox.h"
#include "canvas.h"
#include "document.h"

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
    document.actionFinished();
    EXPECT_EQ(*changed, 1);
    // the hidden scene's set stays open until it is shown
    EXPECT_EQ(hidden->getUndoRedoStack()->undoSetCount(), 0);
    document.addVisibleScene(hidden);
    document.actionFinished();
    EXPECT_EQ(*changed, 2);
}

} // namespace
