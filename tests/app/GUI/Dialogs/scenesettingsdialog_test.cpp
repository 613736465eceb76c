/*
 * Tests the scene settings dialog in its two uses: making a new scene, which exists only once OK
 * is clicked, and editing an existing one as a single undoable change. Simple checks build the
 * dialog directly and read its getters, while the others get it from its static makers, click OK
 * or Cancel and then look at the document or the scene. Those dialogs delete themselves on
 * closing, so they are held in a QPointer and the deferred deletes are run before it is tested.
 * Much of the work is about the frame rate: how it turns seconds into frames, how a typed rate is
 * kept, and which time base a render gets from it.
 */
#include "../shellfixture.h"
#include "Animators/coloranimator.h"
#include "GUI/Dialogs/scenesettingsdialog.h"
#include "Render/renderinstancesettings.h"
#include "canvas.h"
#include "document.h"
#include "support/qtprinters.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using SceneSettingsDialogTest = kelotest::ShellTest;

// Sets the fields by value, not by keys, and does not order the frames: first may be larger than
// last. The unit has to match an entry of the combo box, otherwise the old choice stays.
void fill(SceneSettingsDialog& dialog, const QString& name, const QSize& size, int first, int last,
          const QString& unit, double fps)
{
    dialog.nameEdit()->setText(name);
    dialog.widthSpin()->setValue(size.width());
    dialog.heightSpin()->setValue(size.height());
    dialog.firstFrameSpin()->setValue(first);
    dialog.lastFrameSpin()->setValue(last);
    dialog.unitCombo()->setCurrentText(unit);
    dialog.fpsSpin()->setValue(fps);
}

TEST(SceneSettingsDialog, RefusesInvalidNamesWithTheirReason)
{
    struct Case
    {
        QString name;
        const char* error; // empty: valid
    };
    // Each name breaks one rule. The fourth has a letter outside ASCII, given by its code, and is
    // refused although it is a letter, while digits and inner spaces are fine.
    const Case cases[] = {
        {"", "Name cannot be empty"},
        {" Scene", "Name has to start with a letter"},
        {"Scene ", "Name cannot end with a space"},
        {QString("Sc") + QChar(0xe8) + "ne", "Invalid characters used"},
        {"Scene 2", ""},
    };
    SceneSettingsDialog dialog("Scene 0");
    for (const Case& c : cases) {
        dialog.nameEdit()->setText(c.name);
        const QString error = c.error;
        // The label ends its text with a line break when there is an error and is wholly empty
        // when there is none.
        EXPECT_EQ(dialog.errorLabel()->text(), error.isEmpty() ? error : error + "\n")
            << c.name.toStdString();
        EXPECT_EQ(dialog.okButton()->isEnabled(), error.isEmpty()) << c.name.toStdString();
    }
    EXPECT_EQ(dialog.errorLabel()->objectName(), "errorLabel");
}

TEST(SceneSettingsDialog, FrameRangeInFramesOrSecondsSmallerFirst)
{
    struct Case
    {
        int first;
        int last;
        const char* unit;
        double fps;
        iValueRange range;
    };
    // Seconds are multiplied by the rate and rounded to the nearest frame: 1 s at 23.98 gives
    // 23.98, so 24, and 3 s give 71.94, so 72. With 10 and 2 at 24 the smaller comes first, giving
    // 48 to 240. Frames are not touched by the rate.
    const Case cases[] = {
        {10, 2, "Frames", 24, {2, 10}},
        {10, 2, "Seconds", 24, {48, 240}},
        {1, 3, "Seconds", 23.98, {24, 72}},
        {0, 0, "Seconds", 300, {0, 0}},
    };
    // One dialog serves all cases, which works because fill sets every field again.
    SceneSettingsDialog dialog("Scene 0");
    for (const Case& c : cases) {
        fill(dialog, "Scene 0", {1920, 1080}, c.first, c.last, c.unit, c.fps);
        const iValueRange range = dialog.getFrameRange();
        EXPECT_EQ(range.min, c.range.min) << c.first << " " << c.unit;
        EXPECT_EQ(range.max, c.range.max) << c.last << " " << c.unit;
    }
}

TEST_F(SceneSettingsDialogTest, ANewSceneIsNamedAfterTheSceneCountAndMadeOnOk)
{
    // The proposed name uses the number of scenes there are, so with none the first is "Scene 0".
    const int before = document().getScenes().count();
    const QPointer<SceneSettingsDialog> cancelled =
        SceneSettingsDialog::sNewSceneDialog(document(), nullptr);
    EXPECT_EQ(cancelled->getName(), "Scene " + QString::number(before));
    EXPECT_EQ(cancelled->getFrameRange().max, 200);
    QTest::mouseClick(cancelled->cancelButton(), Qt::LeftButton);
    runDeferredDeletes();
    EXPECT_TRUE(cancelled.isNull());
    // Opening the dialog and cancelling it must not have made a scene.
    EXPECT_EQ(document().getScenes().count(), before);

    const QPointer<SceneSettingsDialog> dialog =
        SceneSettingsDialog::sNewSceneDialog(document(), nullptr);
    fill(*dialog, "Intro", {640, 360}, 5, 2, "Seconds", 12.5);
    QList<Canvas*> created;
    // The dialog does not hand back the scene it makes, so the test catches it from the document's
    // signal.
    const auto spy = QObject::connect(&document(), &Document::sceneCreated,
                                      [&created](Canvas* const scene) { created << scene; });
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The lambda refers to a local list, so the connection must not outlast it.
    QObject::disconnect(spy);
    runDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    ASSERT_EQ(created.count(), 1);
    Canvas* const scene = created.first();
    // The scene came from the dialog and not from a fixture helper, so the test removes it itself,
    // on an early return as well. Its index is looked up then, as removeScene takes a position.
    const auto removeScene = qScopeGuard([&]() {
        const auto& scenes = document().getScenes();
        for (int i = scenes.count() - 1; i >= 0; i--) {
            if (scenes.at(i).get() == scene)
                document().removeScene(i);
        }
    });
    EXPECT_EQ(scene->prp_getName(), "Intro");
    EXPECT_EQ(scene->getCanvasSize(), QSize(640, 360));
    EXPECT_EQ(scene->getFps(), 12.5);
    // At 12.5 frames a second, 2 s are 25 frames and 5 s are 62.5, which rounds up to 63. The
    // larger number was typed first and still ends up as the maximum.
    EXPECT_EQ(scene->getFrameRange().min, 25);
    EXPECT_EQ(scene->getFrameRange().max, 63);
    EXPECT_EQ(scene->getBgColorAnimator()->getColor(), QColor(Qt::white));
    // a new scene starts without history
    EXPECT_FALSE(scene->getUndoRedoStack()->canUndo());
    EXPECT_FALSE(scene->getUndoRedoStack()->recording());
}

TEST_F(SceneSettingsDialogTest, ShowsAnExistingScenesValues)
{
    Canvas* const scene = newNamedScene("Walk");
    scene->setCanvasSize(800, 600);
    scene->setFps(25);
    scene->setFrameRange({3, 90});
    SceneSettingsDialog dialog(scene);
    EXPECT_EQ(dialog.getName(), "Walk");
    EXPECT_EQ(dialog.getWidth(), 800);
    EXPECT_EQ(dialog.getHeight(), 600);
    EXPECT_EQ(dialog.getFps(), 25);
    EXPECT_EQ(dialog.getFrameRange().min, 3);
    EXPECT_EQ(dialog.getFrameRange().max, 90);

    QSignalSpy dimensions(scene, &Canvas::dimensionsChanged);
    QSignalSpy fps(scene, &Canvas::fpsChanged);
    dialog.applySettingsToCanvas(scene);
    // The size is the same as before, so no change of dimensions is announced. The rate is
    // announced once even though it is the same too.
    EXPECT_EQ(dimensions.count(), 0);
    ASSERT_EQ(fps.count(), 1);
    EXPECT_EQ(scene->getFps(), 25);
}

// The rate a user types is the scene's rate, and so the render's; a rate the user leaves as
// the field shows it (a video's 24000/1001 shows as 23.976) stays exactly as it was.
TEST_F(SceneSettingsDialogTest, TakesTheRateAsTypedAndKeepsOneLeftAsShown)
{
    struct Case
    {
        const char* name;
        double sceneFps;
        // typed into the field; empty: the field is left alone
        const char* typed;
        const char* unit;
        double fps;
        iValueRange range;
        AVRational timeBase;
    };
    // About 23.976024, so the field's 23.976 is a rounded view of it and reading the field back
    // would change the rate.
    const double ntscFilm = 24000.0 / 1001;
    // The time base is the inverse of the rate in lowest terms: 23.976 is 23976/1000, whose
    // inverse shortens by 8 to 125/2997. For the video's rate it is exactly 1001/24000. In
    // seconds, 1000 s at 29.97 are 29,970 frames.
    const Case cases[] = {
        {"23.976 typed", 24, "23.976", "Frames", 23.976, {0, 100}, {125, 2997}},
        {"29.97 typed", 24, "29.97", "Frames", 29.97, {0, 100}, {100, 2997}},
        {"59.94 typed", 24, "59.94", "Frames", 59.94, {0, 100}, {50, 2997}},
        {"a video's rate left alone", ntscFilm, "", "Frames", ntscFilm, {0, 100}, {1001, 24000}},
        // 1000 s at 24000/1001 are 23,976 frames; at 23.98 they were 23,980
        {"seconds at a video's rate", ntscFilm, "", "Seconds", ntscFilm, {0, 23976}, {1001, 24000}},
        {"seconds at a typed rate", 24, "29.97", "Seconds", 29.97, {0, 29970}, {100, 2997}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas* const scene = newNamedScene("Walk");
        scene->setFps(c.sceneFps);
        scene->setFrameRange({0, 100});
        const QPointer<SceneSettingsDialog> dialog =
            SceneSettingsDialog::sSceneSettingsDialog(scene, nullptr);
        if (QString(c.typed).isEmpty()) {
            EXPECT_EQ(dialog->fpsSpin()->text(), "23.976");
        } else {
            // Typed as keys, so the text passes through the field's own parsing and rounding.
            // Selecting all first makes the keys replace the old rate instead of adding to it.
            dialog->fpsSpin()->selectAll();
            QTest::keyClicks(dialog->fpsSpin(), c.typed);
        }
        if (QString(c.unit) == "Seconds") {
            dialog->unitCombo()->setCurrentText(c.unit);
            // A length of 1000 s makes a small error in the rate visible as whole frames.
            dialog->lastFrameSpin()->setValue(1000);
        }
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        runDeferredDeletes();
        ASSERT_TRUE(dialog.isNull());
        // The doubles are compared exactly on purpose: a rate that was merely close would mean
        // that it had been rounded on the way.
        EXPECT_EQ(scene->getFps(), c.fps);
        EXPECT_EQ(scene->getFrameRange().min, c.range.min);
        EXPECT_EQ(scene->getFrameRange().max, c.range.max);
        RenderInstanceSettings job(scene);
        // The time base is read only after this call, which readies the job's settings for a
        // render.
        job.renderingAboutToStart();
        const AVRational& timeBase = job.getRenderSettings().timeBase;
        EXPECT_EQ(timeBase.num, c.timeBase.num);
        EXPECT_EQ(timeBase.den, c.timeBase.den);
    }
}

TEST_F(SceneSettingsDialogTest, ANewSceneTakesATypedRate)
{
    const QPointer<SceneSettingsDialog> dialog =
        SceneSettingsDialog::sNewSceneDialog(document(), nullptr);
    // Replaces the proposed rate with typed keys, so a new scene is checked on the same path as an
    // existing one.
    dialog->fpsSpin()->selectAll();
    QTest::keyClicks(dialog->fpsSpin(), "59.94");
    Canvas* created = nullptr;
    const auto spy = QObject::connect(&document(), &Document::sceneCreated,
                                      [&created](Canvas* const scene) { created = scene; });
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QObject::disconnect(spy);
    runDeferredDeletes();
    // Has to hold before the guard and the check below, which both use the scene.
    ASSERT_TRUE(created);
    const auto removeScene = qScopeGuard([&]() {
        const auto& scenes = document().getScenes();
        for (int i = scenes.count() - 1; i >= 0; i--) {
            if (scenes.at(i).get() == created)
                document().removeScene(i);
        }
    });
    EXPECT_EQ(created->getFps(), 59.94);
}

// Accepting an existing scene's settings must count as a change of the project and undo
// as one step; a scene that no view shows is not closed by the document on its own.
TEST_F(SceneSettingsDialogTest, AcceptingAnExistingScenesSettingsIsOneUndoableChange)
{
    Canvas* const scene = newNamedScene("Walk");
    scene->setCanvasSize(800, 600);
    scene->setFps(24);
    scene->setFrameRange({0, 100});
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    // an edit still open before the dialog stays a step of its own
    scene->prp_setNameAction("Run");
    // Taken while the renaming to "Run" is still open, so that step is not counted yet.
    const int setsBefore = stack->undoSetCount();

    const QPointer<SceneSettingsDialog> dialog =
        SceneSettingsDialog::sSceneSettingsDialog(scene, nullptr);
    fill(*dialog, "Jump", {1024, 768}, 10, 20, "Frames", 30);
    // Set up after the fields are filled, so only what OK causes is counted.
    QSignalSpy changed(&document(), &Document::documentChanged);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    runDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());

    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(stack->recording());
    // One set is the renaming that was still open and the other is everything the dialog changed.
    // Just one more would mean that the two had been merged.
    ASSERT_EQ(stack->undoSetCount(), setsBefore + 2);
    EXPECT_EQ(scene->prp_getName(), "Jump");
    EXPECT_EQ(scene->getCanvasSize(), QSize(1024, 768));

    scene->undo();
    // One undo takes back name, size, rate and range together, but stops at "Run" and not at
    // "Walk", since the renaming is a step of its own.
    EXPECT_EQ(scene->prp_getName(), "Run");
    EXPECT_EQ(scene->getCanvasSize(), QSize(800, 600));
    EXPECT_EQ(scene->getFps(), 24);
    EXPECT_EQ(scene->getFrameRange().max, 100);
    scene->redo();
    EXPECT_EQ(scene->prp_getName(), "Jump");
    EXPECT_EQ(scene->getCanvasSize(), QSize(1024, 768));
    EXPECT_EQ(scene->getFps(), 30);
    EXPECT_EQ(scene->getFrameRange().min, 10);
    EXPECT_EQ(scene->getFrameRange().max, 20);
}

TEST_F(SceneSettingsDialogTest, CancellingAnExistingScenesSettingsChangesNothing)
{
    Canvas* const scene = newNamedScene("Walk");
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    const QPointer<SceneSettingsDialog> dialog =
        SceneSettingsDialog::sSceneSettingsDialog(scene, nullptr);
    // Every field gets a new value, so anything written to the scene before OK would show after
    // the cancel.
    fill(*dialog, "Jump", {1024, 768}, 10, 20, "Frames", 30);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    runDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(scene->prp_getName(), "Walk");
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets);
    // An undo set left open by the dialog would swallow the next edit of the scene.
    EXPECT_FALSE(scene->getUndoRedoStack()->recording());
}

} // namespace
