/*
 * Supplies what a mode gets when it overrides nothing: presses are accepted, other input is
 * ignored and abandonPress runs the mode's own endPress. Beside that it holds a key scaling step
 * for modes to share.
 */
#include "keysviewmode.h"

#include "Animators/animator.h"
#include "canvas.h"
#include "keysgesture.h"
#include "keysview.h"

bool KeysViewMode::acceptsPress() const
{
    return true;
}

void KeysViewMode::otherPress(const QPoint&, const QPoint&) {}

void KeysViewMode::middlePress(const QPointF&) {}

void KeysViewMode::middleMove(const QPointF&) {}

void KeysViewMode::endDrag(bool) {}

void KeysViewMode::endPress() {}

void KeysViewMode::abandonPress()
{
    endPress();
}

void KeysViewMode::paintUnderGrid(QPainter&) const {}

void KeysViewMode::resized() {}

void KeysViewMode::framesRangeChanged() {}

void KeysViewMode::scaleKeys(const QPoint& pos, const QList<Animator*>& animators)
{
    ValueInput& input = mGesture.valueInput;
    // 150 pixels change the factor by 1: 75 to the right give 1.5, 150 to the left give 0. The
    // drag's factor is shown even when a typed value replaces it below.
    qreal factor = (pos.x() - mGesture.pressPos.x()) / 150. + 1;
    input.shownX = input.shownY = factor;
    if (input.inputEnabled)
        factor = input.value;
    Canvas* const scene = mView.currentScene();
    if (!scene)
        return;
    for (Animator* const animator : animators)
        animator->anim_scaleSelectedKeysFrame(scene->getCurrentFrame(), factor);
}
