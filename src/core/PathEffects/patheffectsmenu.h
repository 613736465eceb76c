#ifndef PATHEFFECTSMENU_H
#define PATHEFFECTSMENU_H

#include "typemenu.h"

// The entries that add path effects: the ten built-in kinds, then one per loaded
// plug-in in load order. Each entry adds a new effect to every selected target.
namespace PathEffectsMenu {
// a "Path Effects" section, once per menu, with a sub-menu for each of a box's lists
void addPathEffectsToBoxActionMenu(TypeMenu<Property>* menu);
// an "Add Effect" sub-menu appending to the selected lists
void addPathEffectsToCollectionActionMenu(TypeMenu<Property>* menu);
} // namespace PathEffectsMenu

#endif // PATHEFFECTSMENU_H
