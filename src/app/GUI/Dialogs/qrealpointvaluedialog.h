#ifndef QREALPOINTVALUEDIALOG_H
#define QREALPOINTVALUEDIALOG_H

#include <QDialog>
#include <QPointer>

#include <memory>

class Animator;
class QDoubleSpinBox;
class QPushButton;
class QrealPoint;
class StdSelfRef;

// Edits the frame and value of one graph point live; "Cancel" puts the point back.
// Closes when the point or its key goes, and changes nothing after that.
class QrealPointValueDialog : public QDialog
{
    Q_OBJECT
public:
    QrealPointValueDialog(QrealPoint* point, QWidget* parent = nullptr);

    void setPointValue(double value);
    void setPointFrame(double frame);
    void resetValues();
    void ok();
    void cancel();

    QDoubleSpinBox* frameSpin() const { return mFrame; }
    QDoubleSpinBox* valueSpin() const { return mValue; }
    QPushButton* okButton() const { return mOk; }
    QPushButton* cancelButton() const { return mCancel; }

signals:
    void repaintSignal();

private:
    // null once the point or its key is gone
    QrealPoint* point() const;

    // the point is reached through its key, which owns it
    std::weak_ptr<StdSelfRef> mKey;
    const int mPointType;
    QPointer<Animator> mAnimator;
    // the key left its animator: an undo may bring it back, but not to this dialog
    bool mGone = false;
    double mInitialFrame = 0;
    double mInitialValue = 0;
    QDoubleSpinBox* mFrame;
    QDoubleSpinBox* mValue;
    QPushButton* mOk;
    QPushButton* mCancel;
};

#endif // QREALPOINTVALUEDIALOG_H
