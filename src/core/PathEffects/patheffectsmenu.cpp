#include "patheffectsmenu.h"

#include "Boxes/boundingbox.h"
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

// a separate new effect for each selected target
template <class E, class T>
void addPathEffectActionToMenu(const QString& text, TypeMenu<Property>* menu, const Adder<T>& adder)
{
    const auto action = menu->addAction(text);
    menu->connectAction<T>(action, action,
                           [adder](T* target) { (target->*adder)(SelfRef::sCreate<E>()); });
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
    for (const auto& record : PathEffectPlugins::sCreators)
        PathEffectPlugins::sAddToMenu<T>(menu, record, adder);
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
