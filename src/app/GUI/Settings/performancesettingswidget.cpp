/*
 * Edits the thread cap, the memory cap and the preference between CPU and GPU. updateSettings()
 * fills the controls from the settings and applySettings() writes them back, storing 0 for a cap
 * whose box is unticked. In between, signals keep the controls consistent: a box enables its own
 * cap controls, the memory spin box and slider follow one another, and moving the other sliders
 * rewrites their labels.
 */
#include "performancesettingswidget.h"

#include "Private/ksettings.h"
#include "memorysizes.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

namespace {

// the smallest cap offered
constexpr int sMinRamCapMB = 250;

struct Preference
{
    const char* text;
    const char* toolTip;
};

// Indexed by the slider's value, so the order must run from CPU at 0 to GPU at 4, matching the
// slider's range.
const Preference sPreferences[] = {
    {"Strong CPU preference", "Use the GPU only for tasks not supported by the CPU"},
    {"Soft CPU preference", "Use the GPU only for tasks marked as preferred for the GPU"},
    {" Hardware agnostic (recommended) ", "Adhere to the default hardware preference"},
    {"Soft GPU preference", "Use the CPU only for tasks marked as preferred for the CPU"},
    {"Strong GPU preference", "Use the CPU only for tasks not supported by the GPU"},
};

} // namespace

PerformanceSettingsWidget::PerformanceSettingsWidget(QWidget* const parent)
    : SettingsWidget(parent), mCpuCapCheck(new QCheckBox("CPU threads cap", this)),
      mCpuCapLabel(new QLabel(this)), mCpuCapSlider(new QSlider(Qt::Horizontal, this)),
      mRamCapCheck(new QCheckBox("RAM cap", this)), mRamCapSpin(new QSpinBox(this)),
      mRamCapSlider(new QSlider(Qt::Horizontal, this)),
      mAccPreferenceSlider(new QSlider(Qt::Horizontal, this)), mAccPreferenceDesc(new QLabel(this)),
      mPathGpuAccCheck(new QCheckBox("Path GPU acceleration", this))
{
    const int threads = mSett.cpuThreads;
    mCpuCapSlider->setRange(1, threads);
    connect(mCpuCapSlider, &QSlider::valueChanged, this,
            &PerformanceSettingsWidget::updateCpuCapLabel);
    connect(mCpuCapCheck, &QCheckBox::toggled, mCpuCapLabel, &QWidget::setEnabled);
    connect(mCpuCapCheck, &QCheckBox::toggled, mCpuCapSlider, &QWidget::setEnabled);
    // A new check box is unticked and toggled() fires only on a change, so the matching disabled
    // state is set by hand.
    mCpuCapLabel->setEnabled(false);
    mCpuCapSlider->setEnabled(false);
    addWidget(mCpuCapCheck);
    addPairRow(mCpuCapLabel, mCpuCapSlider);
    addSeparator();

    mRamCapSpin->setRange(sMinRamCapMB, ramMB());
    mRamCapSpin->setSuffix(" MB");
    mRamCapSlider->setRange(sMinRamCapMB, ramMB());
    // Each control sets the other; this ends by itself because setValue() emits nothing when the
    // value is already there.
    connect(mRamCapSpin, qOverload<int>(&QSpinBox::valueChanged), mRamCapSlider,
            &QSlider::setValue);
    connect(mRamCapSlider, &QSlider::valueChanged, mRamCapSpin, &QSpinBox::setValue);
    connect(mRamCapCheck, &QCheckBox::toggled, mRamCapSpin, &QWidget::setEnabled);
    connect(mRamCapCheck, &QCheckBox::toggled, mRamCapSlider, &QWidget::setEnabled);
    mRamCapSpin->setEnabled(false);
    mRamCapSlider->setEnabled(false);
    addPairRow(mRamCapCheck, mRamCapSpin);
    addWidget(mRamCapSlider);
    addSeparator();

    addWidget(new QLabel("Acceleration preference:", this));
    const auto accRow = new QHBoxLayout;
    accRow->addWidget(new QLabel("CPU", this));
    mAccPreferenceSlider->setRange(0, 4);
    accRow->addWidget(mAccPreferenceSlider);
    accRow->addWidget(new QLabel("GPU", this));
    addLayout(accRow);
    mAccPreferenceDesc->setAlignment(Qt::AlignCenter);
    addWidget(mAccPreferenceDesc);
    connect(mAccPreferenceSlider, &QSlider::valueChanged, this,
            &PerformanceSettingsWidget::updateAccPreferenceDescription);
    addSeparator();
    addWidget(mPathGpuAccCheck);
}

void PerformanceSettingsWidget::updateCpuCapLabel()
{
    mCpuCapLabel->setText(QString("%1 / %2").arg(mCpuCapSlider->value()).arg(mSett.cpuThreads));
}

int PerformanceSettingsWidget::ramMB() const
{
    return intMB(mSett.ramKB).value;
}

void PerformanceSettingsWidget::updateAccPreferenceDescription()
{
    // Keeps the index inside the five entries of the table.
    const int value = qBound(0, mAccPreferenceSlider->value(), 4);
    const Preference& preference = sPreferences[value];
    mAccPreferenceDesc->setText(preference.text);
    const QString toolTip = gSingleLineTooltip(preference.toolTip);
    mAccPreferenceDesc->setToolTip(toolTip);
    mAccPreferenceSlider->setToolTip(toolTip);
}

void PerformanceSettingsWidget::updateSettings()
{
    const bool cpuCapped = mSett.cpuThreadsCap > 0;
    mCpuCapCheck->setChecked(cpuCapped);
    // Without a cap the slider rests at the full thread count.
    mCpuCapSlider->setValue(cpuCapped ? mSett.cpuThreadsCap : mSett.cpuThreads);
    // Called directly because a slider already at this value emits no signal, which would leave
    // the label empty.
    updateCpuCapLabel();
    // any stored cap shows ticked, so that applying unchanged keeps it
    const bool ramCapped = mSett.ramMBCap > 0;
    mRamCapCheck->setChecked(ramCapped);
    // A stored cap of 100 shows as 250, and applying then stores 250. The slider follows through
    // the spin box's signal.
    mRamCapSpin->setValue(ramCapped ? qMax(mSett.ramMBCap, sMinRamCapMB) : ramMB());
    mAccPreferenceSlider->setValue(mSett.accPreference);
    // The slider starts at 0, so a stored preference of 0 changes nothing and would leave the
    // description blank without this call.
    updateAccPreferenceDescription();
    mPathGpuAccCheck->setChecked(mSett.pathGpuAcc);
}

void PerformanceSettingsWidget::applySettings()
{
    // The slider's value is dropped when the box is unticked; 0 is what updateSettings() reads as
    // no cap.
    mSett.cpuThreadsCap = mCpuCapCheck->isChecked() ? mCpuCapSlider->value() : 0;
    mSett.ramMBCap = mRamCapCheck->isChecked() ? mRamCapSpin->value() : 0;
    mSett.accPreference = mAccPreferenceSlider->value();
    mSett.pathGpuAcc = mPathGpuAccCheck->isChecked();
}
