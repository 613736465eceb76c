#include "inputfixture.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/internallinkcanvas.h"
#include "Boxes/rectanglebox.h"
#include "Sound/kindependentsound.h"
#include "core/Boxes/testbox.h"
#include "exceptions.h"
#include "support/kelotest.h"

#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Renames itself when the scene's time is scaled, as a recorded change, then fails.
class FailingRescaleBox : public TestBox
{
public:
    using TestBox::TestBox;
    void anim_scaleTime(int pivotAbsFrame, qreal ratio) override
    {
        TestBox::anim_scaleTime(pivotAbsFrame, ratio);
        rename(prp_getName() + " rescaled");
        RuntimeThrow("rescaling failed");
    }
};

// The menu of a right click on the scene's empty space, with one entry chosen
// by its path of texts ("Link Scene/Other").
class SceneMenu : public InputFixture
{
protected:
    SceneMenu()
    {
        kelotest::clearShownMessages();
        menuChoice = [this](QMenu* menu) { return trigger(menu, choice.split('/')); };
        oldDouble = ModalHooks::sSetDoubleHook(
            [](QWidget*, const QString&, const QString&, double& value, double, double, int) {
                value *= 2;
                return true;
            });
    }
    ~SceneMenu() override { ModalHooks::sSetDoubleHook(oldDouble); }

    void choose(const QString& path)
    {
        choice = path;
        input.hover(QPointF(1500, 1000));
        input.click(QPointF(1500, 1000), Qt::NoModifier, Qt::RightButton);
    }

    QList<InternalLinkCanvas*> linksIn(ContainerBox* target) const
    {
        QList<InternalLinkCanvas*> links;
        for (const auto box : target->getContainedBoxes()) {
            if (const auto link = dynamic_cast<InternalLinkCanvas*>(box))
                links << link;
        }
        return links;
    }

    QString choice;

private:
    static QAction* trigger(QMenu* menu, QStringList path)
    {
        const QString text = path.takeFirst();
        for (const auto action : menu->actions()) {
            if (action->text() != text)
                continue;
            if (action->menu())
                return trigger(action->menu(), path);
            action->trigger();
            return action;
        }
        return nullptr;
    }

    ModalHooks::DoubleHook oldDouble;
};

TEST_F(SceneMenu, AThrowingEntryIsReportedOnceAndItsChangesUndoAsOne)
{
    scene->setFps(24);
    const auto box = SelfRef::sCreate<FailingRescaleBox>("box");
    scene->addContained(box);
    scene->newUndoRedoSet();
    scene->getUndoRedoStack()->clear();
    document.addVisibleScene(scene);

    choose("Map to Different Fps...");
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("rescaling failed"));
    EXPECT_EQ(box->prp_getName(), "box rescaled");
    // the failure stopped the entry before the rate changed
    EXPECT_EQ(scene->getFps(), 24);
    // the right click ended the action: what the entry did is one undo set
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), 1);
    scene->undo();
    EXPECT_EQ(box->prp_getName(), "box");

    // and the menu still works
    box->removeFromParent_k();
    choose("Duplicate Scene");
    EXPECT_EQ(document.getScenes().count(), 2);
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
}

// The dialog QInputDialog::getDouble shows, with the keys of the text typed over what its
// field shows and "OK" pressed; no text: the field left as it showed.
ModalHooks::DoubleHook typedIntoTheField(const QString& text)
{
    return [text](QWidget* parent, const QString& title, const QString& label, double& value,
                  double min, double max, int decimals) {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setDoubleDecimals(decimals);
        dialog.setDoubleRange(min, max);
        dialog.setDoubleValue(value);
        const auto field = dialog.findChild<QDoubleSpinBox*>();
        if (!text.isEmpty())
            field->selectAll();
        for (const QChar key : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QCoreApplication::sendEvent(field, &press);
        }
        value = dialog.doubleValue();
        return true;
    };
}

// The rate a user types is the one the scene is mapped to; a rate left as the field shows it
// (a video's 24000/1001 shows as 23.976) maps nothing.
TEST_F(SceneMenu, MapsToTheRateAsTypedAndLeavesOneLeftAsShown)
{
    struct Case
    {
        const char* name;
        double fps;
        const char* typed;
        double mapped;
        int lastFrame;
        int keyFrame;
    };
    const double ntscFilm = 24000.0 / 1001;
    QrealAnimator* const opacity =
        addBox(QPointF(0, 0))->getBoxTransformAnimator()->getOpacityAnimator();
    const Case cases[] = {
        {"23.976 typed", 24, "23.976", 23.976, 9990, 999},
        {"29.97 typed", 24, "29.97", 29.97, 12488, 1249},
        {"59.94 typed", 24, "59.94", 59.94, 24975, 2498},
        {"a video's rate left alone", ntscFilm, "", ntscFilm, 10000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->setFps(c.fps);
        scene->setFrameRange({0, 10000});
        const auto key = StdSelfRef::sCreate<QrealKey>(1, 1000, opacity);
        opacity->anim_appendKey(key);
        const auto old = ModalHooks::sSetDoubleHook(typedIntoTheField(c.typed));
        choose("Map to Different Fps...");
        ModalHooks::sSetDoubleHook(old);
        EXPECT_EQ(scene->getFps(), c.mapped);
        EXPECT_EQ(scene->getFrameRange().max, c.lastFrame);
        EXPECT_EQ(key->getAbsFrame(), c.keyFrame);
        opacity->anim_removeAllKeys();
    }
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

// Each key as its frame and handle frames.
QStringList describeKeys(const QList<std::shared_ptr<QrealKey>>& keys)
{
    QStringList lines;
    for (const auto& key : keys) {
        lines << QString("%1 handles %2 %3")
                     .arg(key->getAbsFrame())
                     .arg(key->getC0AbsFrame())
                     .arg(key->getC1AbsFrame());
    }
    return lines;
}

// Mapping 24 fps to 12 is one step that marks the project: Undo gives back each key's frame
// and handles (a box's keys and a sound's, two of them mapped onto one frame), the range and
// the rate; Redo maps them again.
TEST_F(SceneMenu, MappingToAnotherFpsIsOneStepThatUndoesExactly)
{
    scene->setFps(24);
    scene->setFrameRange({3, 25});
    QrealAnimator* const opacity =
        addBox(QPointF(0, 0))->getBoxTransformAnimator()->getOpacityAnimator();
    const auto sound = SelfRef::sCreate<kIndependentSound>();
    scene->addContained(sound);
    QrealAnimator* const volume = sound->getVolumeAnimator();
    const struct
    {
        QrealAnimator* animator;
        qreal value;
        int frame;
        int mappedFrame;
    } cases[] = {{opacity, 10, 0, 0}, {opacity, 20, 1, 1}, {opacity, 30, 2, 1},
                 {opacity, 40, 5, 3}, {volume, 50, 3, 2},  {volume, 60, 7, 4}};
    QList<std::shared_ptr<QrealKey>> keys;
    for (const auto& c : cases) {
        keys << StdSelfRef::sCreate<QrealKey>(c.value, c.frame, c.animator);
        c.animator->anim_appendKey(keys.last());
    }
    // a key on the pivot frame stays, its handle comes nearer
    keys.first()->setC1Enabled(true);
    keys.first()->setC1Frame(0.8);
    document.addVisibleScene(scene);
    scene->newUndoRedoSet();
    scene->getUndoRedoStack()->clear();
    // a step before the mapping, which undo and redo pass through
    const QStringList unmoved = describeKeys(keys);
    keys.at(3)->moveToRelFrameAction(6);
    scene->newUndoRedoSet();
    const QStringList before = describeKeys(keys);
    const auto old = ModalHooks::sSetDoubleHook(
        [](QWidget*, const QString&, const QString&, double& value, double, double, int) {
            value = 12;
            return true;
        });
    int changed = 0;
    QObject::connect(&document, &Document::documentChanged, [&changed]() { changed++; });
    choose("Map to Different Fps...");
    ModalHooks::sSetDoubleHook(old);
    const QStringList mapped = describeKeys(keys);
    for (int i = 0; i < keys.count(); i++)
        EXPECT_EQ(keys.at(i)->getAbsFrame(), cases[i].mappedFrame) << cases[i].value;
    EXPECT_EQ(scene->getFps(), 12);
    EXPECT_EQ(scene->getFrameRange(), (iValueRange{2, 13}));
    EXPECT_NE(mapped, before);
    EXPECT_GE(changed, 1);
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    EXPECT_FALSE(stack->recording());
    ASSERT_EQ(stack->undoSetCount(), 2);
    EXPECT_EQ(stack->undoText(), "Undo Map to Different Fps");

    scene->undo();
    EXPECT_EQ(describeKeys(keys), before);
    EXPECT_EQ(scene->getFps(), 24);
    EXPECT_EQ(scene->getFrameRange(), (iValueRange{3, 25}));
    scene->undo();
    EXPECT_EQ(describeKeys(keys), unmoved);
    EXPECT_EQ(scene->getFps(), 24);
    scene->redo();
    EXPECT_EQ(describeKeys(keys), before);
    scene->redo();
    EXPECT_EQ(describeKeys(keys), mapped);
    EXPECT_EQ(scene->getFps(), 12);
    EXPECT_EQ(scene->getFrameRange(), (iValueRange{2, 13}));
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

// Duplicate Scene is the copy's first and only step. Its Undo takes the copy out of the
// document and frees it once the copy's own history has returned; a Redo before then keeps
// the copy.
TEST_F(SceneMenu, DuplicateSceneIsTheCopysFirstStepWhoseUndoTakesItOut)
{
    scene->prp_setName("Main");
    // a box the copy can make again from its type
    scene->addContained(SelfRef::sCreate<RectangleBox>());
    scene->newUndoRedoSet();
    choose("Duplicate Scene");
    ASSERT_EQ(document.getScenes().count(), 2);
    const QPointer<Canvas> copy = document.getScenes().last().get();
    EXPECT_EQ(copy->prp_getName(), "Main copy");
    EXPECT_EQ(copy->getContained().count(), 1);
    UndoRedoStack* const stack = copy->getUndoRedoStack();
    EXPECT_FALSE(stack->recording());
    ASSERT_EQ(stack->undoSetCount(), 1);
    EXPECT_EQ(stack->undoText(), "Undo Duplicate Scene");
    // the copying named no step: the copy's next edit is named after itself
    copy->prp_setNameAction("Walk");
    copy->newUndoRedoSet();
    EXPECT_EQ(stack->undoText(), "Undo Rename");
    copy->undo();
    EXPECT_EQ(copy->prp_getName(), "Main copy");

    copy->undo();
    copy->redo();
    QCoreApplication::processEvents();
    ASSERT_EQ(document.getScenes().count(), 2);

    int removed = 0;
    QObject::connect(&document, qOverload<Canvas*>(&Document::sceneRemoved),
                     [&removed]() { removed++; });
    copy->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(removed, 1);
    ASSERT_EQ(document.getScenes().count(), 1);
    EXPECT_EQ(document.getScenes().first().get(), scene);
    EXPECT_TRUE(copy.isNull()) << "the copy outlived its removal";
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(SceneMenu, LinkSceneAddsALinkToTheCurrentGroupUnlessItWouldShowItself)
{
    scene->prp_setName("Main");
    // never shown, and smaller than any scene shown
    const auto other = document.createNewScene();
    other->prp_setName("Other");
    other->setCanvasSize(80, 60);
    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    scene->addContained(group);
    scene->setCurrentBoxesGroup(group.get());
    scene->newUndoRedoSet();

    choose("Link Scene/Other");
    ASSERT_EQ(linksIn(group.get()).count(), 1);
    const auto link = linksIn(group.get()).first();
    EXPECT_EQ(link->getLinkTarget(), other);
    // the pivot in the middle of the scene it shows
    EXPECT_EQ(link->getPivotRelPos(link->anim_getCurrentRelFrame()), QPointF(40, 30));
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_TRUE(linksIn(group.get()).isEmpty());

    // Other shows Main, so Main inside Other would show Other inside itself
    other->addContained(scene->createLink(false));
    choose("Link Scene/Other");
    EXPECT_TRUE(linksIn(group.get()).isEmpty());
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("Other"));
}

} // namespace
