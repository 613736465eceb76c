#include "inputfixture.h"

#include "Boxes/internallinkcanvas.h"
#include "core/Boxes/testbox.h"
#include "exceptions.h"
#include "support/kelotest.h"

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

TEST_F(SceneMenu, LinkSceneAddsALinkToTheCurrentGroupUnlessItWouldShowItself)
{
    scene->prp_setName("Main");
    const auto other = document.createNewScene();
    other->prp_setName("Other");
    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    scene->addContained(group);
    scene->setCurrentBoxesGroup(group.get());
    scene->newUndoRedoSet();

    choose("Link Scene/Other");
    ASSERT_EQ(linksIn(group.get()).count(), 1);
    const auto link = linksIn(group.get()).first();
    EXPECT_EQ(link->getLinkTarget(), other);
    EXPECT_EQ(link->getPivotRelPos(link->anim_getCurrentRelFrame()), link->getRelCenterPosition());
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
