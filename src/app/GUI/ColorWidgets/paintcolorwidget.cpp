/*
 * Keeps nine strips and a swatch in step with one colour. A strip the user moves emits
 * valueChanged, which rebuilds the colour from the strips of one colour model, and setColorAndEmit
 * then writes the result back to every strip and announces it. The write-back uses
 * setDisplayedValue, which emits nothing, so the strips cannot set each other off in a loop. A
 * picked colour enters by the same setColorAndEmit.
 */
#include "paintcolorwidget.h"

#include "GUI/actionbutton.h"
#include "colorlabel.h"
#include "colorpickingwidget.h"
#include "colorvaluerect.h"
#include "colorwidgetshaders.h"

#include <QVBoxLayout>

using P = ColorParameter;

PaintColorWidget::PaintColorWidget(QWidget* const parent) : QWidget(parent)
{
    // The order must follow ColorParameter from red to alpha, because strip() turns a channel into
    // an index by subtracting red; setDisplayedColor lists its values in the same order.
    ColorProgram* const programs[] = {&RED_PROGRAM,
                                      &GREEN_PROGRAM,
                                      &BLUE_PROGRAM,
                                      &HUE_PROGRAM,
                                      &HSV_SATURATION_PROGRAM,
                                      &VALUE_PROGRAM,
                                      &HSL_SATURATION_PROGRAM,
                                      &LIGHTNESS_PROGRAM,
                                      &ALPHA_PROGRAM};
    const auto layout = new QVBoxLayout(this);
    for (int i = 0; i < 9; i++) {
        mStrips[i] = new ColorValueRect(programs[i], this);
        connect(mStrips[i], &ColorValueRect::editFinished, this, &PaintColorWidget::editFinished);
        connect(mStrips[i], &ColorValueRect::editChanging, this, &PaintColorWidget::editChanging);
        layout->addWidget(mStrips[i]);
    }
    // Each lambda reads just its own model's strips plus alpha, as the others still show the
    // previous colour. Moving red to 1 with green and blue at 0 yields pure red, and the
    // write-back then sets hue 0, value 1 and lightness 0.5.
    const auto rgb = [this] {
        setColorAndEmit(QColor::fromRgbF(stripValue(P::red), stripValue(P::green),
                                         stripValue(P::blue), stripValue(P::alpha)));
    };
    const auto hsv = [this] {
        setColorAndEmit(QColor::fromHsvF(stripValue(P::hue), stripValue(P::hsvSaturation),
                                         stripValue(P::value), stripValue(P::alpha)));
    };
    const auto hsl = [this] {
        setColorAndEmit(QColor::fromHslF(stripValue(P::hue), stripValue(P::hslSaturation),
                                         stripValue(P::lightness), stripValue(P::alpha)));
    };
    for (const auto s : {P::red, P::green, P::blue})
        connect(strip(s), &ColorValueRect::valueChanged, this, rgb);
    // Hue serves both HSV and HSL but is wired to one of them, so a move builds the colour once.
    // Alpha belongs to no model and goes through HSV too.
    for (const auto s : {P::hue, P::hsvSaturation, P::value, P::alpha})
        connect(strip(s), &ColorValueRect::valueChanged, this, hsv);
    for (const auto s : {P::hslSaturation, P::lightness})
        connect(strip(s), &ColorValueRect::valueChanged, this, hsl);

    const auto row = new QHBoxLayout;
    mColorLabel = new ColorLabel(this);
    const auto picker = new ActionButton("toolbarButtons/pickUnchecked.png", "", this);
    row->addWidget(mColorLabel);
    row->addWidget(picker);
    layout->addLayout(row);
    connect(picker, &ActionButton::released, this, &PaintColorWidget::startPicking);
}

ColorValueRect* PaintColorWidget::strip(const ColorParameter channel) const
{
    return mStrips[int(channel) - int(ColorParameter::red)];
}

qreal PaintColorWidget::stripValue(const ColorParameter channel) const
{
    return strip(channel)->value();
}

void PaintColorWidget::setDisplayedColor(const QColor& color)
{
    // An achromatic colour has hue -1, which the clamp turns into 0 to keep the hue strip within
    // its range.
    const qreal values[] = {color.redF(),           color.greenF(),
                            color.blueF(),          qBound(0., color.hueF(), 1.),
                            color.hsvSaturationF(), color.valueF(),
                            color.hslSaturationF(), color.lightnessF(),
                            color.alphaF()};
    for (int i = 0; i < 9; i++) {
        mStrips[i]->setDisplayedValue(values[i]);
        // Each strip needs the whole colour besides its own value, since its gradient is drawn
        // from the other channels.
        mStrips[i]->setColor(color);
    }
    mColorLabel->setColor(color);
    mColorLabel->setAlpha(color.alphaF());
}

// The display is updated before the signal, so listeners that read the strips find the new colour.
void PaintColorWidget::setColorAndEmit(const QColor& color)
{
    setDisplayedColor(color);
    emit colorChanged(color);
}

void PaintColorWidget::startPicking()
{
    const auto picker = ColorPickingWidget::sPickOnMainScreen(
        this, [this](const QColor& color) { setColorAndEmit(color); });
    // The callback delivers colours only; the end of the pick arrives as a separate signal and is
    // relayed like the end of a strip drag.
    connect(picker, &ColorPickingWidget::editFinished, this, &PaintColorWidget::editFinished);
}
