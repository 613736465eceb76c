/*
 * Writes each spin box edit to a graph point at once and puts the opening values back on cancel.
 * No pointer to the point is kept: every edit looks it up again through its key, and a failed
 * lookup closes the dialog. The opening values must be stored before resetValues first fills the
 * boxes from them.
 */
#include "qrealpointvaluedialog.h"

#include "Animators/animator.h"
#include "Animators/graphkey.h"
#include "Animators/qrealpoint.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QrealPointValueDialog::QrealPointValueDialog(QrealPoint* const point, QWidget* const parent)
    : QDialog(parent), mPointType(int(point->getType())), mFrame(new QDoubleSpinBox(this)),
      mValue(new QDoubleSpinBox(this)), mOk(new QPushButton("Ok", this)),
      mCancel(new QPushButton("Cancel", this))
{
    setWindowTitle("Edit key");
    GraphKey* const key = point->getParentKey();
    if (key) {
        mKey = key->weakSelf();
        mAnimator = key->getParentAnimator();
    }
    if (mAnimator) {
        // a key moving to another frame leaves and comes back at once: look after it
        connect(mAnimator, &Animator::anim_removedKey, this, [this](Key* const removed) {
            if (mKey.lock().get() != removed)
                return;
            // The check waits for the event loop; by then a key that only moved is back and
            // point() finds it.
            QTimer::singleShot(0, this, [this]() {
                if (this->point())
                    return;
                mGone = true;
                close();
            });
        });
        connect(mAnimator, &QObject::destroyed, this, &QWidget::close);
    }

    const auto layout = new QVBoxLayout(this);
    const auto values = new QHBoxLayout;
    mFrame->setRange(0, 10000);
    // A key sits on whole frames, whereas its control points may lie between two frames.
    if (point->isKeyPoint())
        mFrame->setDecimals(0);
    mValue->setRange(-10000, 10000);
    values->addWidget(mFrame);
    values->addWidget(mValue);
    layout->addLayout(values);
    const auto buttons = new QHBoxLayout;
    buttons->addWidget(mOk);
    buttons->addWidget(mCancel);
    layout->addLayout(buttons);

    mInitialValue = point->getValue();
    mInitialFrame = point->getRelFrame();
    resetValues();

    connect(mOk, &QPushButton::pressed, this, &QrealPointValueDialog::ok);
    connect(mCancel, &QPushButton::pressed, this, &QrealPointValueDialog::cancel);
    connect(mFrame, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &QrealPointValueDialog::setPointFrame);
    connect(mValue, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &QrealPointValueDialog::setPointValue);
}

QrealPoint* QrealPointValueDialog::point() const
{
    if (mGone || !mAnimator)
        return nullptr;
    const auto key = static_cast<GraphKey*>(mKey.lock().get());
    // A removed key may still be held elsewhere and so lock; a negative index shows that the
    // animator no longer has it.
    if (!key || mAnimator->anim_getKeyIndex(key) < 0)
        return nullptr;
    switch (QrealPointType(mPointType)) {
    case QrealPointType::c0Pt:
        return key->getC0GraphPoint();
    case QrealPointType::keyPt:
        return key->getKeyGraphPoint();
    case QrealPointType::c1Pt:
        return key->getC1GraphPoint();
    }
    return nullptr;
}

void QrealPointValueDialog::setPointValue(const double value)
{
    const auto point = this->point();
    if (!point) {
        close();
        return;
    }
    point->setValue(value);
    emit repaintSignal();
}

void QrealPointValueDialog::setPointFrame(const double frame)
{
    const auto point = this->point();
    if (!point) {
        close();
        return;
    }
    point->setRelFrame(frame);
    emit repaintSignal();
}

void QrealPointValueDialog::resetValues()
{
    {
        // Unblocked, each setValue here would send the box's rounded and clamped number on to the
        // point.
        const QSignalBlocker frameBlocker(mFrame);
        const QSignalBlocker valueBlocker(mValue);
        mValue->setValue(mInitialValue);
        mFrame->setValue(mInitialFrame);
    }
    // The point gets the stored numbers, not the boxes' text: 1.234 shows as 1.23 with the default
    // two decimals, yet 1.234 is put back.
    setPointValue(mInitialValue);
    setPointFrame(mInitialFrame);
    emit repaintSignal();
}

void QrealPointValueDialog::ok()
{
    // Nothing is left to apply, since the edits reached the point as they were made.
    close();
}

void QrealPointValueDialog::cancel()
{
    resetValues();
    close();
}
