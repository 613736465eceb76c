#ifndef BOOLPROPERTY_H
#define BOOLPROPERTY_H

#include "property.h"

// A plain, not animated on/off property.
class BoolProperty : public Property
{
    Q_OBJECT
public:
    explicit BoolProperty(const QString& name);

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;

    bool getValue() const { return mValue; }
    void setValue(bool value);
signals:
    void valueChanged(bool);

private:
    // a value read in, from a paste or an undo, is announced like an edit
    void assignValue(bool value);

    bool mValue = false;
};

#endif // BOOLPROPERTY_H
