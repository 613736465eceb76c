#ifndef EFFECTMENUENTRIES_H
#define EFFECTMENUENTRIES_H

#include "smartPointers/selfref.h"
#include "typemenu.h"

#include <functional>

class BoundingBox;

// The entries of the effect menus, each of which adds a new effect to every selected
// target: for a box target the scene's selected boxes, for any other the selected
// properties of its class. A failure is reported and ends the walk.
namespace EffectMenuEntries {

void connectToSelectedBoxes(TypeMenu<Property>* menu, QAction* action,
                            const std::function<void(BoundingBox*)>& fn);

template <class T>
void connectToTargets(TypeMenu<Property>* menu, QAction* action, const std::function<void(T*)>& fn)
{
    if constexpr (std::is_same_v<T, BoundingBox>)
        connectToSelectedBoxes(menu, action, fn);
    else
        menu->connectAction<T>(action, action, fn);
}

// a separate new effect for each selected target; a maker that gives none adds nothing
template <class E, class T>
QAction* addEntry(TypeMenu<Property>* menu, const QString& text,
                  const std::function<qsptr<E>()>& make, void (T::*adder)(const qsptr<E>&))
{
    const auto action = menu->addAction(text);
    connectToTargets<T>(menu, action, [make, adder](T* target) {
        if (const auto effect = make())
            (target->*adder)(effect);
    });
    return action;
}

} // namespace EffectMenuEntries

#endif // EFFECTMENUENTRIES_H
