#include "durationrectsettingsdialog.h"

#include "Animators/property.h"
#include "GUI/Dialogs/linkedrange.h"
#include "GUI/twocolumnlayout.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

DurationRectSettingsDialog::DurationRectSettingsDialog(DurationRectangle* const target,
                                                       QWidget* const parent)
    : QDialog(parent), mTarget(target), mShift(new QSpinBox(this)), mMinFrame(new QSpinBox(this)),
      mMaxFrame(new QSpinBox(this))
{
    const RangeRectValues values = target->getValues();
    mShift->setRange(-99999, 99999);
    mShift->setValue(values.fShift);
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
    connect(target, &QObject::destroyed, this, &QDialog::reject);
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
    if (!mTarget)
        return;
    const RangeRectValues oldValues = mTarget->getValues();
    const RangeRectValues newValues{getShift(), getMinFrame(), getMaxFrame()};
    if (newValues == oldValues)
        return;
    mTarget->setValues(newValues);
    // an edit the project must count as a change, and the user can take back
    const QPointer<DurationRectangle> target = mTarget;
    mTarget->getOwner().prp_addValueUndoRedo("Set Visibility Range", oldValues, newValues,
                                             [target](const RangeRectValues& values) {
                                                 if (target)
                                                     target->setValues(values);
                                             });
    emit editFinished();
}
