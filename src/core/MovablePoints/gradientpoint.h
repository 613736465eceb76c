#ifndef GRADIENTPOINT_H
#define GRADIENTPOINT_H

#include "animatedpoint.h"

#include <QColor>

class BoundingBox;

// One end of a box's gradient, filled with the colour of the stop at that end.
class GradientPoint : public AnimatedPoint
{
public:
    GradientPoint(QPointFAnimator* animator, BoundingBox* box);

    void drawSk(kCanvas* canvas, CanvasMode mode, float invScale, bool keyOnCurrentFrame,
                bool ctrlPressed) override;

    const QColor& getColor() const { return mColor; }
    void setColor(const QColor& color) { mColor = color; }

private:
    QColor mColor;
};

#endif // GRADIENTPOINT_H
