/*
 * Edits the shift and the first and last frame of one or more ranges through three spin boxes. Ok
 * runs apply, which gives one set of values to each range still alive; each range that changes
 * records its own undo entry, and a single editFinished then lets the opener end them together.
 * The ranges are held by guarded pointers, both in the list and in the undo callbacks, because
 * either can outlast them.
 */
#include "durationrectsettingsdialog.h"

#include "Animators/property.h"
#include "GUI/Dialogs/linkedrange.h"
#include "GUI/twocolumnlayout.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

DurationRectSettingsDialog::DurationRectSettingsDialog(const QList<DurationRectangle*>& targets,
                                                       QWidget* const parent)
    : QDialog(parent), mShift(new QSpinBox(this)), mMinFrame(new QSpinBox(this)),
      mMaxFrame(new QSpinBox(this))
{
    Q_ASSERT(!targets.isEmpty());
    for (DurationRectangle* const target : targets)
        mTargets << target;
    DurationRectangle* const shown = targets.first();
    const RangeRectValues values = shown->getValues();
    // Each range is set before its value, because a spin box clamps values to its current range
    // and starts out with 0 to 99.
    mShift->setRange(-99999, 99999);
    mShift->setValue(values.fShift);
    // Each field is bounded by the other's value: a range of 10 to 50 allows a minimum up to 50
    // and a maximum from 10.
    mMinFrame->setRange(-99999, values.fMax);
    mMinFrame->setValue(values.fMin);
    mMaxFrame->setRange(values.fMin, 99999);
    mMaxFrame->setValue(values.fMax);
    gLinkFrameRange(mMinFrame, mMaxFrame);

    const auto layout = new QVBoxLayout(this);
    const auto columns = new TwoColumnLayout;
    columns->addPair(new QLabel("Frame shift:", this), mShift);
    columns->addPair(new QLabel("Min frame:", this), mMinFrame);
    columns->addPair(new QLabel("Max frame:", this), mMaxFrame);
    layout->addLayout(columns);
    const auto buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this]() {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the range whose values are shown closes the dialog; when another one goes, apply skips
    // it.
    connect(shown, &QObject::destroyed, this, &QDialog::reject);
}

int DurationRectSettingsDialog::getShift() const
{
    return mShift->value();
}

int DurationRectSettingsDialog::getMinFrame() const
{
    return mMinFrame->value();
}

int DurationRectSettingsDialog::getMaxFrame() const
{
    return mMaxFrame->value();
}

void DurationRectSettingsDialog::apply()
{
    const RangeRectValues newValues{getShift(), getMinFrame(), getMaxFrame()};
    bool changed = false;
    for (const QPointer<DurationRectangle>& target : qAsConst(mTargets)) {
        // Ranges that already hold the values report false; if none changes, no signal is sent and
        // no action is ended.
        if (target && setValues(target, newValues))
            changed = true;
    }
    // one step for all: the opener ends the action once
    if (changed)
        emit editFinished();
}

bool DurationRectSettingsDialog::setValues(DurationRectangle* const target,
                                           const RangeRectValues& newValues)
{
    const RangeRectValues oldValues = target->getValues();
    if (newValues == oldValues)
        return false;
    target->setValues(newValues);
    // an edit the project must count as a change, and the user can take back
    const QPointer<DurationRectangle> guarded = target;
    target->getOwner().prp_addValueUndoRedo("Set Visibility Range", oldValues, newValues,
                                            [guarded](const RangeRectValues& values) {
                                                // The undo entry can be run after the range is
                                                // destroyed, and then does nothing.
                                                if (guarded)
                                                    guarded->setValues(values);
                                            });
    return true;
}
