/*
 * Shows the interface scale as a percentage slider and stores it as a factor, after which the
 * shared font and widget sizes are recomputed.
 */
#include "interfacesettingswidget.h"

#include "GUI/labeledslider.h"
#include "Private/ksettings.h"
#include "sizesetter.h"

#include <QLabel>
#include <QSlider>

#include <cmath>

InterfaceSettingsWidget::InterfaceSettingsWidget(QWidget* const parent)
    : SettingsWidget(parent), mScaling(new LabeledSlider("%"))
{
    mScaling->mSlider->setRange(50, 150);
    mScaling->mSlider->setValue(100);
    mScaling->insertWidget(0, new QLabel("Interface scaling", this));
    addLayout(mScaling);
}

void InterfaceSettingsWidget::updateSettings()
{
    // Rounded, not cut: 1.15 * 100 can come out just below 115.
    mScaling->mSlider->setValue(int(std::lround(mSett.interfaceScaling * 100)));
}

void InterfaceSettingsWidget::applySettings()
{
    mSett.interfaceScaling = mScaling->mSlider->value() * 0.01;
    kSizesUI::font.updateSize();
    kSizesUI::widget.updateSize();
}
