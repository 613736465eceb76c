/*
 * Exercises the menus that add raster effects, first through the catalogue of creators and then
 * through real menus whose entries are triggered as a user would. The fixture keeps a canvas with
 * three boxes and one menu built for that canvas, so an entry acts on what the canvas has
 * selected, not on the object that filled the menu. A test therefore fills the menu, selects boxes
 * or effect lists, triggers an entry and looks at the lists. The last test uses no menu and checks
 * which property two effects show in their rows.
 */
#include "RasterEffects/rastereffectmenucreator.h"

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "RasterEffects/blureffect.h"
#include "RasterEffects/rastereffectcollection.h"
#include "RasterEffects/shadoweffect.h"
#include "TextEffects/texteffect.h"
#include "canvas.h"
#include "core/Boxes/testbox.h"
#include "undoredostack.h"

#include <gtest/gtest.h>

#include <QMenu>

namespace {

// Gives the entries in menu order with a separator as "|", so a stray separator or a changed order
// fails a comparison. A sub-menu counts as one entry under its title; its own entries are not
// included.
QStringList texts(const QMenu* menu)
{
    QStringList result;
    for (const auto action : menu->actions())
        result << (action->isSeparator() ? "|" : action->text());
    return result;
}

// Searches one level only, for an exact text, and gives null when nothing matches. Entries of a
// sub-menu are reached by passing that sub-menu, found through childMenu().
QAction* entry(const QMenu* menu, const QString& text)
{
    for (const auto action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// the eight built-in entries: four at the top, two sub-menus of two
void expectCatalogue(TypeMenu<Property>* menu)
{
    // A failed ASSERT leaves this helper but not the test that called it; here it keeps a missing
    // menu from being dereferenced.
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu->getQMenu()), QStringList({"Blur", "Shadow", "Motion Blur", "Oil Painting",
                                                    "Color", "Transitions"}));
    ASSERT_TRUE(menu->childMenu("Color"));
    EXPECT_EQ(texts(menu->childMenu("Color")->getQMenu()),
              QStringList({"Brightness-Contrast", "Colorize"}));
    ASSERT_TRUE(menu->childMenu("Transitions"));
    EXPECT_EQ(texts(menu->childMenu("Transitions")->getQMenu()),
              QStringList({"Wipe", "Noise Fade"}));
}

class RasterEffectMenuTest : public ::testing::Test
{
protected:
    RasterEffectMenuTest()
    {
        for (int i = 0; i < 3; i++) {
            boxes << SelfRef::sCreate<TestBox>();
            scene->addContained(boxes.last());
        }
        // Closes the adding of the boxes into an undo set of its own, apart from what a test does
        // afterwards.
        scene->newUndoRedoSet();
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    QList<qsptr<TestBox>> boxes;
    QMenu qMenu;
    // Declared last because its initializer uses both qMenu and scene; members are initialised in
    // the order of their declaration.
    TypeMenu<Property> menu{&qMenu, scene.get(), nullptr};
};

} // namespace

TEST(RasterEffectMenuCreator, CatalogueListsTheBuiltInKindsInOrder)
{
    QStringList entries;
    RasterEffectMenuCreator::forEveryEffect(
        [&](const QString& name, const QString& path,
            const RasterEffectMenuCreator::EffectCreator& creator) {
            // An empty path means the top level; otherwise the path is put in front, so "Colorize"
            // under "Color" becomes "Color/Colorize".
            entries << (path.isEmpty() ? name : path + "/" + name);
            // each call a new effect of the kind with its defaults
            const auto one = creator();
            const auto two = creator();
            // Leaves only the lambda when it fails, so the remaining kinds are still visited and
            // listed.
            ASSERT_TRUE(one && two);
            EXPECT_NE(one, two);
            EXPECT_EQ(one->getType(), two->getType());
        });
    EXPECT_EQ(entries, QStringList({"Blur", "Shadow", "Motion Blur", "Oil Painting",
                                    "Color/Brightness-Contrast", "Color/Colorize",
                                    "Transitions/Wipe", "Transitions/Noise Fade"}));
}

TEST_F(RasterEffectMenuTest, CanvasMenuAddsANewEffectToEachSelectedBox)
{
    // All three boxes fill the same menu, yet the catalogue must show each entry once: filling it
    // again adds no duplicates.
    for (const auto& box : boxes)
        box->setupCanvasMenu(&menu);
    expectCatalogue(menu.childMenu("Raster Effects"));
    // The boxes are selected after the menu was built, so the entry has to look up the selection
    // when it is triggered.
    for (const auto& box : boxes)
        scene->addBoxToSelection(box.get());
    entry(menu.childMenu("Raster Effects")->getQMenu(), "Blur")->trigger();
    QList<RasterEffect*> added;
    for (const auto& box : boxes) {
        const auto list = box->getRasterEffectCollection();
        ASSERT_EQ(list->ca_getNumberOfChildren(), 1);
        EXPECT_EQ(list->childAt(0)->getType(), RasterEffectType::BLUR);
        // The boxes must not share one effect object: each pointer has to be new among those
        // collected so far.
        EXPECT_FALSE(added.contains(list->childAt(0).get()));
        added << list->childAt(0).get();
    }
    // in a sub-menu as well
    entry(menu.childMenu("Raster Effects")->childMenu("Transitions")->getQMenu(), "Noise Fade")
        ->trigger();
    // Index 1, because the new effect goes behind the Blur that the first trigger added at index
    // 0.
    EXPECT_EQ(boxes.at(1)->getRasterEffectCollection()->childAt(1)->getType(),
              RasterEffectType::NOISE_FADE);
}

TEST_F(RasterEffectMenuTest, ListMenuAddsOnceForSeveralListsAndClearsUndoably)
{
    // The second box stays unselected, as the control that must end up without effects.
    for (const auto& box : {boxes.at(0), boxes.at(2)}) {
        scene->addToSelectedProps(box->getRasterEffectCollection());
        box->getRasterEffectCollection()->prp_setupTreeViewMenu(&menu);
    }
    EXPECT_EQ(texts(&qMenu).count("Add Effect"), 1);
    EXPECT_EQ(texts(&qMenu).count("Clear"), 1);
    expectCatalogue(menu.childMenu("Add Effect"));
    // Triggered in this order, Colorize lands at index 0 and Shadow at index 1 of both lists.
    entry(menu.childMenu("Add Effect")->childMenu("Color")->getQMenu(), "Colorize")->trigger();
    entry(menu.childMenu("Add Effect")->getQMenu(), "Shadow")->trigger();
    for (const auto& box : {boxes.at(0), boxes.at(2)}) {
        const auto list = box->getRasterEffectCollection();
        ASSERT_EQ(list->ca_getNumberOfChildren(), 2);
        EXPECT_EQ(list->childAt(0)->getType(), RasterEffectType::COLORIZE);
        EXPECT_EQ(list->childAt(1)->getType(), RasterEffectType::SHADOW);
    }
    EXPECT_FALSE(boxes.at(1)->getRasterEffectCollection()->hasEffects());
    // Ends the set with the two additions, so that the undo below takes back the clearing alone.
    scene->newUndoRedoSet();

    // a new menu: "Clear" is enabled now that the lists hold effects
    QMenu again;
    TypeMenu<Property> clearMenu(&again, scene.get(), nullptr);
    // Only the first list fills this menu, but "Clear" must empty both selected lists.
    boxes.at(0)->getRasterEffectCollection()->prp_setupTreeViewMenu(&clearMenu);
    const auto clear = entry(&again, "Clear");
    ASSERT_TRUE(clear);
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_FALSE(boxes.at(0)->getRasterEffectCollection()->hasEffects());
    EXPECT_FALSE(boxes.at(2)->getRasterEffectCollection()->hasEffects());
    // The clearing has to be closed as a set before the stack can name it and undo it as one step.
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Clear");
    scene->undo();
    // One undo brings the two effects back in both lists.
    EXPECT_EQ(boxes.at(0)->getRasterEffectCollection()->ca_getNumberOfChildren(), 2);
    EXPECT_EQ(boxes.at(2)->getRasterEffectCollection()->ca_getNumberOfChildren(), 2);
}

TEST(RasterEffectRows, BlurShowsItsRadiusAndShadowItsColourInEveryList)
{
    const auto box = SelfRef::sCreate<TestBox>();
    const auto text = SelfRef::sCreate<TextEffect>();
    // A box and a text effect each own a list of this type, and the rows must behave alike in
    // both.
    for (RasterEffectCollection* list :
         {box->getRasterEffectCollection(), text->getRasterEffects()}) {
        const auto blur = SelfRef::sCreate<BlurEffect>();
        const auto shadow = SelfRef::sCreate<ShadowEffect>();
        list->addChild(blur);
        list->addChild(shadow);
        // Compares pointers: the row must show the effect's own child, not another animator with
        // equal values.
        EXPECT_EQ(blur->ca_getShownProperty(), blur->ca_getChildAt<QrealAnimator>(0));
        EXPECT_EQ(blur->ca_getShownProperty()->prp_getName(), "radius");
        EXPECT_EQ(shadow->ca_getShownProperty(), shadow->ca_getChildAt<ColorAnimator>(2));
    }
}
