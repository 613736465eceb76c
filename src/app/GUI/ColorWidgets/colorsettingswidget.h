#ifndef COLORSETTINGSWIDGET_H
#define COLORSETTINGSWIDGET_H

#include "colorsetting.h"
#include "conncontext.h"

#include <QPointer>
#include <QWidget>

class ActionButton;
class ColorAnimator;
class ColorLabel;
class ColorValueRect;
struct ColorProgram;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class QrealAnimatorValueSlider;
class SavedColorsWidget;

// The colour editor: RGB, HSV and HSL strips with number fields, alpha, a hexadecimal
// field, a screen picker and the colour bookmarks. Every gesture is reported as a start,
// changes and a finish, and applied to the bound animator as one undoable edit.
class ColorSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorSettingsWidget(QWidget* parent = nullptr);
    ~ColorSettingsWidget() override;

    void setTarget(ColorAnimator* target);
    ColorAnimator* target() const;
    // shows a colour everywhere without emitting
    void setDisplayedColor(const QColor& color);

    ColorValueRect* strip(ColorParameter channel) const { return row(channel).fRect; }
    QrealAnimatorValueSlider* field(ColorParameter channel) const { return row(channel).fSlider; }
    ColorLabel* swatch() const { return mColorLabel; }
    QTabWidget* tabs() const { return mTabWidget; }
    QComboBox* modelCombo() const { return mColorModeCombo; }
    QLineEdit* hexField() const { return mHexEdit; }
    SavedColorsWidget* bookmarks() const { return mBookmarks; }
    ActionButton* pickerButton() const { return mPickingButton; }
    // the rows in the layout of a tab's page, top to bottom
    QList<QWidget*> rowsOf(int tab) const;
    QWidget* rowOf(ColorParameter channel) const { return row(channel).fRow; }
    QWidget* hexRow() const { return mHexRow; }

signals:
    void colorSettingSignal(const ColorSetting&);
    // a gesture is over; the holder of the document ends the action
    void editFinished();
    // a drag changed a value; the holder of the document redraws the scenes
    void editChanging();

private:
    struct Row
    {
        QWidget* fRow = nullptr;
        QLabel* fLabel = nullptr;
        ColorValueRect* fRect = nullptr;
        QrealAnimatorValueSlider* fSlider = nullptr;
    };

    // red to alpha
    const Row& row(ColorParameter channel) const { return mRows[int(channel) - 1]; }
    Row& row(ColorParameter channel) { return mRows[int(channel) - 1]; }
    void makeRow(ColorParameter channel, const QString& label, ColorProgram* program);
    void connectRow(ColorParameter channel);
    qreal sliderValue(ColorParameter channel) const;
    void setChannel(ColorParameter channel, qreal value);
    void setAlpha(qreal value);

    ColorSetting getColorSetting(ColorSettingType type, ColorParameter parameter) const;
    QColor colorOf(const ColorSetting& setting) const;
    void emitStart();
    void emitChange();
    void emitFinish();
    void startEdit(ColorParameter parameter);
    // a drag taken back: the colour from before it, with its transforms closed
    void cancelEdit();
    void chooseWholeColor(const QColor& color);
    void hexEdited(const QString& text);
    void hexEditingFinished();
    void colorModeChosen(int index);
    void moveRowsToTab(int index);
    void updateHexField(const ColorSetting& setting);
    void showHex(const QColor& color);
    void applyToTarget(const ColorSetting& setting);
    void rebind();
    // the target's colour in every field, the hexadecimal one unless text is being typed there
    void showTargetColor();
    QColor modelColor(int mode) const;
    void startPicking();

    double mLastHue = 0;
    double mLastHsvSaturation = 0;
    double mLastHslSaturation = 0;
    ColorParameter mLastChanged = ColorParameter::none;
    // the colour shown when the gesture in progress began
    QColor mColorBeforeEdit;
    // a typed colour in progress, closed when the field's editing finishes
    bool mTypingColor = false;
    // an edit of ours reaching the target: its change signals bring nothing new
    bool mApplying = false;
    ConnContext mTargetConn;
    QPointer<ColorAnimator> mTarget;
    ConnContext mModelConn;

    Row mRows[9];
    ColorLabel* mColorLabel;
    ActionButton* mPickingButton;
    QTabWidget* mTabWidget;
    QWidget* mPages[3];
    QComboBox* mColorModeCombo;
    SavedColorsWidget* mBookmarks;
    QWidget* mHexRow;
    QLineEdit* mHexEdit;
};

#endif // COLORSETTINGSWIDGET_H
