/*
 * Exercises the catalogue of user commands against a real document: when entries are enabled, what
 * their texts say, and what running them does to the scene and its undo history. The fixture binds
 * the entries to QActions, and most tests trigger those and read the state back from them, as a
 * menu would. Enabled states depend on the active scene and its selection, so a test normally
 * activates the scene first and then selects. Messages and questions are captured instead of
 * shown, which lets failures and confirmations be checked without a user.
 */
#include "Boxes/rectanglebox.h"
#include "MovablePoints/nonanimatedmovablepoint.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"

#include "core/Boxes/testbox.h"
#include "signalcounter.h"
#include "support/kelotest.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

// Renames itself on conversion, as a recorded change, then fails when told to.
class ConvertingBox : public TestBox
{
public:
    using TestBox::TestBox;
    // The rename comes before the throw, so a failing conversion leaves a recorded change behind
    // for undo to take back. Null is returned on success as well: no path box is made.
    SmartVectorPath* objectToVectorPathBox() override
    {
        rename(prp_getName() + "Converted");
        if (fails)
            RuntimeThrow("conversion failed");
        return nullptr;
    }
    bool fails = false;
};

// A shown scene with two boxes; every catalogue entry is bound to a QAction.
class Catalogue : public ::testing::Test
{
protected:
    Catalogue()
    {
        scene = document.createNewScene();
        document.addVisibleScene(scene);
        for (const auto& box : {first, second})
            scene->addContained(box);
        // Closes the set that holds the setup's own changes, then drops it. Undo and redo
        // therefore start out disabled and later undo texts come from the test itself.
        document.actionFinished();
        scene->getUndoRedoStack()->clear();
        // The order matters: tests address entries by position. The catalogue number is the index
        // plus one, so bound.at(10) is number 11, the group entry.
        const QList<Action*> entries{actions.deleteSceneAction,
                                     actions.sceneSettingsAction,
                                     actions.undoAction,
                                     actions.redoAction,
                                     actions.raiseAction,
                                     actions.lowerAction,
                                     actions.raiseToTopAction,
                                     actions.lowerToBottomAction,
                                     actions.objectsToPathAction,
                                     actions.strokeToPathAction,
                                     actions.groupAction,
                                     actions.ungroupAction,
                                     actions.pathsUnionAction,
                                     actions.pathsDifferenceAction,
                                     actions.pathsIntersectionAction,
                                     actions.pathsDivisionAction,
                                     actions.pathsExclusionAction,
                                     actions.pathsCombineAction,
                                     actions.pathsBreakApartAction,
                                     actions.deleteAction,
                                     actions.copyAction,
                                     actions.pasteAction,
                                     actions.cutAction,
                                     actions.duplicateAction,
                                     actions.rotate90CWAction,
                                     actions.rotate90CCWAction,
                                     actions.flipHorizontalAction,
                                     actions.flipVerticalAction};
        for (Action* const entry : entries) {
            // The owner is declared after the catalogue and is destroyed before it, so the
            // QActions go while the entries they are connected to still exist.
            bound << new QAction(&mOwner);
            entry->connect(bound.last());
        }
        // Drops messages left by earlier tests or by the setup, so that message counts start from
        // zero.
        kelotest::clearShownMessages();
    }
    ~Catalogue() override { ModalHooks::sSetQuestionHook(mOldHook); }

    // the catalogue numbers, from 1, of the enabled entries as their QActions show them
    QList<int> enabledEntries() const
    {
        QList<int> enabled;
        for (int i = 0; i < bound.count(); i++) {
            if (bound.at(i)->isEnabled())
                enabled << i + 1;
        }
        return enabled;
    }
    void answerQuestions(int button)
    {
        mOldHook = ModalHooks::sSetQuestionHook(
            [this, button](QWidget*, const QString& title, const QString& text,
                           const QStringList& buttons, int defaultButton) {
                // Title, text, buttons and default index are joined into one string, so a single
                // comparison covers the whole question. The value returned is the index of the
                // chosen button.
                questions << title + "|" + text + "|" + buttons.join(",") + "|" +
                                 QString::number(defaultButton);
                return button;
            });
    }

    Document document;
    Actions actions{document};
    Canvas* scene = nullptr;
    const qsptr<ConvertingBox> first = SelfRef::sCreate<ConvertingBox>("first");
    const qsptr<ConvertingBox> second = SelfRef::sCreate<ConvertingBox>("second");
    QList<QAction*> bound;
    QStringList questions;

private:
    QObject mOwner;
    ModalHooks::QuestionHook mOldHook;
};

// Both ends are included: range(5, 28) gives 24 numbers.
QList<int> range(int from, int to)
{
    QList<int> result;
    for (int i = from; i <= to; i++)
        result << i;
    return result;
}

TEST_F(Catalogue, EnabledStatesAndTextsFollowSceneAndSelections)
{
    // The scene is visible but not yet active, and that is not enough to enable an entry.
    EXPECT_TRUE(enabledEntries().isEmpty());
    EXPECT_EQ(bound.at(0)->text(), "Delete Scene");
    EXPECT_EQ(bound.at(2)->text(), "Undo");
    EXPECT_EQ(bound.at(3)->text(), "Redo");
    EXPECT_EQ(bound.at(24)->text(), QString::fromUtf8("Rotate 90\u00b0 CW"));

    document.setActiveScene(scene);
    // Without a selection an active scene enables its deletion (1), its settings (2) and paste
    // (22).
    EXPECT_EQ(enabledEntries(), (QList<int>{1, 2, 22}));
    EXPECT_EQ(bound.at(0)->text(), "Delete " + scene->prp_getName());

    scene->addBoxToSelection(first.get());
    // One selected box enables 5 to 28, even ungroup for a box that is no group. Undo (3) and redo
    // (4) stay off, as selecting leaves no step in the history.
    EXPECT_EQ(enabledEntries(), (QList<int>{1, 2} + range(5, 28)));

    scene->clearBoxesSelection();
    const auto point = StdSelfRef::sCreate<NonAnimatedMovablePoint>(MovablePointType::plain);
    scene->addPointToSelection(point.get());
    // delete takes points too; copy does not
    EXPECT_EQ(enabledEntries(), (QList<int>{1, 2, 20, 22}));
    scene->clearPointsSelection();

    document.setActiveScene(nullptr);
    EXPECT_TRUE(enabledEntries().isEmpty());
    EXPECT_EQ(bound.at(0)->text(), "Delete Scene");
}

TEST_F(Catalogue, OnlyTheActiveScenesNameIsFollowed)
{
    Canvas* const other = document.createNewScene();
    document.setActiveScene(scene);
    // Counted from after the activation, which itself changes the text from the plain one to the
    // scene's name.
    const auto texts = countOf(actions.deleteSceneAction, &Action::textChanged);
    other->prp_setName("Other");
    EXPECT_EQ(*texts, 0);
    scene->prp_setName("Intro");
    EXPECT_EQ(bound.at(0)->text(), "Delete Intro");
}

TEST_F(Catalogue, TwoQActionsFollowOneEntry)
{
    QAction menuEntry;
    // Connecting brings the QAction up to date at once: the text and the disabled state are there
    // before anything changes.
    actions.groupAction->connect(&menuEntry);
    EXPECT_FALSE(menuEntry.isEnabled());
    EXPECT_EQ(menuEntry.text(), "Group");
    document.setActiveScene(scene);
    scene->addBoxToSelection(second.get());
    EXPECT_TRUE(menuEntry.isEnabled());
    EXPECT_TRUE(bound.at(10)->isEnabled());
}

TEST_F(Catalogue, CommandNamesItsUndoSetUnlessAlreadyNamed)
{
    document.setActiveScene(scene);
    scene->addBoxToSelection(first.get());
    scene->addBoxToSelection(second.get());
    // Both boxes move into one new group, so the scene holds one object; undoing the single set
    // brings back two.
    bound.at(10)->trigger();
    EXPECT_EQ(bound.at(2)->text(), "Undo Group");
    ASSERT_EQ(scene->getContained().count(), 1);
    bound.at(2)->trigger();
    EXPECT_EQ(scene->getContained().count(), 2);
    EXPECT_EQ(bound.at(3)->text(), "Redo Group");

    scene->addBoxToSelection(second.get());
    // A name given to the open set beforehand wins, so the flip that follows is listed under it
    // and not under its own name.
    scene->pushUndoRedoName("Earlier");
    actions.flipHorizontalAction->execute();
    EXPECT_EQ(bound.at(2)->text(), "Undo Earlier");
}

TEST_F(Catalogue, FailingCommandIsReportedOnceAndItsChangesFormOneAction)
{
    document.setActiveScene(scene);
    second->fails = true;
    scene->addBoxToSelection(first.get());
    scene->addBoxToSelection(second.get());
    // must not escape: the event loop would end the program
    bound.at(8)->trigger();
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("conversion failed"));
    // The renames made before the failure are kept as a finished set under the command's name. A
    // single undo then restores both names, which shows that they were not split over several
    // sets.
    EXPECT_EQ(bound.at(2)->text(), "Undo Object to Path");
    scene->undo();
    EXPECT_EQ(first->prp_getName(), "first");
    EXPECT_EQ(second->prp_getName(), "second");

    // and the program goes on
    second->fails = false;
    // The same command works again after the failure, and the message count stays at one because
    // this run adds none.
    bound.at(8)->trigger();
    EXPECT_EQ(second->prp_getName(), "secondConverted");
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
}

TEST_F(Catalogue, AFailingBareActionIsReported)
{
    // Made from bare callables outside the catalogue: the reporting belongs to the action itself
    // and does not depend on a scene command around it.
    Action action([]() { return true; }, []() { RuntimeThrow("no disk"); }, "Save", nullptr);
    QAction entry;
    action.connect(&entry);
    entry.trigger();
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("no disk"));
}

TEST_F(Catalogue, DeletingTheSceneAsksFirst)
{
    document.setActiveScene(scene);
    scene->prp_setName("Intro");
    // Button 0 is Cancel, which is also the default, so the scene must survive. Button 1 is
    // Delete.
    answerQuestions(0);
    bound.at(0)->trigger();
    EXPECT_EQ(questions,
              QStringList{"Delete Intro|Are you sure you want to delete Intro? This action "
                          "cannot be undone.|Cancel,Delete|0"});
    EXPECT_EQ(document.getScenes().count(), 1);

    answerQuestions(1);
    bound.at(0)->trigger();
    // The fixture's scene is a plain pointer, so nothing below touches it once the document has
    // let the scene go.
    EXPECT_TRUE(document.getScenes().isEmpty());
    EXPECT_EQ(document.getActiveScene(), nullptr);
    EXPECT_TRUE(enabledEntries().isEmpty());
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(Catalogue, ViewTogglesEndTheActionUnlessNothingChanges)
{
    document.setActiveScene(scene);
    const auto updates = countOf(scene, &Canvas::requestUpdate);
    const bool clip = scene->getClipToCanvas();
    actions.setClipToCanvas(clip);
    EXPECT_EQ(*updates, 0);
    actions.setClipToCanvas(!clip);
    EXPECT_EQ(scene->getClipToCanvas(), !clip);
    EXPECT_EQ(*updates, 1);
    // Unlike the clip setting, this one asks for an update even when given the value it already
    // has, so the count goes from 1 to 2.
    actions.setRasterEffectsVisible(scene->getRasterEffectsVisible());
    EXPECT_EQ(*updates, 2);
}

TEST_F(Catalogue, TextDefaultsChangeOnlyWithAnActiveScene)
{
    const qreal size = document.fontSize;
    // Without an active scene the call is ignored and the default keeps its old size.
    actions.setFontSize(size + 10);
    EXPECT_EQ(document.fontSize, size);
    document.setActiveScene(scene);
    actions.setFontSize(size + 10);
    EXPECT_EQ(document.fontSize, size + 10);
    actions.setTextAlignment(Qt::AlignRight);
    EXPECT_EQ(document.textAlignment, Qt::AlignRight);
}

TEST_F(Catalogue, ToolModesWorkWithoutAScene)
{
    // The scene is never activated here: the mode is held by the document, so the tools can be
    // switched without one.
    actions.setDrawPathMode();
    EXPECT_EQ(document.getCanvasMode(), CanvasMode::drawPath);
    actions.setPickPaintSettingsMode();
    EXPECT_EQ(document.getCanvasMode(), CanvasMode::pickFillStroke);
    actions.setMovePathMode();
    EXPECT_EQ(document.getCanvasMode(), CanvasMode::boxTransform);
}

} // namespace

TEST_F(Catalogue, DuplicatePastesACopyOfTheSelectionAndUndoesAsOne)
{
    document.setActiveScene(scene);
    const auto rect = SelfRef::sCreate<RectangleBox>();
    scene->addContained(rect);
    document.actionFinished();
    // Leaves the duplicate as the one step in the history, so the undo at the end cannot take back
    // the adding of the rectangle instead.
    scene->getUndoRedoStack()->clear();
    scene->addBoxToSelection(rect.get());
    bound.at(23)->trigger();
    // Two fixture boxes, the rectangle and its copy make four. The copy lies on top, hence first
    // in the list, and takes over the selection from the original.
    ASSERT_EQ(scene->getContained().count(), 4);
    const auto copy = scene->getContainedBoxes().first();
    EXPECT_NE(copy, rect.get());
    EXPECT_TRUE(dynamic_cast<RectangleBox*>(copy));
    EXPECT_EQ(scene->getSelectedBoxes(), QList<BoundingBox*>{copy});
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    bound.at(2)->trigger();
    EXPECT_EQ(scene->getContained().count(), 3);
}
