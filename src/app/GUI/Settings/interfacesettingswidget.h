/*
 * One slider carries the scale between the settings and the user; it counts in percent, while the
 * stored setting is a factor.
 */
#ifndef INTERFACESETTINGSWIDGET_H
#define INTERFACESETTINGSWIDGET_H

#include "settingswidget.h"

class LabeledSlider;

// The interface's scale.
class InterfaceSettingsWidget : public SettingsWidget
{
public:
    explicit InterfaceSettingsWidget(QWidget* parent = nullptr);

    void applySettings() override;
    void updateSettings() override;

    LabeledSlider* scalingSlider() const { return mScaling; }

private:
    LabeledSlider* mScaling;
};

#endif // INTERFACESETTINGSWIDGET_H
