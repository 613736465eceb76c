#ifndef SMARTPATHCOLLECTION_H
#define SMARTPATHCOLLECTION_H

#include "Animators/dynamiccomplexanimator.h"
#include "smartpathanimator.h"

// The paths of a vector path box. At every frame they combine in list order into
// one path: each adds its outline or enters a boolean operation with everything
// before it, as its mode says; the result takes the collection's fill type.
class SmartPathCollection : public DynamicComplexAnimator<SmartPathAnimator>
{
    Q_OBJECT

public:
    SmartPathCollection();

    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    kPath::FillType getFillType() const { return mFillType; }
    void setFillType(kPath::FillType fillType);

    // throws "Operation Failed" when a boolean operation cannot be computed
    kPath getPathAtRelFrame(qreal relFrame) const;

    SmartPathAnimator* createNewPath();
    SmartPathAnimator* createNewPath(const kPath& path);
    // one path per contour of more than one verb
    void loadSkPath(const kPath& path);
    void applyTransform(const QMatrix& transform) const;

    // the overlay colour of the path at index i
    static QColor sPathColor(int i);

public slots:
    void updatePathColors();
    void updateVisibleChildren();

signals:
    void fillTypeChanged(kPath::FillType);

private:
    void setFillTypeValue(kPath::FillType fillType);

    kPath::FillType mFillType = kPath::FillType::winding;
};

#endif // SMARTPATHCOLLECTION_H
