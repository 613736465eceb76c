#ifndef EFFECTMENUENTRIES_H
#define EFFECTMENUENTRIES_H

#include "smartPointers/selfref.h"
#include "typemenu.h"

#include <functional>

// The entries of the effect menus, each of which adds a new effect to every selected
// target of the menu (TypeMenu says which selection that is). A failure is reported and
// ends the walk.
namespace EffectMenuEntries {

// a separate new effect for each selected target; a maker that gives none adds nothing
template <class E, class T>
QAction* addEntry(TypeMenu<Property>* menu, const QString& text,
                  const std::function<qsptr<E>()>& make, void (T::*adder)(const qsptr<E>&))
{
    const auto action = menu->addAction(text);
    menu->connectAction<T>(action, action, [make, adder](T* target) {
        if (const auto effect = make())
            (target->*adder)(effect);
    });
    return action;
}

} // namespace EffectMenuEntries

#endif // EFFECTMENUENTRIES_H
