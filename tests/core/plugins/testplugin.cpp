// A plug-in library for the loading tests, built in three forms from this one source:
// whole, without kSupports (KELO_TEST_PLUGIN_PARTIAL) and with a kCreate that throws a
// value that is no std::exception (KELO_TEST_PLUGIN_THROWING).
#include "ReadWrite/customidentifier.h"
#include "testpluginobject.h"

#include <QSharedPointer>

namespace {

class MoveByOneTwo : public TestPluginObject
{
public:
    QPointF offset() const override { return {1, 2}; }
};

CustomIdentifier identifier()
{
    CustomIdentifier id;
    id.fIdentifier = "kelo.test.move";
    id.fName = "Move";
    id.fVersion = {1, 0, 0};
    return id;
}

} // namespace

extern "C" {

Q_DECL_EXPORT QSharedPointer<TestPluginObject> kCreateNewestVersion()
{
    return QSharedPointer<MoveByOneTwo>::create();
}

Q_DECL_EXPORT QSharedPointer<TestPluginObject> kCreate(const CustomIdentifier& id)
{
#ifdef KELO_TEST_PLUGIN_THROWING
    throw 42;
#endif
    if (!(id == identifier()))
        return nullptr;
    return QSharedPointer<MoveByOneTwo>::create();
}

Q_DECL_EXPORT QString kName()
{
    return "Move by (1, 2)";
}

Q_DECL_EXPORT CustomIdentifier kIdentifier()
{
    return identifier();
}

#ifndef KELO_TEST_PLUGIN_PARTIAL
Q_DECL_EXPORT bool kSupports(const CustomIdentifier& id)
{
    return id.fIdentifier == identifier().fIdentifier;
}
#endif
}
