#ifndef CANVASSETTINGSWIDGET_H
#define CANVASSETTINGSWIDGET_H

#include "settingswidget.h"

#include <QColor>

class ColorAnimatorButton;
class LabeledSlider;
class QCheckBox;

// How the path handles look on the canvas, and right-to-left text.
class CanvasSettingsWidget : public SettingsWidget
{
public:
    explicit CanvasSettingsWidget(QWidget* parent = nullptr);

    void applySettings() override;
    void updateSettings() override;

    struct Row
    {
        LabeledSlider* slider;
        ColorAnimatorButton* color;
        ColorAnimatorButton* selectedColor;
    };
    const Row& row(int i) const { return mRows[i]; }
    QCheckBox* rtlCheck() const { return mRtl; }

private:
    // the settings each row edits, in order
    struct Fields
    {
        double* scaling;
        QColor* color;
        QColor* selectedColor;
    };
    Fields fields(int i) const;

    Row mRows[3];
    QCheckBox* mRtl;
};

#endif // CANVASSETTINGSWIDGET_H
