/*
 * Declares a dialog whose answer lives in its two spin boxes, with no separate copy of the values.
 */
#ifndef PAINTBOXSETTINGSDIALOG_H
#define PAINTBOXSETTINGSDIALOG_H

#include <QDialog>

class QPushButton;
class QSpinBox;

// Asks for a frame step and a number of overlapping frames.
class PaintBoxSettingsDialog : public QDialog
{
public:
    explicit PaintBoxSettingsDialog(QWidget* parent = nullptr);

    int getFrameStep() const;
    int getOverlapFrames() const;

    QSpinBox* frameStepSpin() const { return mFrameStep; }
    QSpinBox* overlapSpin() const { return mOverlap; }
    QPushButton* okButton() const { return mOk; }
    QPushButton* cancelButton() const { return mCancel; }

private:
    // The dialog is the parent of these four widgets, so the pointers are borrowed and end with
    // it.
    QSpinBox* mFrameStep;
    QSpinBox* mOverlap;
    QPushButton* mOk;
    QPushButton* mCancel;
};

#endif // PAINTBOXSETTINGSDIALOG_H
