#ifndef NAMEDPROPERTY_H
#define NAMEDPROPERTY_H

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "propertynamedialog.h"
#include "typemenu.h"

class CustomProperties;

// A user-added property: an animator of class T that keeps its name in its record.
template <class T> class NamedProperty : public T
{
public:
    explicit NamedProperty(const QString& name = QString()) : T(name) {}

    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    void prp_writeProperty_impl(kWriteStream& dst) const override
    {
        T::prp_writeProperty_impl(dst);
        dst << this->prp_getName();
    }

    void prp_readProperty_impl(kReadStream& src) override
    {
        T::prp_readProperty_impl(src);
        QString name;
        src >> name;
        this->prp_setName(name);
    }
};

#endif // NAMEDPROPERTY_H
