// A path effect plug-in for the loading tests, moving the path by (1, 2), built in three
// forms from this one source: whole, without kSupports (KELO_TEST_PLUGIN_PARTIAL) and
// with a kCreate that throws a value that is no std::exception (KELO_TEST_PLUGIN_THROWING).
#include "testplugin.h"
#include "PathEffects/patheffectplugin.h"

namespace {

class MoveCaller : public PathEffectCaller
{
public:
    void apply(kPath& path) override { path.offset(1, 2); }
};

class MoveEffect : public CustomPathEffect
{
public:
    MoveEffect() : CustomPathEffect("move effect") {}

    stdsptr<PathEffectCaller> getEffectCaller(qreal, qreal) const override
    {
        return std::make_shared<MoveCaller>();
    }
    CustomIdentifier getIdentifier() const override { return testPluginIdentifier(); }
};

} // namespace

QSharedPointer<CustomPathEffect> kCreateNewestVersion()
{
    return SelfRef::sCreate<MoveEffect>();
}

QSharedPointer<CustomPathEffect> kCreate(const CustomIdentifier& id)
{
#ifdef KELO_TEST_PLUGIN_THROWING
    throw 42;
#endif
    if (!(id == testPluginIdentifier()))
        return nullptr;
    return SelfRef::sCreate<MoveEffect>();
}

const char* kPluginKind()
{
    return "PathEffect";
}

QString kName()
{
    return "Move by (1, 2)";
}

CustomIdentifier kIdentifier()
{
    return testPluginIdentifier();
}

#ifndef KELO_TEST_PLUGIN_PARTIAL
bool kSupports(const CustomIdentifier& id)
{
    return id.fIdentifier == testPluginIdentifier().fIdentifier;
}
#endif
