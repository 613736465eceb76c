/*
 * Routes key events among registered targets, of which at most one is current. The current target
 * is offered an event first, then the others in order of registration, and the one that accepts it
 * becomes current. gLast remembers the latest current target, so focus can return to it after the
 * current one was set to null.
 */
#include "keyfocustarget.h"

#include <QKeyEvent>
#include <QList>
#include <QWidget>

namespace {
// GUI thread only, so no lock
QList<KeyFocusTarget*> gTargets;
KeyFocusTarget* gCurrent = nullptr;
KeyFocusTarget* gLast = nullptr;
} // namespace

KeyFocusTarget::KeyFocusTarget()
{
    gTargets.append(this);
}

KeyFocusTarget::~KeyFocusTarget()
{
    // Removed from the list first, so the search for a successor cannot pick this object. The
    // derived part is already destroyed, so gCurrent is cleared directly and not through
    // KFT_sSetCurrentTarget, which would call KFT_clearFocus on it.
    gTargets.removeOne(this);
    if (gLast == this)
        gLast = nullptr;
    if (gCurrent == this) {
        gCurrent = nullptr;
        KFT_sSetRandomTarget();
    }
}

KeyFocusTarget* KeyFocusTarget::KFT_sGetCurrentTarget()
{
    return gCurrent;
}

void KeyFocusTarget::KFT_sSetCurrentTarget(KeyFocusTarget* const target)
{
    if (target == gCurrent)
        return;
    if (gCurrent)
        gCurrent->KFT_clearFocus();
    gCurrent = target;
    // A null target leaves gLast alone, which is what lets KFT_sSetLastTarget go back.
    if (target)
        gLast = target;
}

void KeyFocusTarget::KFT_sSetLastTarget()
{
    KFT_sSetCurrentTarget(gLast);
    if (gLast)
        gLast->KFT_setFocus();
}

void KeyFocusTarget::KFT_sTab()
{
    if (gTargets.isEmpty())
        return;
    const KeyFocusTarget* const reference = gCurrent ? gCurrent : gLast;
    const int count = gTargets.count();
    // Starts behind the reference and wraps round: with three targets and the reference at index
    // 1, the order is 2, 0, 1. The reference comes last, so it is chosen again if no other is
    // visible.
    const int start = reference ? gTargets.indexOf(const_cast<KeyFocusTarget*>(reference)) + 1 : 0;
    for (int i = 0; i < count; i++) {
        KeyFocusTarget* const target = gTargets.at((start + i) % count);
        if (!target->isVisibleWidget())
            continue;
        KFT_sSetCurrentTarget(target);
        target->KFT_setFocus();
        return;
    }
}

void KeyFocusTarget::KFT_sSetRandomTarget()
{
    if (gCurrent) {
        gCurrent->KFT_setFocus();
    } else if (gLast && gLast->isVisibleWidget()) {
        KFT_sSetLastTarget();
    } else {
        KFT_sTab();
    }
}

bool KeyFocusTarget::KFT_sHandleKeyEvent(QKeyEvent* const event)
{
    if (gCurrent && gCurrent->offer(event)) {
        gCurrent->KFT_setFocus();
        return true;
    }
    // a hook may add or remove targets: walk a copy
    const QList<KeyFocusTarget*> targets = gTargets;
    for (KeyFocusTarget* const target : targets) {
        // The contains check skips targets destroyed by an earlier hook, whose pointers are still
        // in the copy.
        if (target == gCurrent || !gTargets.contains(target))
            continue;
        if (target->offer(event)) {
            KFT_sSetCurrentTarget(target);
            target->KFT_setFocus();
            return true;
        }
    }
    return false;
}

bool KeyFocusTarget::KFT_keyPressEvent(QKeyEvent*)
{
    return false;
}

bool KeyFocusTarget::KFT_keyReleaseEvent(QKeyEvent*)
{
    return false;
}

bool KeyFocusTarget::isVisibleWidget() const
{
    // A target that is not a QWidget counts as hidden, so it gets neither Tab nor key events.
    const auto widget = dynamic_cast<const QWidget*>(this);
    return widget && widget->isVisible();
}

// A hidden view, say a canvas of another layout, must not edit a scene the user cannot see.
bool KeyFocusTarget::offer(QKeyEvent* const event)
{
    if (!isVisibleWidget())
        return false;
    if (event->type() == QEvent::KeyRelease)
        return KFT_keyReleaseEvent(event);
    return KFT_keyPressEvent(event);
}
