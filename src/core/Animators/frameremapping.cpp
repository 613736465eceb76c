/*
 * Answers which source frame to show: the value of a keyed animator while a switch is on, the
 * owner's own relative frame while it is off. The enabling and disabling actions, undo, redo and
 * both loaders change the switch through setEnabled, so the row's visibility and the listeners
 * follow it.
 */
#include "frameremapping.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "qrealkey.h"

#include <QDomElement>

FrameRemappingBase::FrameRemappingBase() : QrealAnimator("frame") {}

void FrameRemappingBase::setEnabled(const bool enabled)
{
    prp_pushUndoRedoName("Set Frame Remapping");
    const bool old = mEnabled;
    UndoRedo ur;
    ur.fUndo = [this, old]() { setEnabled(old); };
    ur.fRedo = [this, enabled]() { setEnabled(enabled); };
    prp_addUndoRedo(ur);
    SWT_setVisible(enabled);
    // Set before the change is announced, so a handler that asks for a frame gets the new answer.
    mEnabled = enabled;
    prp_afterWholeInfluenceRangeChanged();
    emit enabledChanged(enabled);
}

void FrameRemappingBase::setFrameCount(const int count)
{
    setValueRange(0, count - 1);
}

void FrameRemappingBase::enableAction(const int first, const int last, const int shift)
{
    if (mEnabled)
        return;
    prp_pushUndoRedoName("Enable Frame Remapping");
    setValueRange(first, last);
    if (last > first) {
        // Source frames 0 to 9 with a shift of 5 give value 0 at relative frame 5 and value 9 at
        // 14.
        anim_appendKey(StdSelfRef::sCreate<QrealKey>(first, first + shift, this));
        anim_appendKey(StdSelfRef::sCreate<QrealKey>(last, last + shift, this));
    } else {
        setCurrentBaseValue(0);
    }
    setEnabled(true);
}

void FrameRemappingBase::disableAction()
{
    setEnabled(false);
    anim_setRecording(false);
}

void FrameRemappingBase::prp_writeProperty_impl(kWriteStream& dst) const
{
    // The binary form has no names, so the flag must stay ahead of the animator's data, as the
    // reader expects.
    dst << mEnabled;
    QrealAnimator::prp_writeProperty_impl(dst);
}

void FrameRemappingBase::prp_readProperty_impl(kReadStream& src)
{
    bool enabled;
    src >> enabled;
    // the owner hears of the switch before the keys arrive
    setEnabled(enabled);
    QrealAnimator::prp_readProperty_impl(src);
}

QDomElement FrameRemappingBase::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = QrealAnimator::prp_writePropertyXKL_impl(exp);
    ele.setAttribute("enabled", mEnabled ? "true" : "false");
    return ele;
}

void FrameRemappingBase::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    QrealAnimator::prp_readPropertyXKL_impl(ele, imp);
    // A missing attribute reads as an empty string and so leaves remapping off.
    setEnabled(ele.attribute("enabled") == "true");
}

qreal QrealFrameRemapping::frame(const qreal relFrame) const
{
    return enabled() ? getEffectiveValue(relFrame) : relFrame;
}

IntFrameRemapping::IntFrameRemapping()
{
    setNumberDecimals(0);
}

int IntFrameRemapping::frame(const qreal relFrame) const
{
    // With remapping off, a fractional relFrame still ends as a whole frame: 3.5 gives 4.
    const qreal value = enabled() ? getEffectiveValue(relFrame) : relFrame;
    return Key::sRoundHalfUp(value);
}
