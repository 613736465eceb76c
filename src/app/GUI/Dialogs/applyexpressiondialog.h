#ifndef APPLYEXPRESSIONDIALOG_H
#define APPLYEXPRESSIONDIALOG_H

#include <QDialog>
#include <QPointer>

class QDoubleSpinBox;
class QSpinBox;
class QrealAnimator;

// Bakes a number's expression into keys over a frame range, as one undoable step.
// Rejects itself when the number goes.
class ApplyExpressionDialog : public QDialog
{
public:
    ApplyExpressionDialog(QrealAnimator* target, QWidget* parent = nullptr);

    QSpinBox* firstFrameSpin() const { return mFirstFrame; }
    QSpinBox* lastFrameSpin() const { return mLastFrame; }
    QDoubleSpinBox* accuracySpin() const { return mAccuracy; }

    // bakes the expression, as Ok does
    void apply();

private:
    QPointer<QrealAnimator> mTarget;
    QSpinBox* mFirstFrame;
    QSpinBox* mLastFrame;
    QDoubleSpinBox* mAccuracy;
};

#endif // APPLYEXPRESSIONDIALOG_H
