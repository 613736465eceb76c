/*
 * Edits stay in the controls until applySettings() copies them into the shared settings, and two
 * private helpers derive the label texts from the slider positions.
 */
#ifndef PERFORMANCESETTINGSWIDGET_H
#define PERFORMANCESETTINGSWIDGET_H

#include "settingswidget.h"

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;

// Threads, memory and where work runs.
class PerformanceSettingsWidget : public SettingsWidget
{
public:
    explicit PerformanceSettingsWidget(QWidget* parent = nullptr);

    void applySettings() override;
    void updateSettings() override;

    QCheckBox* cpuCapCheck() const { return mCpuCapCheck; }
    QSlider* cpuCapSlider() const { return mCpuCapSlider; }
    QLabel* cpuCapLabel() const { return mCpuCapLabel; }
    QCheckBox* ramCapCheck() const { return mRamCapCheck; }
    QSpinBox* ramCapSpin() const { return mRamCapSpin; }
    QSlider* ramCapSlider() const { return mRamCapSlider; }
    QSlider* accPreferenceSlider() const { return mAccPreferenceSlider; }
    QLabel* accPreferenceDescription() const { return mAccPreferenceDesc; }
    QCheckBox* pathGpuAccCheck() const { return mPathGpuAccCheck; }

private:
    void updateAccPreferenceDescription();
    void updateCpuCapLabel();
    // The upper end of both memory controls, and the value shown while no cap is set.
    int ramMB() const;

    QCheckBox* mCpuCapCheck;
    QLabel* mCpuCapLabel;
    QSlider* mCpuCapSlider;
    QCheckBox* mRamCapCheck;
    QSpinBox* mRamCapSpin;
    // Mirrors the spin box, which is the one read when the settings are applied.
    QSlider* mRamCapSlider;
    // Positions 0 to 4, from CPU to GPU.
    QSlider* mAccPreferenceSlider;
    QLabel* mAccPreferenceDesc;
    QCheckBox* mPathGpuAccCheck;
};

#endif // PERFORMANCESETTINGSWIDGET_H
