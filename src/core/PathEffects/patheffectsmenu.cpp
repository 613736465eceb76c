/*
 * Fills menus with entries that make path effects and hand them to a member function of the
 * target. Both public functions go through one template, which lists the built-in kinds and then
 * walks the loaded plug-in records, so boxes and effect lists offer the same effects in the same
 * order. What differs between the menus is the target type and the adder. An entry holds a maker
 * rather than a finished effect.
 */
#include "patheffectsmenu.h"

#include "Boxes/boundingbox.h"
#include "custompatheffect.h"
#include "dashpatheffect.h"
#include "displacepatheffect.h"
#include "duplicatepatheffect.h"
#include "effectmenuentries.h"
#include "linespatheffect.h"
#include "patheffectcollection.h"
#include "solidifypatheffect.h"
#include "spatialdisplacepatheffect.h"
#include "subdividepatheffect.h"
#include "subpatheffect.h"
#include "sumpatheffect.h"
#include "zigzagpatheffect.h"

namespace {

using PathEffectList = DynamicComplexAnimatorBase<PathEffect>;
// Lets one template serve targets with several effect lists: BoundingBox has four such functions,
// and the one passed in decides which list the new effect joins.
template <class T> using Adder = void (T::*)(const qsptr<PathEffect>&);

// Callers name only E; T is deduced from the adder.
template <class E, class T>
void addPathEffectActionToMenu(const QString& text, TypeMenu<Property>* menu, const Adder<T>& adder)
{
    EffectMenuEntries::addEntry<PathEffect, T>(
        menu, text, [] { return SelfRef::sCreate<E>(); }, adder);
}

template <class T>
void sAddToMenu(TypeMenu<Property>* menu, const PathEffectPlugins::Record& record,
                const Adder<T>& adder)
{
    // The record is captured by copy, as the maker is kept by the menu entry and runs after this
    // call has returned. The spelled-out return type turns the plug-in's pointer into the base
    // pointer that entries work with.
    const auto make = [record]() -> qsptr<PathEffect> {
        const auto effect = PathEffectPlugins::sCreateNewestVersion(record);
        // A null effect is handed on as it is; only a real one is told which library it came from.
        if (effect)
            effect->setPluginPath(record.path);
        return effect;
    };
    EffectMenuEntries::addEntry<PathEffect, T>(menu, PathEffectPlugins::sName(record), make, adder);
}

template <class T> void addPathEffectsActionToMenu(TypeMenu<Property>* menu, const Adder<T>& adder)
{
    addPathEffectActionToMenu<DisplacePathEffect>("Displace", menu, adder);
    addPathEffectActionToMenu<SpatialDisplacePathEffect>("Spatial Displace", menu, adder);
    addPathEffectActionToMenu<DashPathEffect>("Dash", menu, adder);
    addPathEffectActionToMenu<DuplicatePathEffect>("Duplicate", menu, adder);
    addPathEffectActionToMenu<SubPathEffect>("Sub-Path", menu, adder);
    addPathEffectActionToMenu<SolidifyPathEffect>("Solidify", menu, adder);
    addPathEffectActionToMenu<SumPathEffect>("Sum", menu, adder);
    addPathEffectActionToMenu<LinesPathEffect>("Lines", menu, adder);
    addPathEffectActionToMenu<ZigZagPathEffect>("ZigZag", menu, adder);
    addPathEffectActionToMenu<SubdividePathEffect>("Subdivide", menu, adder);
    // a library's name is asked once, when the menu is built
    for (const auto& record : PathEffectPlugins::sCreators) {
        // The try block sits inside the loop, so a plug-in that throws while its name is asked
        // loses its own entry and the following ones are still added.
        try {
            sAddToMenu<T>(menu, record, adder);
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
    }
}

// marks a menu that holds the box section already
struct BoxSection
{
};

} // namespace

void PathEffectsMenu::addPathEffectsToBoxActionMenu(TypeMenu<Property>* menu)
{
    // The tag type is local to this source file, so no other code can set the same mark.
    if (menu->hasActionsForType<BoxSection>())
        return;
    menu->addedActionsForType<BoxSection>();
    menu->getQMenu()->addSection("Path Effects");
    addPathEffectsActionToMenu<BoundingBox>(menu->addMenu("Path Effects"),
                                            &BoundingBox::addPathEffect);
    addPathEffectsActionToMenu<BoundingBox>(menu->addMenu("Fill Effects"),
                                            &BoundingBox::addFillPathEffect);
    addPathEffectsActionToMenu<BoundingBox>(menu->addMenu("Outline Base Effects"),
                                            &BoundingBox::addOutlineBasePathEffect);
    addPathEffectsActionToMenu<BoundingBox>(menu->addMenu("Outline Effects"),
                                            &BoundingBox::addOutlinePathEffect);
}

void PathEffectsMenu::addPathEffectsToCollectionActionMenu(TypeMenu<Property>* menu)
{
    addPathEffectsActionToMenu<PathEffectList>(menu->addMenu("Add Effect"),
                                               &PathEffectList::addChild);
}
