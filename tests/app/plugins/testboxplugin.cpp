// A box plug-in for the loading tests, built whole and without kSupports
// (KELO_TEST_BOX_PLUGIN_PARTIAL) from this one source.
#include "testboxplugin.h"

#include "Boxes/boxplugin.h"

namespace {

class MarkerBox : public kCustomBox
{
public:
    MarkerBox() : kCustomBox("marker") {}
    CustomIdentifier getIdentifier() const override { return testBoxIdentifier(); }
};

} // namespace

QSharedPointer<kCustomBox> kCreateNewestVersion()
{
    return SelfRef::sCreate<MarkerBox>();
}

QSharedPointer<kCustomBox> kCreate(const CustomIdentifier& id)
{
    if (!(id == testBoxIdentifier()))
        return nullptr;
    return SelfRef::sCreate<MarkerBox>();
}

QString kName()
{
    return "Marker";
}

CustomIdentifier kIdentifier()
{
    return testBoxIdentifier();
}

const char* kPluginKind()
{
    return "Box";
}

#ifndef KELO_TEST_BOX_PLUGIN_PARTIAL
bool kSupports(const CustomIdentifier& id)
{
    return id.fIdentifier == testBoxIdentifier().fIdentifier;
}
#endif
