#ifndef CUSTOMPATHEFFECT_H
#define CUSTOMPATHEFFECT_H

#include "ReadWrite/customidentifier.h"
#include "customhandler.h"
#include "patheffect.h"
#include "pluginfolderloader.h"

#include <exception>
#include <memory>

// The base of path effects that plug-ins supply. All share one type code; the
// identifier written after it says which plug-in, in which version, made the effect.
class CustomPathEffect : public PathEffect
{
    Q_OBJECT
protected:
    explicit CustomPathEffect(const QString& name);

public:
    virtual CustomIdentifier getIdentifier() const = 0;

    void writeIdentifier(kWriteStream& dst) const override;
    void writeIdentifierXKL(QDomElement& ele) const override;

    // The library that made the effect, named when its code fails.
    void setPluginPath(const QString& path) { mPluginPath = path; }
    const QString& getPluginPath() const { return mPluginPath; }

    // The plug-in's caller behind a guard that turns whatever it throws into an error
    // naming the library; null when the effect throws or makes none, which leaves it
    // out of the frame and is reported once per effect.
    stdsptr<PathEffectCaller> guardedEffectCaller(qreal relFrame, qreal influence) const;
    // An effect that fails to answer is left out.
    bool guardedSkipZeroInfluence(qreal relFrame) const;

private:
    CustomIdentifier guardedIdentifier() const;
    // with the cause, when the plug-in threw one
    void reportOnce(const char* entry, const std::exception_ptr& cause = nullptr) const;

    QString mPluginPath;
    mutable bool mFailureReported = false;
};

// The loaded path effect plug-ins, in load order.
using PathEffectPlugins = CustomHandler<PathEffect, CustomPathEffect>;

// Loads one plug-in library into the registry; throws on failure.
void iniCustomPathEffect(const QString& path);
// The loader of the folder "PathEffects" in the settings folder, for the application to
// scan and watch.
std::unique_ptr<PluginFolderLoader> gPathEffectsLoader(const QString& settingsDir);

#endif // CUSTOMPATHEFFECT_H
