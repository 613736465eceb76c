#ifndef PROPERTYBINDING_H
#define PROPERTYBINDING_H

#include "Private/Tasks/simpletaskscheduler.h"
#include "conncontext.h"
#include "propertybindingbase.h"

#include <QSharedPointer>
#include <functional>

// An input bound to another number or point property, found by a path of names
// looked up from the context's parent upwards. It follows the bound property when
// that one is renamed or moved, and turns invalid when the path no longer resolves.
class PropertyBinding : public PropertyBindingBase
{
    Q_OBJECT
public:
    using Validator = std::function<bool(Property*)>;

private:
    PropertyBinding(const Validator& validator, const Property* context);

public:
    // null when the path does not resolve to a suitable property
    static QSharedPointer<PropertyBinding> sCreate(const QString& path, const Validator& validator,
                                                   const Property* context);
    // bound straight to a property, without context and path
    static QSharedPointer<PropertyBinding> sCreate(Property* property);
    static Property* sFindPropertyToBind(const QString& path, const Validator& validator,
                                         const Property* context);
    // whether a property can be bound at all (a number or a point)
    static bool sBindable(const Property* property);

    QJSValue getJSValue(QJSEngine& e) override;
    QJSValue getJSValue(QJSEngine& e, qreal relFrame) override;
    iValueRange identicalRelRange(int absFrame) override;
    iValueRange nextNonUnaryIdenticalRelRange(int absFrame) override;
    QString path() const override { return mBindPath; }
    bool dependsOn(const Property* prop) override;
    bool isValid() const override { return mBindPathValid; }

    bool bindProperty(const QString& path, Property* property);
    void setPath(const QString& path);
    void reloadBindProperty();
    void setBindPathValid(bool valid);
    void updateBindPath();

    Property* getBoundProperty() const { return mBoundProperty.data(); }

private:
    void refreshPath();

    SimpleTaskScheduler mPathUpdater;
    bool mBindPathValid = false;
    QString mBindPath;
    ConnContext mBindPathConn;
    QPointer<Property> mBoundProperty;
    const Validator mValidator;
};

#endif // PROPERTYBINDING_H
