#ifndef TEXTEFFECTPOINT_H
#define TEXTEFFECTPOINT_H

#include "MovablePoints/animatedpoint.h"

class TextEffect;

// A guide point of a text effect on the canvas: x along the text (down it for lines)
// and the guide's value scaled by the font size, so that 1 lies one font size above
// the baseline.
class TextEffectPoint : public AnimatedPoint
{
public:
    TextEffectPoint(QPointFAnimator* animator, TextEffect* effect);

    QPointF getRelativePos() const override;
    // without a text box above the effect there is no scale: the value stays
    void setRelativePos(const QPointF& relPos) override;

private:
    TextEffect* const mEffect;
};

#endif // TEXTEFFECTPOINT_H
