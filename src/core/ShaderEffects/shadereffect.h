#ifndef SHADEREFFECT_H
#define SHADEREFFECT_H

#include "RasterEffects/rastereffect.h"

#include <atomic>
#include <memory>

class ShaderEffectCreator;
class ShaderEffectJS;
class ShaderEffectProgram;
class ShaderPropertyCreator;

// Which program version's failure of an effect's passes the user was shown, so that the
// passes of one version report once and later ones only go to the log.
struct ShaderFailureReport
{
    std::atomic<int> fReportedVersion{-1};
};

// A raster effect whose pass is a user's fragment shader, its parameters and computed
// uniforms described by a loaded definition. GPU only. The creator and its program live
// until the program ends; the effect holds plain pointers to them.
class ShaderEffect : public RasterEffect
{
    Q_OBJECT
public:
    ShaderEffect(const QString& name, const ShaderEffectCreator* creator,
                 const ShaderEffectProgram* program,
                 const QList<std::shared_ptr<ShaderPropertyCreator>>& properties);

    void writeIdentifier(kWriteStream& dst) const override;
    void writeIdentifierXKL(QDomElement& ele) const override;

    // An engine from the program's pool, or a new one; what holder held is destroyed.
    void takeJSEngine(std::unique_ptr<ShaderEffectJS>& holder) const;
    void giveBackJSEngine(std::unique_ptr<ShaderEffectJS>&& engine) const;

    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;

    const ShaderEffectProgram* getProgram() const { return mProgram; }
    const ShaderEffectCreator* getCreator() const { return mCreator; }

private:
    const ShaderEffectProgram* const mProgram;
    const ShaderEffectCreator* const mCreator;
    const std::shared_ptr<ShaderFailureReport> mFailureReport;
};

#endif // SHADEREFFECT_H
