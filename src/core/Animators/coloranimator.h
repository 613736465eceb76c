#ifndef COLORANIMATOR_H
#define COLORANIMATOR_H

#include "colorsetting.h"
#include "staticcomplexanimator.h"

#include <QColor>

class QrealAnimator;
class SvgExporter;

// The colour of nothing when the mode is unknown: an invalid QColor.
QColor valuesToColor(qreal value1, qreal value2, qreal value3, qreal alpha, ColorMode mode);
// Scripts see RGB and alpha from 0 to 1 whatever the colour mode.
QJSValue toArray(QJSEngine& e, const QColor& color);

// An animated colour: three channels whose meaning follows the colour mode
// (RGB, HSV or HSL) and an alpha channel, all from 0 to 1.
class ColorAnimator : public StaticComplexAnimator
{
    Q_OBJECT
public:
    explicit ColorAnimator(const QString& name = QStringLiteral("color"));

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    QJSValue prp_getBaseJSValue(QJSEngine& e) const override;
    QJSValue prp_getBaseJSValue(QJSEngine& e, qreal relFrame) const override;
    QJSValue prp_getEffectiveJSValue(QJSEngine& e) const override;
    QJSValue prp_getEffectiveJSValue(QJSEngine& e, qreal relFrame) const override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    QColor getColor() const;
    QColor getColor(qreal relFrame) const;
    QColor getBaseColor() const;
    QColor getBaseColor(qreal relFrame) const;
    void setColor(const QColor& color);

    ColorMode getColorMode() const { return mColorMode; }
    void setColorMode(ColorMode mode);

    void startVal1Transform();
    void startVal2Transform();
    void startVal3Transform();
    void startAlphaTransform();

    void setCurrentVal1Value(qreal value);
    void setCurrentVal2Value(qreal value);
    void setCurrentVal3Value(qreal value);
    void setCurrentAlphaValue(qreal value);

    // the colour as "#rrggbb", a plain attribute or an animation over the range
    void saveColorSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& visRange,
                      const QString& attrName) const;

    QrealAnimator* getVal1Animator() const { return mVal1Animator.get(); }
    QrealAnimator* getVal2Animator() const { return mVal2Animator.get(); }
    QrealAnimator* getVal3Animator() const { return mVal3Animator.get(); }
    QrealAnimator* getAlphaAnimator() const { return mAlphaAnimator.get(); }
signals:
    void colorChanged(const QColor& color);
    void colorModeChanged(ColorMode mode);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void convertChannels(ColorMode from, ColorMode to);

    ColorMode mColorMode = ColorMode::rgb;
    bool mFollowingChannels = false;
    qsptr<QrealAnimator> mVal1Animator;
    qsptr<QrealAnimator> mVal2Animator;
    qsptr<QrealAnimator> mVal3Animator;
    qsptr<QrealAnimator> mAlphaAnimator;
};

#endif // COLORANIMATOR_H
