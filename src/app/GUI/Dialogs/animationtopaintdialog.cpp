/*
 * Asks for a first frame, a last frame and a step, offering the box's absolute influence range as
 * the default. sExec builds the dialog, runs it modally and copies the spin box values out before
 * the dialog goes out of scope.
 */
#include "animationtopaintdialog.h"

#include "Boxes/animationbox.h"
#include "GUI/Dialogs/linkedrange.h"
#include "modalhooks.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

AnimationToPaintDialog::AnimationToPaintDialog(const QString& boxName, const iValueRange& range,
                                               QWidget* const parent)
    : QDialog(parent), mFirstFrame(new QSpinBox(this)), mLastFrame(new QSpinBox(this)),
      mIncrement(new QSpinBox(this))
{
    setWindowTitle("Create Paint Object " + boxName);
    const auto layout = new QVBoxLayout(this);
    const auto columns = new QHBoxLayout;
    const auto labels = new QVBoxLayout;
    const auto fields = new QVBoxLayout;
    columns->addLayout(labels);
    columns->addLayout(fields);
    layout->addLayout(columns);

    // The range has to come before the value, since a spin box clamps to its current range and
    // starts with 0 to 99: a last frame of 250 would otherwise become 99. Frames beyond 9999
    // either way are still clamped.
    mFirstFrame->setRange(-9999, 9999);
    mFirstFrame->setValue(range.min);
    mLastFrame->setRange(-9999, 9999);
    mLastFrame->setValue(range.max);
    mIncrement->setRange(1, 100);
    mIncrement->setValue(1);
    // Labels and fields sit in two separate columns, so each row lines up only because both get
    // their widgets in the same order.
    const std::pair<const char*, QSpinBox*> rows[] = {
        {"First Frame:", mFirstFrame}, {"Last Frame:", mLastFrame}, {"Increment:", mIncrement}};
    for (const auto& row : rows) {
        labels->addWidget(new QLabel(row.first, this));
        fields->addWidget(row.second);
    }
    // Linked after both boxes are filled, so the link does not act while the initial values are
    // loaded.
    gLinkFrameRange(mFirstFrame, mLastFrame);

    const auto buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int AnimationToPaintDialog::firstFrame() const
{
    return mFirstFrame->value();
}

int AnimationToPaintDialog::lastFrame() const
{
    return mLastFrame->value();
}

int AnimationToPaintDialog::increment() const
{
    return mIncrement->value();
}

bool AnimationToPaintDialog::sExec(const AnimationBox* const src, int& firstAbsFrame,
                                   int& lastAbsFrame, int& increment, QWidget* const parent)
{
    AnimationToPaintDialog dialog(src->prp_getName(), src->prp_absInfluenceRange(), parent);
    const int result = ModalHooks::sExecDialog(&dialog);
    // Written on cancel as well, so callers must go by the returned bool and not by whether the
    // numbers changed.
    firstAbsFrame = dialog.firstFrame();
    lastAbsFrame = dialog.lastFrame();
    increment = dialog.increment();
    return result == QDialog::Accepted;
}
