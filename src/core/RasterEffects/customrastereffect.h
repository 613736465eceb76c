#ifndef CUSTOMRASTEREFFECT_H
#define CUSTOMRASTEREFFECT_H

#include "ReadWrite/customidentifier.h"
#include "customhandler.h"
#include "pluginfolderloader.h"
#include "rastereffect.h"

#include <atomic>
#include <memory>

// The base of raster effects that plug-ins supply. All share one type code; the
// identifier written after it says which plug-in, in which version, made the effect.
// Every call into the plug-in's code is guarded: what it throws becomes an error naming
// the library, and what its passes hand back is made valid premultiplied colour.
class CustomRasterEffect : public RasterEffect
{
    Q_OBJECT
protected:
    CustomRasterEffect(const QString& name, HardwareSupport hwSupport, bool hwInterchangeable);

public:
    virtual CustomIdentifier getIdentifier() const = 0;

    void writeIdentifier(kWriteStream& dst) const override;
    void writeIdentifierXKL(QDomElement& ele) const override;

    // The library that made the effect, named when its code fails.
    void setPluginPath(const QString& path) { mPluginPath = path; }
    const QString& getPluginPath() const { return mPluginPath; }

protected:
    bool skipAtZeroInfluence(qreal relFrame) const override;
    stdsptr<RasterEffectCaller> makeFrameCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;

private:
    CustomIdentifier guardedIdentifier() const;

    QString mPluginPath;
    // set by a caller that met the default GPU pass: the effect has none, so its next
    // callers go to the CPU at once
    const std::shared_ptr<std::atomic<bool>> mNoGpuPass;
};

// The loaded raster effect plug-ins, in load order.
using RasterEffectPlugins = CustomHandler<RasterEffect, CustomRasterEffect>;

// Loads one plug-in library into the registry; throws on failure.
void iniCustomRasterEffect(const QString& path);
// The loader of the folder "RasterEffects" in the settings folder, for the application to
// scan and watch.
std::unique_ptr<PluginFolderLoader> gRasterEffectsLoader(const QString& settingsDir);

#endif // CUSTOMRASTEREFFECT_H
