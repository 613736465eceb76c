/*
 * Lays out a check box and a frame rate field above an Ok and Cancel row; nothing here reacts to
 * the fields, so whoever opens the dialog reads them.
 */
#include "customfpsdialog.h"

#include "GUI/Dialogs/okcancelrow.h"
#include "canvas.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CustomFpsDialog::CustomFpsDialog()
    : mEnabled(new QCheckBox("Enabled", this)), mFps(new QDoubleSpinBox(this))
{
    mFps->setRange(1, 100);
    mFps->setDecimals(Canvas::sFpsDecimals);
    mFps->setValue(1);
    const auto layout = new QVBoxLayout(this);
    layout->addWidget(mEnabled);
    const auto row = new QHBoxLayout;
    row->addWidget(new QLabel("Fps", this));
    row->addWidget(mFps);
    layout->addLayout(row);
    std::tie(mOk, mCancel) = gAddOkCancelRow(this, layout);
}
