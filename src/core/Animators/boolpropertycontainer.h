#ifndef BOOLPROPERTYCONTAINER_H
#define BOOLPROPERTYCONTAINER_H

#include "staticcomplexanimator.h"

// A fixed group with an on/off switch. The owner reads the value to decide whether
// the children take effect; while off they are shown disabled.
class BoolPropertyContainer : public StaticComplexAnimator
{
    Q_OBJECT
public:
    explicit BoolPropertyContainer(const QString& name);

    bool getValue() const { return mValue; }
    // undoable
    void setValue(bool value);

    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
signals:
    void valueChanged(bool value);

private:
    bool mValue = false;
};

#endif // BOOLPROPERTYCONTAINER_H
