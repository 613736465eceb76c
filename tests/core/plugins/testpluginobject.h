#ifndef TESTPLUGINOBJECT_H
#define TESTPLUGINOBJECT_H

#include <QPointF>

// What the test plug-in makes: an object that says how far it moves a path.
class TestPluginObject
{
public:
    virtual ~TestPluginObject() = default;
    virtual QPointF offset() const = 0;
};

#endif // TESTPLUGINOBJECT_H
