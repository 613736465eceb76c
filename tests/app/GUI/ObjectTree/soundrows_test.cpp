/*
 * Follows sounds through the interface, from the menus of their rows in the object tree to a drag
 * out of the files dock that ends in an audible mix. The fixture writes one tone file and keeps a
 * registry for it, and the sounds added by addSound all use that file. Menus, the number dialog
 * and the drag would each wait for a user, so hooks answer in their place. The hooks refer to
 * locals of the test and are put back before it ends.
 */
#include "app/GUI/boxlistfixture.h"
#include "app/GUI/mousedriver.h"

#include "FileCacheHandlers/fileshandler.h"
#include "GUI/ObjectTree/boxscroller.h"
#include "GUI/ObjectTree/filesourcelist.h"
#include "GUI/ObjectTree/filesourcewidget.h"
#include "Sound/kindependentsound.h"
#include "Sound/soundcomposition.h"
#include "Sound/soundfilehandler.h"
#include "canvas.h"
#include "modalhooks.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/soundfiles.h"
#include "support/soundmix.h"
#include "undoredostack.h"

#include <QDrag>
#include <QMenu>
#include <QMimeData>

#include <memory>

namespace {

using kelotest::BoxListTest;
using kelotest::MouseDriver;

// Sound rows in the object tree of a scene, over a registry of files of their own and a
// second and a half of tone.
class SoundRowsTest : public BoxListTest
{
protected:
    void SetUp() override
    {
        BoxListTest::SetUp();
        // Messages left from before would spoil the later check that none were shown.
        kelotest::clearShownMessages();
        files = std::make_unique<FilesHandler>();
        tone = kelotest::homeDir() + "/tone.wav";
        kelotest::makeSound(tone, kelotest::SoundSignal::sine, 44100, 2, 1.5);
    }
    void TearDown() override
    {
        // the sounds let go of their files before the registry goes
        scene->removeAllContained();
        // Lets work queued by the removal finish while the registry still exists.
        settle();
        files.reset();
        BoxListTest::TearDown();
    }
    kIndependentSound* addSound()
    {
        // The caller gets a plain pointer, which is good only as long as the scene keeps the
        // sound.
        const auto sound = SelfRef::sCreate<kIndependentSound>();
        sound->setFilePath(tone);
        scene->addContained(sound);
        settle();
        return sound.get();
    }

    std::unique_ptr<FilesHandler> files;
    QString tone;
};

TEST_F(SoundRowsTest, ARowsMenuActsOnEverySelectedSound)
{
    QList<kIndependentSound*> sounds;
    for (int i = 0; i < 3; i++)
        sounds << addSound();
    // Looks the row up afresh at each use, as a row widget may be bound to another entry after the
    // list changes.
    const auto rowOf = [&](int i) { return rowFor(sounds[i]); };
    for (int i = 0; i < 3; i++)
        ASSERT_NE(rowOf(i), nullptr) << i;
    // two picked by clicks on their names; the right click adds the third with Shift
    MouseDriver(rowOf(0)).click(nameCenter(rowOf(0)));
    MouseDriver(rowOf(1)).click(nameCenter(rowOf(1)), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(sounds[0]->isSelected());
    EXPECT_TRUE(sounds[1]->isSelected());

    int asked = 0;
    // Answers the number dialog with 200 and accepts it. The counter shows whether the dialog came
    // once or once for each sound.
    const auto oldInt = ModalHooks::sSetIntHook(
        [&](QWidget*, const QString&, const QString&, int& value, int, int, int) {
            asked++;
            value = 200;
            return true;
        });
    QString chosen;
    // The entry is picked by the current value of chosen, so one hook serves both menus. It
    // triggers the action itself, and an entry that is not found fails the test instead of passing
    // unnoticed.
    const auto oldMenu = ModalHooks::sSetMenuHook([&](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* const action : menu->actions()) {
            if (action->text() != chosen)
                continue;
            action->trigger();
            return action;
        }
        ADD_FAILURE() << "no entry " << chosen.toStdString();
        return nullptr;
    });
    // the release goes to the open menu, not to the row
    const auto rightPress = [&](int i, Qt::KeyboardModifiers modifiers) {
        MouseDriver(rowOf(i)).press(nameCenter(rowOf(i)), Qt::RightButton, modifiers);
        settle();
    };
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    // Adding the sounds may already have left steps on the stack, so the check below is relative
    // to this count.
    const int steps = stack->undoSetCount();
    chosen = "Stretch...";
    // The third sound is not selected yet. Shift with the right button adds it before the menu
    // opens, so the stretch reaches all three.
    rightPress(2, Qt::ShiftModifier);
    // once for them all, as one step
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stack->undoSetCount(), steps + 1);
    // a right click on a selected row keeps the others
    chosen = "Enabled";
    rightPress(0, Qt::NoModifier);
    ModalHooks::sSetMenuHook(oldMenu);
    ModalHooks::sSetIntHook(oldInt);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(sounds[i]->isSelected()) << i;
        // The 200 entered is a percentage: 200 / 100 gives a stretch of 2.
        EXPECT_EQ(sounds[i]->getStretch(), 2) << i;
        EXPECT_FALSE(sounds[i]->isVisible()) << i;
    }
    // one Undo each: the stretches come back together
    scene->undo();
    // Undo runs backwards: the first call brings back the visibility, this one the stretches. Two
    // calls are enough for three sounds only because each menu action is a single step.
    scene->undo();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(sounds[i]->getStretch(), 1) << i;
        EXPECT_TRUE(sounds[i]->isVisible()) << i;
    }
    // a plain click leaves one selected
    MouseDriver(rowOf(1)).click(nameCenter(rowOf(1)));
    EXPECT_FALSE(sounds[0]->isSelected());
    EXPECT_TRUE(sounds[1]->isSelected());
    EXPECT_FALSE(sounds[2]->isSelected());
    // The scene's own list has to agree with the flags of the sounds.
    EXPECT_EQ(scene->getSelectedProps().count(), 1);
}

TEST_F(SoundRowsTest, ASoundDroppedOnTheFilesDockAndDraggedIntoTheTreeIsHeard)
{
    // Gives the tree a row to drop below, and a second possible parent that the sound must not end
    // up in.
    addRectangle("box");
    FileSourceList dock;
    showExposed(&dock, {300, 200});
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(tone)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dock.viewport(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dock.viewport(), &drop);
    settle();
    // ASSERT guards the first() calls that follow on the handlers and on the rows.
    ASSERT_EQ(files->handlers().count(), 1);
    EXPECT_TRUE(qobject_cast<SoundFileHandler*>(files->handlers().first().get()));

    // dragged from its row to below the box, into the scene
    BoxScroller* const scroller = list->boxScroller();
    const int h = kSizesUI::widget.get();
    // The middle of the fourth row from the top: with rows of 20 this is 3 * 20 + 10 = 70.
    const QPoint below(40, 3 * h + h / 2);
    bool dropped = false;
    // Runs in place of the blocking drag loop and delivers the enter and the drop to the tree
    // itself. It passes on the mime data of the real drag, so what the file row packs is what the
    // tree has to understand.
    const auto old = ModalHooks::sSetDragHook([&](QDrag* drag, Qt::DropActions actions) {
        QDragEnterEvent in(below, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(scroller, &in);
        QDropEvent on(below, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(scroller, &on);
        dropped = true;
        return Qt::CopyAction;
    });
    const auto row = static_cast<FileSourceWidget*>(dock.list()->visiblePart()->rows().first());
    MouseDriver mouse(row);
    const QPoint at = row->rect().center();
    mouse.press(at);
    // Two row heights are well past the distance at which a press turns into a drag.
    mouse.move(at + QPoint(0, 2 * h));
    mouse.release(at + QPoint(0, 2 * h));
    ModalHooks::sSetDragHook(old);
    settle();
    // Without this, a drag that did not start would show up only as a missing sound further down.
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());

    SoundComposition* const composition = scene->getSoundComposition();
    ASSERT_EQ(composition->sounds().count(), 1);
    const auto sound = composition->sounds().first();
    // The parent is the scene itself and not the box above. The cast only brings both pointers to
    // one type.
    EXPECT_EQ(sound->getParentGroup(), static_cast<ContainerBox*>(scene));
    // Still one handler: the drop into the tree used the registered file again and did not add a
    // second.
    EXPECT_EQ(files->handlers().count(), 1);
    const auto mix = kelotest::mixFromStart(*composition, tone, sound->absSampleRange(), 2);
    ASSERT_TRUE(mix.mixed);
    EXPECT_LT(mix.worst, 1e-5);
    // A floor for the level, so that a silent mix cannot pass.
    EXPECT_GT(mix.loudest, 0.05);
}

} // namespace
