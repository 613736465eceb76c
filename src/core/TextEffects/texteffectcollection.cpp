/*
 * Keeps text effects as the children of a dynamic list: the menu adds new ones, and addEffects()
 * hands out the visible ones in child order.
 */
#include "texteffectcollection.h"

TextEffectCollection::TextEffectCollection() : DynamicComplexAnimator("text effects") {}

// The pointers handed out stay owned by this list; the given list is added to, not cleared.
void TextEffectCollection::addEffects(QList<TextEffect*>& list) const
{
    for (const auto& child : ca_getChildren()) {
        const auto effect = static_cast<TextEffect*>(child.get());
        if (effect->isVisible())
            list << effect;
    }
}

void TextEffectCollection::prp_setupTreeViewMenu(TypeMenu<Property>* const menu)
{
    if (menu->hasActionsForType<TextEffectCollection>())
        return;
    menu->addedActionsForType<TextEffectCollection>();
    const auto add = menu->addAction("Add Effect");
    menu->connectAction<TextEffectCollection>(this, add, [](TextEffectCollection* list) {
        list->addChild(SelfRef::sCreate<TextEffect>());
    });
    menu->addSeparator();
    DynamicComplexAnimator::prp_setupTreeViewMenu(menu);
}
