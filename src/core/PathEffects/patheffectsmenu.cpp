#include "patheffectsmenu.h"

#include "Boxes/boundingbox.h"
#include "canvas.h"
#include "custompatheffect.h"
#include "dashpatheffect.h"
#include "displacepatheffect.h"
#include "duplicatepatheffect.h"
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
template <class T> using Adder = void (T::*)(const qsptr<PathEffect>&);
using Maker = std::function<qsptr<PathEffect>()>;

// An entry of a box menu goes through the scene's selected boxes, one of a list menu
// through the selected properties that are lists. A failure ends the walk.
template <class T>
void connectToTargets(TypeMenu<Property>* menu, QAction* action, const std::function<void(T*)>& fn)
{
    menu->connectAction<T>(action, action, fn);
}

template <>
void connectToTargets<BoundingBox>(TypeMenu<Property>* menu, QAction* action,
                                   const std::function<void(BoundingBox*)>& fn)
{
    const QPointer<Canvas> scene = menu->getScene();
    menu->connectAction(action, action, [scene, fn]() {
        if (!scene)
            return;
        for (const auto box : scene->getSelectedBoxes())
            fn(box);
    });
}

// a separate new effect for each selected target; a maker that gives none adds nothing
template <class T>
void addEntry(TypeMenu<Property>* menu, const QString& text, const Maker& make,
              const Adder<T>& adder)
{
    const auto action = menu->addAction(text);
    connectToTargets<T>(menu, action, [make, adder](T* target) {
        if (const auto effect = make())
            (target->*adder)(effect);
    });
}

template <class E, class T>
void addPathEffectActionToMenu(const QString& text, TypeMenu<Property>* menu, const Adder<T>& adder)
{
    addEntry<T>(
        menu, text, [] { return SelfRef::sCreate<E>(); }, adder);
}

template <class T>
void sAddToMenu(TypeMenu<Property>* menu, const PathEffectPlugins::Record& record,
                const Adder<T>& adder)
{
    const auto make = [record]() -> qsptr<PathEffect> {
        const auto effect = PathEffectPlugins::sCreateNewestVersion(record);
        if (effect)
            effect->setPluginPath(record.path);
        return effect;
    };
    addEntry<T>(menu, PathEffectPlugins::sName(record), make, adder);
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
