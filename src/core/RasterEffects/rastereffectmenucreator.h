#ifndef RASTEREFFECTMENUCREATOR_H
#define RASTEREFFECTMENUCREATOR_H

#include "rastereffect.h"
#include "typemenu.h"

#include <functional>

// A built-in raster effect kind: its type code, its menu entry and the sub-menu path
// ("/" between levels) it is listed under, and what makes a new one with default values.
struct RasterEffectKind
{
    RasterEffectType type;
    QString name;
    QString menuPath;
    qsptr<RasterEffect> (*create)();
};

// The catalogue of addable raster effects, from which both effect menus are built: the
// built-in kinds, then one entry per loaded plug-in in load order, then the loaded shader
// effects in load order, under their definitions' menu paths.
class RasterEffectMenuCreator
{
public:
    using EffectCreator = std::function<qsptr<RasterEffect>()>;
    using Visitor = std::function<void(const QString& name, const QString& menuPath,
                                       const EffectCreator& creator)>;

    // The built-in kinds in catalogue order.
    static const QList<RasterEffectKind>& sBuiltIn();
    // Visits every entry in catalogue order. A plug-in whose name cannot be had is
    // reported and left out.
    static void forEveryEffect(const Visitor& visitor);

    // Fills the menu with the catalogue, entries in sub-menus by their paths; each entry
    // adds a new effect to every selected target through the adder. Built for the effect
    // lists and for boxes.
    template <class T>
    static void addEffects(TypeMenu<Property>* menu, void (T::*adder)(const qsptr<RasterEffect>&));
};

#endif // RASTEREFFECTMENUCREATOR_H
