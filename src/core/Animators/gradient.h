#ifndef GRADIENT_H
#define GRADIENT_H

#include "coloranimator.h"
#include "dynamiccomplexanimator.h"

#include <QGradientStops>

class SvgExporter;

// An ordered list of animated colour stops. Stops carry no positions: they are
// spread evenly from 0 to 1 in list order.
class Gradient
    : public DynamicComplexAnimator<ColorAnimator, TNoWriteType<ColorAnimator>,
                                    TCreateOnly<ColorAnimator>, TNoWriteTypeXKL<ColorAnimator>,
                                    TCreateOnlyXKL<ColorAnimator>>
{
    Q_OBJECT
public:
    Gradient();

    void prp_readProperty_impl(kReadStream& src) override;

    virtual int getReadWriteId() const { return -1; }
    virtual int getDocumentId() const { return -1; }

    void addColor(const QColor& color);
    // black outside the list
    QColor getColorAt(int index) const;
    void replaceColor(int index, const QColor& color);
    void startColorIdTransform(int index);

    void updateQGradientStops();
    const QGradientStops& getQGradientStops() const { return mQGradientStops; }
    QGradientStops getQGradientStops(qreal relFrame) const;
    // black while the gradient has no stops
    QColor getFirstQGradientStopQColor() const;
    QColor getLastQGradientStopQColor() const;

    void saveSVG(SvgExporter& exp) const;

    // positions 0 to 1 spread evenly over count stops, summed like the shader sums them
    static QVector<qreal> sStopPositions(int count);
signals:
    void removed();

private:
    ColorAnimator* stopAt(int index) const;

    QGradientStops mQGradientStops;
};

#endif // GRADIENT_H
