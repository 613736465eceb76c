/*
 * Declares a dialog that keeps the scene and settings it began with beside the scene now chosen
 * and the values in its boxes. The first pair is what a restore can go back to, and the getters
 * give a caller the second. Width, height and resolution describe one size, so each has an update
 * method of its own.
 */
#ifndef RENDERSETTINGSDIALOG_H
#define RENDERSETTINGSDIALOG_H

#include "Render/outputsettings.h"
#include "Render/rendersettings.h"

#include <QDialog>
#include <QPointer>

class Canvas;
class QComboBox;
class QLabel;
class QDoubleSpinBox;
class QSpinBox;
class RenderInstanceSettings;

// Edits a job's scene, resolution or pixel size, and frame range, on a copy.
class RenderSettingsDialog : public QDialog
{
public:
    RenderSettingsDialog(RenderInstanceSettings& job, QWidget* parent = nullptr);

    RenderSettings getSettings() const;
    // Null once the scene has been destroyed, as a QPointer clears itself, so the result needs a
    // check before use.
    Canvas* getCurrentScene() const { return mCurrentScene.data(); }

    QComboBox* sceneBox() const { return mSceneCombo; }
    QDoubleSpinBox* resolutionBox() const { return mResolutionSpin; }
    QSpinBox* widthBox() const { return mWidthSpin; }
    QSpinBox* heightBox() const { return mHeightSpin; }
    QSpinBox* minFrameBox() const { return mMinFrameSpin; }
    QSpinBox* maxFrameBox() const { return mMaxFrameSpin; }
    void restoreInitialSettings();
    // what the job's output cannot take of the settings shown; empty when it takes them
    QString warningText() const;

private:
    void sceneChosen(int index);
    void setFrameRange(int min, int max);
    void connectSizeBoxes();
    void disconnectSizeBoxes();
    void updateSizeBoxesFromResolution();
    void updateSizeBoxesFromWidth();
    void updateSizeBoxesFromHeight();
    QSize referenceSize() const;
    void updateWarning();

    QPointer<Canvas> mInitialScene;
    QPointer<Canvas> mCurrentScene;
    // Const, so no edit in the boxes can alter the values to go back to.
    const RenderSettings mInitialSettings;
    QComboBox* mSceneCombo;
    QDoubleSpinBox* mResolutionSpin;
    QSpinBox* mWidthSpin;
    QSpinBox* mHeightSpin;
    QSpinBox* mMinFrameSpin;
    QSpinBox* mMaxFrameSpin;
    // Connection handles are kept so that just these links can be cut and made again, leaving
    // other connections of the boxes alone.
    QList<QMetaObject::Connection> mSizeConnections;
    const OutputSettings mOutputSettings;
    const QString mDestination;
    QLabel* mWarning;
};

#endif // RENDERSETTINGSDIALOG_H
