/*
 * Exercises a text box's list of text effects: adding and clearing through its tree-view menu,
 * drag and drop, and the written record. The fixture puts one text box in a scene, because the
 * scene is what collects undo steps. A test closes a step with newUndoRedoSet before it calls
 * undo, as changes made without that call in between belong to the same step. The record test
 * needs no scene and works on free-standing lists.
 */
#include "core/Boxes/pathshapes.h"

#include "Animators/comboboxproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/textbox.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ReadWrite/filefooter.h"
#include "TextEffects/texteffect.h"
#include "TextEffects/texteffectcollection.h"
#include "canvas.h"
#include "kmimedata.h"
#include "support/kelotest.h"
#include "support/streams.h"
#include "typemenu.h"
#include "undoredostack.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Gives plain pointers in list order, so that a whole order can be compared in one check. They are
// good only while something else keeps the effects alive.
QList<TextEffect*> effectsOf(const TextEffectCollection& list)
{
    QList<TextEffect*> result;
    for (int i = 0; i < list.ca_getNumberOfChildren(); i++)
        result << list.childAt(i).get();
    return result;
}

// The influence serves as a label: a copied or read-back effect is a new object, so the tests
// recognise it by this number and not by its address.
qsptr<TextEffect> effectWithInfluence(const qreal influence)
{
    const auto effect = SelfRef::sCreate<TextEffect>();
    effect->getInfluence()->setCurrentBaseValue(influence);
    return effect;
}

class TextEffectList : public ::testing::Test
{
protected:
    // The set is closed at the end so that adding the box is not part of the first step a test
    // undoes.
    TextEffectList()
    {
        mScene->addContained(mBox);
        mScene->newUndoRedoSet();
    }

    TextEffectCollection& list() { return *mBox->getTextEffects(); }

    // the list's tree-view menu, opened on the list alone
    QAction* menuEntry(const QString& text)
    {
        // QMenu::clear deletes the actions the menu owns, so an action from an earlier call must
        // not be used after this one.
        mMenu.clear();
        mTypeMenu = std::make_unique<TypeMenu<Property>>(&mMenu, mScene.get(), nullptr);
        list().prp_setupTreeViewMenu(mTypeMenu.get());
        for (const auto action : mMenu.actions()) {
            if (action->text() == text)
                return action;
        }
        // A missing entry gives null, which the tests check with ASSERT_TRUE before they use the
        // action.
        return nullptr;
    }

    const qsptr<Canvas> mScene = SelfRef::sCreate<Canvas>();
    const qsptr<TextBox> mBox = SelfRef::sCreate<TextBox>();
    // Declared before mTypeMenu, which is given its address, so that the menu is destroyed after
    // it.
    QMenu mMenu;
    std::unique_ptr<TypeMenu<Property>> mTypeMenu;
};

TEST_F(TextEffectList, AddEffectAppendsUndoablyAndOnlyVisibleEffectsApply)
{
    list().prp_setSelected(true);
    mScene->addToSelectedProps(&list());
    QAction* const add = menuEntry("Add Effect");
    ASSERT_TRUE(add);
    // Each trigger is closed into its own step, so the undo below goes from two effects to one and
    // not to none.
    add->trigger();
    mScene->newUndoRedoSet();
    add->trigger();
    mScene->newUndoRedoSet();
    EXPECT_EQ(list().ca_getNumberOfChildren(), 2);
    EXPECT_EQ(mScene->getUndoRedoStack()->undoText(), "Undo Insert text effect");
    // Compared by address after the redo: the very effect that was undone has to come back, not an
    // equal new one.
    const TextEffect* const second = list().childAt(1).get();
    mScene->undo();
    EXPECT_EQ(list().ca_getNumberOfChildren(), 1);
    mScene->redo();
    EXPECT_EQ(list().childAt(1).get(), second);

    list().childAt(0)->setVisible(false);
    QList<TextEffect*> visible;
    list().addEffects(visible);
    EXPECT_EQ(visible, QList<TextEffect*>{list().childAt(1).get()});
}

TEST_F(TextEffectList, ClearIsDisabledWhenEmptyAndOtherwiseUndoable)
{
    QAction* clear = menuEntry("Clear");
    ASSERT_TRUE(clear);
    // On an empty list the entry is still present, but disabled.
    EXPECT_FALSE(clear->isEnabled());
    list().addChild(effectWithInfluence(0.1));
    list().addChild(effectWithInfluence(0.2));
    // Ends the step of the two additions. Otherwise they would share a step with the clearing, and
    // one undo could not bring the list back to two effects.
    mScene->newUndoRedoSet();
    mScene->addToSelectedProps(&list());
    // The menu is opened again because the first action was made while the list was empty.
    clear = menuEntry("Clear");
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_FALSE(list().ca_hasChildren());
    mScene->newUndoRedoSet();
    mScene->undo();
    ASSERT_EQ(list().ca_getNumberOfChildren(), 2);
    EXPECT_EQ(list().childAt(1)->getInfluence()->getCurrentBaseValue(), 0.2);
}

TEST_F(TextEffectList, DropsMoveOrCopyEffectsButNotRasterEffects)
{
    // These pointers keep the effects alive while they change lists; the drag data is handed bare
    // pointers.
    const auto first = effectWithInfluence(0.1);
    const auto last = effectWithInfluence(0.3);
    list().addChild(first);
    list().addChild(last);
    const kMimeData dragLast(QList<QObject*>{last.get()});
    ASSERT_TRUE(list().SWT_dropSupport(&dragLast));

    // a copy goes to the top and the dragged effect stays
    list().dropInto(0, &dragLast, true);
    ASSERT_EQ(list().ca_getNumberOfChildren(), 3);
    EXPECT_NE(list().childAt(0), last);
    EXPECT_EQ(list().childAt(0)->getInfluence()->getCurrentBaseValue(), 0.3);
    EXPECT_EQ(list().childAt(2), last);
    // a move takes it out of its place
    list().dropInto(0, &dragLast, false);
    // From copy, first, last the move to index 0 gives last, copy, first. The copy has no variable
    // here, so it is read from the list itself.
    EXPECT_EQ(effectsOf(list()),
              (QList<TextEffect*>{last.get(), list().childAt(1).get(), first.get()}));

    TextBox other;
    const auto a = effectWithInfluence(0.5);
    const auto b = effectWithInfluence(0.6);
    other.getTextEffects()->addChild(a);
    other.getTextEffects()->addChild(b);
    const kMimeData dragTwo(QList<QObject*>{a.get(), b.get()});
    // Both effects land from index 1 on in their dragged order, which gives last, a, b, copy,
    // first, and the move empties their old list.
    list().dropInto(1, &dragTwo, false);
    EXPECT_EQ(list().childAt(1), a);
    EXPECT_EQ(list().childAt(2), b);
    EXPECT_FALSE(other.getTextEffects()->ca_hasChildren());

    const auto raster = SelfRef::sCreate<KeepImageEffect>();
    const kMimeData dragRaster(QList<QObject*>{raster.get()});
    EXPECT_FALSE(list().SWT_dropSupport(&dragRaster));
    // The drag that the list refuses is taken by a single text effect, which puts it among its own
    // raster effects.
    EXPECT_TRUE(first->SWT_dropSupport(&dragRaster));
    EXPECT_TRUE(first->SWT_drop(&dragRaster));
    EXPECT_EQ(first->getRasterEffects()->ca_getNumberOfChildren(), 1);
    EXPECT_FALSE(first->SWT_drop(&dragLast));
}

TEST(TextEffectListRecords, BothFormatsKeepEveryEffectAndItsValues)
{
    TextEffectCollection written;
    const auto first = effectWithInfluence(0.25);
    first->getTarget()->setCurrentValue(int(TextEffectTarget::words));
    first->getGuidePoint(2)->setBaseValue(QPointF(70, 0.5));
    const auto second = effectWithInfluence(0.75);
    // Hiding just one of the two shows that visibility is kept for each effect separately.
    second->setVisible(false);
    written.addChild(first);
    written.addChild(second);

    const QByteArray data =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { written.prp_writeProperty_impl(dst); });
    TextEffectCollection read;
    kReadStream::sReadTabled(data, [&](kReadStream& src) { read.prp_readProperty_impl(src); });
    ASSERT_EQ(read.ca_getNumberOfChildren(), 2);
    const auto readFirst = read.childAt(0);
    EXPECT_EQ(readFirst->getInfluence()->getCurrentBaseValue(), 0.25);
    EXPECT_EQ(readFirst->target(), TextEffectTarget::words);
    EXPECT_EQ(readFirst->getGuidePoint(2)->getBaseValue(), QPointF(70, 0.5));
    EXPECT_TRUE(readFirst->isVisible());
    EXPECT_FALSE(read.childAt(1)->isVisible());
    // a record written for a plain effect holds no kind before it
    const QByteArray lone =
        kelotest::written([&](kWriteStream& dst) { readFirst->prp_writeProperty(dst); });
    EXPECT_TRUE(data.contains(lone));

    TextEffectCollection empty;
    // An empty list writes a single integer zero and nothing after it.
    EXPECT_EQ(kelotest::written([&](kWriteStream& dst) { empty.prp_writeProperty_impl(dst); }),
              kelotest::written([](kWriteStream& dst) { dst << 0; }));
}

} // namespace
