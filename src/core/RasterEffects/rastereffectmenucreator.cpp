/*
 * Lists the effects a user can add and turns them into menu entries. forEveryEffect visits the
 * built-in kinds first, then the plug-ins, then the shader effects, giving the visitor a name, a
 * menu path and a function that creates the effect. addEffects is such a visitor: it finds or
 * makes the sub-menu for the path and adds an entry that joins the creator to the target's adder.
 * The built-in table also serves the loading of stored effects.
 */
#include "rastereffectmenucreator.h"

#include "Animators/dynamiccomplexanimator.h"
#include "Boxes/boundingbox.h"
#include "ShaderEffects/shadereffect.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "blureffect.h"
#include "brightnesscontrasteffect.h"
#include "colorizeeffect.h"
#include "customrastereffect.h"
#include "effectmenuentries.h"
#include "motionblureffect.h"
#include "noisefadeeffect.h"
#include "oileffect.h"
#include "shadoweffect.h"
#include "wipeeffect.h"

namespace {

// Gives each class a creator of one common signature, returning the base type, so that its address
// fits the table below.
template <class E> qsptr<RasterEffect> make()
{
    return SelfRef::sCreate<E>();
}

// the entry's menu: path's levels, each found among the sub-menus made so far or added
TypeMenu<Property>* menuAt(TypeMenu<Property>* menu, const QString& path)
{
    // Splitting an empty path would still yield one empty part, and with it a sub-menu without a
    // name.
    if (path.isEmpty())
        return menu;
    for (const auto& part : path.split('/')) {
        // Reusing a level that exists puts Brightness-Contrast and Colorize into one "Color" menu
        // instead of two.
        const auto child = menu->childMenu(part);
        menu = child ? child : menu->addMenu(part);
    }
    return menu;
}

} // namespace

const QList<RasterEffectKind>& RasterEffectMenuCreator::sBuiltIn()
{
    // Built on the first call and shared afterwards. Row order is the order of the visit.
    // createRasterEffectForNonCustomType searches these rows too, so removing one also makes
    // stored effects of that type fail to load.
    static const QList<RasterEffectKind> kinds = {
        {RasterEffectType::BLUR, "Blur", "", &make<BlurEffect>},
        {RasterEffectType::SHADOW, "Shadow", "", &make<ShadowEffect>},
        {RasterEffectType::MOTION_BLUR, "Motion Blur", "", &make<MotionBlurEffect>},
        {RasterEffectType::OIL, "Oil Painting", "", &make<OilEffect>},
        {RasterEffectType::BRIGHTNESS_CONTRAST, "Brightness-Contrast", "Color",
         &make<BrightnessContrastEffect>},
        {RasterEffectType::COLORIZE, "Colorize", "Color", &make<ColorizeEffect>},
        {RasterEffectType::WIPE, "Wipe", "Transitions", &make<WipeEffect>},
        {RasterEffectType::NOISE_FADE, "Noise Fade", "Transitions", &make<NoiseFadeEffect>},
    };
    return kinds;
}

void RasterEffectMenuCreator::forEveryEffect(const Visitor& visitor)
{
    for (const auto& kind : sBuiltIn())
        visitor(kind.name, kind.menuPath, kind.create);
    for (const auto& record : RasterEffectPlugins::sCreators) {
        QString name;
        try {
            // a library's name is asked once, when the menu is built
            name = RasterEffectPlugins::sName(record);
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
            // A plug-in that cannot give its name loses its entry; the rest are still visited.
            continue;
        }
        // The record is captured by value because the creator can run long after this loop has
        // ended. A null from the plug-in is handed on as null.
        visitor(name, QString(), [record]() -> qsptr<RasterEffect> {
            const auto effect = RasterEffectPlugins::sCreateNewestVersion(record);
            if (effect)
                effect->setPluginPath(record.path);
            return effect;
        });
    }
    ShaderEffectCreator::sForEveryEffect(
        [&visitor](const QString& name, const QString& menuPath,
                   const std::function<qsptr<ShaderEffect>()>& create) {
            // create is copied for the same reason: the parameter is a reference that may not
            // outlive this call. The wrapper also converts the shader effect's pointer to the base
            // type.
            visitor(name, menuPath, [create]() -> qsptr<RasterEffect> { return create(); });
        });
}

template <class T>
void RasterEffectMenuCreator::addEffects(TypeMenu<Property>* menu,
                                         void (T::*adder)(const qsptr<RasterEffect>&))
{
    forEveryEffect(
        [menu, adder](const QString& name, const QString& path, const EffectCreator& creator) {
            EffectMenuEntries::addEntry<RasterEffect, T>(menuAt(menu, path), name, creator, adder);
        });
}

// The template's body is visible only here, so other sources can link just to the instantiations
// listed; a further target class needs a line of its own.
template void RasterEffectMenuCreator::addEffects<DynamicComplexAnimatorBase<RasterEffect>>(
    TypeMenu<Property>*,
    void (DynamicComplexAnimatorBase<RasterEffect>::*)(const qsptr<RasterEffect>&));
template void
RasterEffectMenuCreator::addEffects<BoundingBox>(TypeMenu<Property>*,
                                                 void (BoundingBox::*)(const qsptr<RasterEffect>&));
