/*
 * Edits the scale and two colours of three kinds of path handle, plus a text option. One loop over
 * the rows serves both directions: updateSettings copies the settings into the widgets, and
 * applySettings copies them back. Nothing reaches the settings before applySettings runs.
 */
#include "canvassettingswidget.h"

#include "GUI/labeledslider.h"
#include "GUI/twocolumnlayout.h"
#include "Private/ksettings.h"
#include "coloranimatorbutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <cmath>

CanvasSettingsWidget::CanvasSettingsWidget(QWidget* const parent)
    : SettingsWidget(parent), mRtl(new QCheckBox("RTL language support", this))
{
    const auto columns = new TwoColumnLayout;
    const char* const labels[] = {"Node size", "Dissolved node size", "Control size"};
    for (int i = 0; i < 3; i++) {
        Row& row = mRows[i];
        row.slider = new LabeledSlider("%");
        row.slider->mSlider->setRange(50, 150);
        row.slider->mSlider->setValue(100);
        row.color = new ColorAnimatorButton(QColor(), this);
        row.selectedColor = new ColorAnimatorButton(QColor(), this);
        row.slider->addWidget(row.color);
        row.slider->addWidget(row.selectedColor);
        columns->addPair(new QLabel(labels[i], this), row.slider);
    }
    addLayout(columns);
    addSeparator();
    addWidget(mRtl);
}

// Gives pointers into the settings, so loading and storing share one mapping. The cases must keep
// the order of the labels in the constructor; index 2 falls to the default.
CanvasSettingsWidget::Fields CanvasSettingsWidget::fields(const int i) const
{
    switch (i) {
    case 0:
        return {&mSett.pathNodeScaling, &mSett.pathNodeColor, &mSett.pathNodeSelectedColor};
    case 1:
        return {&mSett.pathDissolvedNodeScaling, &mSett.pathDissolvedNodeColor,
                &mSett.pathDissolvedNodeSelectedColor};
    default:
        return {&mSett.pathControlScaling, &mSett.pathControlColor,
                &mSett.pathControlSelectedColor};
    }
}

void CanvasSettingsWidget::updateSettings()
{
    for (int i = 0; i < 3; i++) {
        const Fields f = fields(i);
        // Rounds because a stored 1.15 times 100 comes out just under 115, and a plain cast would
        // show 114. The slider holds 50 to 150, so a stored 2.0 shows as 150 and is applied as
        // 1.5.
        mRows[i].slider->mSlider->setValue(int(std::lround(*f.scaling * 100)));
        mRows[i].color->setColor(*f.color);
        mRows[i].selectedColor->setColor(*f.selectedColor);
    }
    mRtl->setChecked(mSett.rtlTextSupport);
}

void CanvasSettingsWidget::applySettings()
{
    for (int i = 0; i < 3; i++) {
        const Fields f = fields(i);
        *f.scaling = mRows[i].slider->mSlider->value() * 0.01;
        *f.color = mRows[i].color->color();
        *f.selectedColor = mRows[i].selectedColor->color();
    }
    mSett.rtlTextSupport = mRtl->isChecked();
}
