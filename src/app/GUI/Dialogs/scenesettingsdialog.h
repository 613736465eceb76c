#ifndef SCENESETTINGSDIALOG_H
#define SCENESETTINGSDIALOG_H

#include "framerange.h"

#include <QDialog>

class Canvas;
class ColorAnimator;
class ColorAnimatorButton;
class Document;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Name, size, frame range, fps and background of one scene, for a new scene or an
// existing one. Modeless; deleted when closed.
class SceneSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // a null background shows plain white
    SceneSettingsDialog(const QString& name, int width, int height, const iValueRange& frameRange,
                        double fps, ColorAnimator* background, QWidget* parent = nullptr);
    // the scene's values; its background is edited in place while the dialog is open
    SceneSettingsDialog(Canvas* scene, QWidget* parent = nullptr);
    // 1920 x 1080, frames 0 to 200, 24 fps
    SceneSettingsDialog(const QString& name, QWidget* parent = nullptr);

    QString getName() const;
    int getWidth() const;
    int getHeight() const;
    // the rate it opened with, exactly, unless the field was changed
    double getFps() const;
    // in frames, the smaller value first; seconds are taken times the fps, halves up
    iValueRange getFrameRange() const;

    // shows why a name is refused and enables "Ok" only for a valid one
    bool validate();
    // Writes the values into the scene; each change is recorded on the scene's undo
    // stack unless recording is blocked there.
    void applySettingsToCanvas(Canvas* scene) const;

    // "New...": accepting creates the scene with the values, recording nothing
    static SceneSettingsDialog* sNewSceneDialog(Document& document, QWidget* parent);
    // The settings of an existing scene: accepting applies them as one undoable step and
    // ends the action. The acceptance goes with the scene.
    static SceneSettingsDialog* sSceneSettingsDialog(Canvas* scene, QWidget* parent);

    QLineEdit* nameEdit() const { return mNameEdit; }
    QSpinBox* widthSpin() const { return mWidthSpin; }
    QSpinBox* heightSpin() const { return mHeightSpin; }
    QSpinBox* firstFrameSpin() const { return mFirstFrameSpin; }
    QSpinBox* lastFrameSpin() const { return mLastFrameSpin; }
    QComboBox* unitCombo() const { return mUnitCombo; }
    QDoubleSpinBox* fpsSpin() const { return mFpsSpin; }
    ColorAnimatorButton* backgroundButton() const { return mBackgroundButton; }
    QLabel* errorLabel() const { return mErrorLabel; }
    QPushButton* okButton() const { return mOkButton; }
    QPushButton* cancelButton() const { return mCancelButton; }

private:
    Canvas* mTargetScene = nullptr;
    // the rate given, and the field's rounding of it
    double mFps;
    double mShownFps;
    QLineEdit* mNameEdit;
    QSpinBox* mWidthSpin;
    QSpinBox* mHeightSpin;
    QSpinBox* mFirstFrameSpin;
    QSpinBox* mLastFrameSpin;
    QComboBox* mUnitCombo;
    QDoubleSpinBox* mFpsSpin;
    ColorAnimatorButton* mBackgroundButton;
    QLabel* mErrorLabel;
    QPushButton* mOkButton;
    QPushButton* mCancelButton;
};

#endif // SCENESETTINGSDIALOG_H
