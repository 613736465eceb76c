/*
 * Maps a guide point between its stored value and its place on the canvas, with the font size as
 * the scale of the value; the two methods undo each other.
 */
#include "texteffectpoint.h"

#include "Animators/qpointfanimator.h"
#include "texteffect.h"

#include <cmath>

TextEffectPoint::TextEffectPoint(QPointFAnimator* const animator, TextEffect* const effect)
    : AnimatedPoint(animator, MovablePointType::plain), mEffect(effect)
{
}

QPointF TextEffectPoint::getRelativePos() const
{
    const QPointF value = getAnimator()->getBaseValue();
    const qreal h = mEffect->getGuideLineHeight();
    if (mEffect->target() == TextEffectTarget::lines)
        return QPointF(h * value.y(), value.x());
    return QPointF(value.x(), -h * value.y());
}

void TextEffectPoint::setRelativePos(const QPointF& relPos)
{
    const qreal h = mEffect->getGuideLineHeight();
    const QPointF value = mEffect->target() == TextEffectTarget::lines
                              ? QPointF(relPos.y(), relPos.x() / h)
                              : QPointF(relPos.x(), -relPos.y() / h);
    // A font size of 0 makes the division infinite or not a number; the whole move is then
    // dropped, x included.
    if (!std::isfinite(value.x()) || !std::isfinite(value.y()))
        return;
    getAnimator()->setBaseValue(value);
}
