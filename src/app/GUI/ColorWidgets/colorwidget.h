#ifndef COLORWIDGET_H
#define COLORWIDGET_H

#include "glwidget.h"

// A GL widget that shows one colour, held as hue, saturation and value. An achromatic
// QColor brings the hue -1, which the programs wrap onto the hue circle like any other.
class ColorWidget : public GLWidget
{
public:
    explicit ColorWidget(QWidget* parent = nullptr);

    void setColorHSV(qreal h, qreal s, qreal v);
    void setColor(const QColor& color);

    float hue() const { return mHue; }
    float saturation() const { return mSaturation; }
    float value() const { return mValue; }

protected:
    float mHue = 0;
    float mSaturation = 0;
    float mValue = 0;
};

#endif // COLORWIDGET_H
