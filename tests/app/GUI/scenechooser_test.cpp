/*
 * Checks that a menu of scenes stays in step with the document: its entries, title, enabled state
 * and current scene. One test picks an entry by hand and then renames and removes scenes; the
 * other switches the following of the active scene on and off. Scenes are made through the
 * fixture, and the chooser learns of them from the document it was built with.
 */
#include "shellfixture.h"

#include "GUI/scenechooser.h"
#include "canvas.h"
#include "document.h"

namespace {

using kelotest::ShellTest;

QAction* entryNamed(const SceneChooser& chooser, const QString& name)
{
    for (QAction* const action : chooser.actions())
        if (action->text() == name)
            return action;
    return nullptr;
}

TEST_F(ShellTest, SceneChooserFollowsTheScenesAndThePick)
{
    // The chooser starts disabled only if the document is empty, so scenes left from elsewhere
    // would spoil the checks below.
    ASSERT_TRUE(document().getScenes().empty());
    SceneChooser chooser(document(), false);
    // Records each signal in order, so comparing the whole list also catches a repeated or
    // unwanted one.
    QList<Canvas*> changed;
    QObject::connect(&chooser, &SceneChooser::currentChanged,
                     [&changed](Canvas* scene) { changed << scene; });
    EXPECT_FALSE(chooser.isEnabled());
    EXPECT_EQ(chooser.title(), "none");

    Canvas* const first = newNamedScene("First");
    EXPECT_TRUE(chooser.isEnabled());
    QAction* const firstEntry = entryNamed(chooser, "First");
    ASSERT_TRUE(firstEntry);
    EXPECT_FALSE(firstEntry->isChecked());
    EXPECT_EQ(chooser.title(), "none");

    Canvas* const second = newNamedScene("Second");
    firstEntry->trigger();
    EXPECT_TRUE(firstEntry->isChecked());
    // The current entry is checked and disabled, so it cannot be picked again.
    EXPECT_FALSE(firstEntry->isEnabled());
    EXPECT_EQ(chooser.title(), "First");
    EXPECT_EQ(changed, QList<Canvas*>({first}));

    // the current scene renames entry and title, another one only its entry
    first->prp_setName("Renamed");
    // The same action object is renamed in place, so pointers to it stay usable.
    EXPECT_EQ(firstEntry->text(), "Renamed");
    EXPECT_EQ(chooser.title(), "Renamed");
    second->prp_setName("Other");
    EXPECT_TRUE(entryNamed(chooser, "Other"));
    EXPECT_EQ(chooser.title(), "Renamed");

    // removing the current scene chooses the one left, then none
    document().removeScene(document().getScenes().front());
    // The removed scene's pointer is only compared here, not followed.
    EXPECT_EQ(changed, QList<Canvas*>({first, second}));
    EXPECT_EQ(chooser.title(), "Other");
    QAction* const secondEntry = entryNamed(chooser, "Other");
    EXPECT_TRUE(secondEntry->isChecked());
    EXPECT_FALSE(secondEntry->isEnabled());

    document().removeScene(document().getScenes().front());
    EXPECT_EQ(changed, QList<Canvas*>({first, second, nullptr}));
    EXPECT_EQ(chooser.title(), "none");
    EXPECT_FALSE(chooser.isEnabled());
}

TEST_F(ShellTest, SceneChooserFollowsTheActiveSceneOnlyWhileAsked)
{
    Canvas* const first = newNamedScene("First");
    Canvas* const second = newNamedScene("Second");
    document().setActiveScene(first);
    SceneChooser chooser(document(), true);
    QAction* const active = chooser.actions().at(0);
    ASSERT_EQ(active->text(), "Active");
    EXPECT_TRUE(chooser.actions().at(1)->isSeparator());
    // An active scene alone is not taken over; the entry must be checked first.
    EXPECT_EQ(chooser.getCurrentScene(), nullptr);

    active->setChecked(true);
    EXPECT_EQ(chooser.getCurrentScene(), first);
    document().setActiveScene(second);
    EXPECT_EQ(chooser.getCurrentScene(), second);
    EXPECT_EQ(chooser.title(), "Second");

    active->setChecked(false);
    document().setActiveScene(first);
    // Switching off keeps the last scene followed and ignores later changes.
    EXPECT_EQ(chooser.getCurrentScene(), second);
}

} // namespace
