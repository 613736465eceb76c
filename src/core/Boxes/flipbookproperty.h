#ifndef FLIPBOOKPROPERTY_H
#define FLIPBOOKPROPERTY_H

#include "Animators/boolpropertycontainer.h"

class IntAnimator;

// A container's switch to show one of its boxes at a time, chosen by an
// animated index.
class FlipBookProperty : public BoolPropertyContainer
{
    Q_OBJECT
public:
    FlipBookProperty();

    IntAnimator* getIndex() const { return mIndex.get(); }

    // files older than the setting leave it off; its row shows while it is on
    void prp_readProperty(kReadStream& src) override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

private:
    void showRowIfOn() { SWT_setVisible(getValue()); }

    const qsptr<IntAnimator> mIndex;
};

#endif // FLIPBOOKPROPERTY_H
