#ifndef COLORLABEL_H
#define COLORLABEL_H

#include "colorwidget.h"

// The swatch of the current colour: its left half with alpha over a checkerboard, its right
// half opaque. A press offers to bookmark the colour.
class ColorLabel : public ColorWidget
{
public:
    explicit ColorLabel(QWidget* parent = nullptr);

    void setAlpha(qreal alpha);
    qreal alpha() const { return mAlpha; }

protected:
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    qreal mAlpha = 1;
};

#endif // COLORLABEL_H
