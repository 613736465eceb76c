/*
 * Lays out two labelled spin boxes above a row that accepts or rejects the dialog. The getters
 * read the boxes directly, so the values can still be read after it is accepted, for as long as
 * the dialog exists.
 */
#include "paintboxsettingsdialog.h"

#include "GUI/Dialogs/okcancelrow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

PaintBoxSettingsDialog::PaintBoxSettingsDialog(QWidget* const parent)
    : QDialog(parent), mFrameStep(new QSpinBox(this)), mOverlap(new QSpinBox(this))
{
    // The step starts at 1 and so cannot be zero, while an overlap of zero is allowed.
    mFrameStep->setRange(1, 99);
    mFrameStep->setValue(1);
    mOverlap->setRange(0, 99);
    mOverlap->setValue(0);
    const auto layout = new QVBoxLayout(this);
    const std::pair<const char*, QSpinBox*> rows[] = {{"Frame step: ", mFrameStep},
                                                      {"Overlap frames: ", mOverlap}};
    for (const auto& row : rows) {
        const auto line = new QHBoxLayout;
        line->addWidget(new QLabel(row.first, this));
        line->addWidget(row.second);
        layout->addLayout(line);
    }
    // Both button pointers are unset until this assignment, as the initializer list leaves them
    // out.
    std::tie(mOk, mCancel) = gAddOkCancelRow(this, layout);
}

int PaintBoxSettingsDialog::getFrameStep() const
{
    return mFrameStep->value();
}

int PaintBoxSettingsDialog::getOverlapFrames() const
{
    return mOverlap->value();
}
