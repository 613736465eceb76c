/*
 * Edits two row options and nine timeline colours. Buttons and colour settings are paired purely
 * by position: the constructor appends the buttons in the order of the rows, and colorFields()
 * lists the settings in that same order, so loading and storing can run by index. A row added or
 * moved needs the same change in both places.
 */
#include "timelinesettingswidget.h"

#include "Private/ksettings.h"
#include "coloranimatorbutton.h"

#include <QCheckBox>
#include <QLabel>

TimelineSettingsWidget::TimelineSettingsWidget(QWidget* const parent)
    : SettingsWidget(parent), mAlternateRow(new QCheckBox("Alternate row color", this)),
      mHighlightRow(new QCheckBox("Highlight row under mouse", this))
{
    const auto button = [this]() {
        // Made with an invalid colour; updateSettings() supplies the real one.
        const auto made = new ColorAnimatorButton(QColor(), this);
        mColors << made;
        return made;
    };
    // These two buttons take indexes 0 and 1, so labels[i] below belongs to button i + 2.
    addPairRow(mAlternateRow, button());
    addPairRow(mHighlightRow, button());
    const char* const labels[] = {"Object keyframe color",   "Property group keyframe color",
                                  "Property keyframe color", "Selected keyframe color",
                                  "Visibility range color",  "Selected visibility range color",
                                  "Animation range color"};
    for (int i = 0; i < 7; i++) {
        if (i == 0 || i == 4)
            addSeparator();
        addPairRow(new QLabel(labels[i], this), button());
    }
}

QList<QColor*> TimelineSettingsWidget::colorFields() const
{
    // Pointers into the shared settings, so writing through them changes the settings themselves.
    // Index 5, for example, is the selected keyframe colour, matching labels[3].
    return {&mSett.timelineAlternateRowColor, &mSett.timelineHighlightRowColor,
            &mSett.objectKeyframeColor,       &mSett.propertyGroupKeyframeColor,
            &mSett.propertyKeyframeColor,     &mSett.selectedKeyframeColor,
            &mSett.visibilityRangeColor,      &mSett.selectedVisibilityRangeColor,
            &mSett.animationRangeColor};
}

void TimelineSettingsWidget::updateSettings()
{
    mAlternateRow->setChecked(mSett.timelineAlternateRow);
    mHighlightRow->setChecked(mSett.timelineHighlightRow);
    const auto fields = colorFields();
    for (int i = 0; i < fields.count(); i++)
        mColors.at(i)->setColor(*fields.at(i));
}

void TimelineSettingsWidget::applySettings()
{
    mSett.timelineAlternateRow = mAlternateRow->isChecked();
    mSett.timelineHighlightRow = mHighlightRow->isChecked();
    const auto fields = colorFields();
    for (int i = 0; i < fields.count(); i++)
        *fields.at(i) = mColors.at(i)->color();
}
