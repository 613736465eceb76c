#ifndef STATICCOMPLEXANIMATOR_H
#define STATICCOMPLEXANIMATOR_H

#include "complexanimator.h"

// A complex animator whose children are fixed by its constructor; it stores only
// their records, in child order.
class StaticComplexAnimator : public ComplexAnimator
{
    Q_OBJECT
public:
    explicit StaticComplexAnimator(const QString& name);

    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    void writeChildPropertiesXKL(QDomElement& ele, const XklExporter& exp) const;

    // the assets folder of the nth child (from 1) whose name gives the tag
    static QString sAssetsFolder(const QString& tag, int nth);
};

#endif // STATICCOMPLEXANIMATOR_H
