/*
 * Colour buttons are matched by index with pointers to the settings they edit, so loading and
 * storing take one loop each.
 */
#ifndef TIMELINESETTINGSWIDGET_H
#define TIMELINESETTINGSWIDGET_H

#include "settingswidget.h"

#include <QColor>
#include <QList>

class ColorAnimatorButton;
class QCheckBox;

// The timeline's row and key colours.
class TimelineSettingsWidget : public SettingsWidget
{
public:
    explicit TimelineSettingsWidget(QWidget* parent = nullptr);

    void applySettings() override;
    void updateSettings() override;

    QCheckBox* alternateRowCheck() const { return mAlternateRow; }
    QCheckBox* highlightRowCheck() const { return mHighlightRow; }
    // in the order of the tab's rows
    const QList<ColorAnimatorButton*>& colorButtons() const { return mColors; }

private:
    // Const, yet its pointers allow writing: mSett is a reference, and const does not extend to
    // what it refers to.
    QList<QColor*> colorFields() const;

    QCheckBox* mAlternateRow;
    QCheckBox* mHighlightRow;
    QList<ColorAnimatorButton*> mColors;
};

#endif // TIMELINESETTINGSWIDGET_H
