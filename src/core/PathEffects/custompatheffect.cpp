/*
 * Puts a guard around calls into path effect plug-ins. Asking about zero influence and making a
 * caller are caught on the effect itself, which reports its first failure and is then left out. A
 * caller that was made is wrapped before it goes into the chain, so a throw while it rewrites a
 * path leaves the worker's task as an error naming the library. Identifiers are fetched through a
 * guard too, ahead of any writing.
 */
#include "custompatheffect.h"

namespace {

// A plug-in's caller: a failure inside it becomes an error naming the library, so the
// task that runs it is canceled and reported instead of taking the program down.
class GuardedCaller : public PathEffectCaller
{
public:
    GuardedCaller(const stdsptr<PathEffectCaller>& caller, const QString& pluginPath)
        : mCaller(caller), mPluginPath(pluginPath)
    {
    }

    void apply(kPath& path) override
    {
        try {
            mCaller->apply(path);
        } catch (...) {
            RuntimeThrow("Plug-in '" + mPluginPath + "' failed in its path effect");
        }
    }

private:
    const stdsptr<PathEffectCaller> mCaller;
    const QString mPluginPath;
};

} // namespace

CustomPathEffect::CustomPathEffect(const QString& name) : PathEffect(name, PathEffectType::CUSTOM)
{
}

CustomIdentifier CustomPathEffect::guardedIdentifier() const
{
    return gGuardPluginCall(mPluginPath, "getIdentifier", [this] { return getIdentifier(); });
}

void CustomPathEffect::writeIdentifier(kWriteStream& dst) const
{
    // Asked for before the type code is written, so a throw here leaves no code in the stream
    // without its identifier.
    const auto id = guardedIdentifier();
    PathEffect::writeIdentifier(dst);
    id.write(dst);
}

void CustomPathEffect::writeIdentifierXKL(QDomElement& ele) const
{
    // Same order as in the binary form: a throw leaves the element without a type attribute.
    const auto id = guardedIdentifier();
    PathEffect::writeIdentifierXKL(ele);
    id.writeXKL(ele);
}

stdsptr<PathEffectCaller> CustomPathEffect::guardedEffectCaller(const qreal relFrame,
                                                                const qreal influence) const
{
    stdsptr<PathEffectCaller> caller;
    try {
        caller = getEffectCaller(relFrame, influence);
    } catch (...) {
        reportOnce("getEffectCaller", std::current_exception());
        return nullptr;
    }
    // Making no caller counts as a failure as well, reported without a cause since nothing was
    // thrown.
    if (!caller) {
        reportOnce("getEffectCaller");
        return nullptr;
    }
    return std::make_shared<GuardedCaller>(caller, mPluginPath);
}

bool CustomPathEffect::guardedSkipZeroInfluence(const qreal relFrame) const
{
    try {
        return skipZeroInfluence(relFrame);
    } catch (...) {
        reportOnce("skipZeroInfluence", std::current_exception());
        return true;
    }
}

void CustomPathEffect::reportOnce(const char* const entry, const std::exception_ptr& cause) const
{
    // One flag serves both entries, so a failure in skipZeroInfluence also silences a later one in
    // getEffectCaller.
    if (mFailureReported)
        return;
    mFailureReported = true;
    const QString text = "Plug-in '" + mPluginPath + "' failed in '" + entry + "': the effect '" +
                         prp_getName() + "' is left out";
    if (!cause)
        return gPrintException(text);
    // one report, with what the plug-in threw beneath it
    try {
        // Thrown again so that the cause is the exception being handled when RuntimeThrow runs;
        // the outer handler then prints the two together.
        try {
            std::rethrow_exception(cause);
        } catch (...) {
            RuntimeThrow(text);
        }
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void iniCustomPathEffect(const QString& path)
{
    PathEffectPlugins::sLoadCustom(path);
}

std::unique_ptr<PluginFolderLoader> gPathEffectsLoader(const QString& settingsDir)
{
    return std::make_unique<PluginFolderLoader>(settingsDir + "/PathEffects", "PathEffect",
                                                &iniCustomPathEffect);
}
