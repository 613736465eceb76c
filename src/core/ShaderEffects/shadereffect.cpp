/*
 * Turns a shader definition into an animatable effect and, for a given frame, into a caller that
 * can run the pass. The constructor makes one child property per creator; getEffectCaller borrows
 * a script engine, reads the children at the frame, passes their values to the engine and collects
 * the uniform setters the caller runs later.
 */
#include "shadereffect.h"

#include "Boxes/boxrenderdata.h"
#include "shadereffectcaller.h"
#include "shadereffectcreator.h"
#include "shadereffectprogram.h"
#include "shaderpropertycreators.h"
#include "shadervaluehandler.h"

ShaderEffect::ShaderEffect(const QString& name, const ShaderEffectCreator* const creator,
                           const ShaderEffectProgram* const program,
                           const QList<std::shared_ptr<ShaderPropertyCreator>>& properties)
    : RasterEffect(name, HardwareSupport::gpuOnly, false, RasterEffectType::CUSTOM_SHADER),
      mProgram(program), mCreator(creator), mFailureReport(std::make_shared<ShaderFailureReport>())
{
    // The order matters: getEffectCaller pairs child i with property location i and uniform
    // creator i.
    for (const auto& property : properties)
        ca_addChild(property->create());
}

void ShaderEffect::writeIdentifier(kWriteStream& dst) const
{
    RasterEffect::writeIdentifier(dst);
    mCreator->writeIdentifier(dst);
}

void ShaderEffect::writeIdentifierXKL(QDomElement& ele) const
{
    RasterEffect::writeIdentifierXKL(ele);
    mCreator->writeIdentifierXKL(ele);
}

void ShaderEffect::takeJSEngine(std::unique_ptr<ShaderEffectJS>& holder) const
{
    holder = mProgram->takeJSEngine();
}

void ShaderEffect::giveBackJSEngine(std::unique_ptr<ShaderEffectJS>&& engine) const
{
    mProgram->giveBackJSEngine(std::move(engine));
}

stdsptr<RasterEffectCaller> ShaderEffect::getEffectCaller(const qreal relFrame,
                                                          const qreal resolution,
                                                          const qreal influence,
                                                          BoxRenderData* const) const
{
    // The engine moves into the caller, whose destructor gives it back to the program, so an
    // exception thrown further down does not lose it. The owner pointer keeps the creator alive as
    // long as the caller.
    std::unique_ptr<ShaderEffectJS> engine;
    takeJSEngine(engine);
    std::shared_ptr<const void> owner;
    if (mCreator)
        owner = mCreator->weakSelf().lock();
    const auto caller = StdSelfRef::sCreate<ShaderEffectCaller>(std::move(engine), *mProgram,
                                                                mFailureReport, owner);
    ShaderEffectJS& js = caller->engine();
    // the drawing thread takes the engine over next
    const ShaderEffectJS::ParkWhenDone park(js);
    QList<QJSValue> values;
    for (int i = 0; i < mProgram->propertyLocations.count(); i++) {
        if (i >= ca_getNumberOfChildren())
            RuntimeThrow("Index outside of range");
        mProgram->uniformCreators.at(i)->create(js, mProgram->propertyLocations.at(i),
                                                ca_getChildAt(i), relFrame, resolution, influence,
                                                values, caller->uniformSetters);
    }
    // A failure here is handed to the caller instead of thrown, so it surfaces when the pass runs
    // and is reported there.
    try {
        js.setValues(values);
    } catch (...) {
        caller->failWhenRun(std::current_exception());
    }
    // Appended after the property setters, and setupProgram runs the list in this order. Index j
    // must mean the same value in the handlers, the locations and the engine.
    for (int j = 0; j < mProgram->valueHandlers.count(); j++)
        caller->uniformSetters << mProgram->valueHandlers.at(j)->create(
            mProgram->valueLocations.at(j), js.getGlValueGetter(j), js);
    return caller;
}
