/*
 * Holds the widgets of a small frame rate dialog and hands them out through accessors, so the
 * opener reads the check box and the rate directly.
 */
#ifndef CUSTOMFPSDIALOG_H
#define CUSTOMFPSDIALOG_H

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;

// Asks for an optional frame rate.
class CustomFpsDialog : public QDialog
{
public:
    CustomFpsDialog();

    QCheckBox* enabledCheck() const { return mEnabled; }
    QDoubleSpinBox* fpsSpin() const { return mFps; }
    QPushButton* okButton() const { return mOk; }
    QPushButton* cancelButton() const { return mCancel; }

private:
    QCheckBox* mEnabled;
    QDoubleSpinBox* mFps;
    QPushButton* mOk;
    QPushButton* mCancel;
};

#endif // CUSTOMFPSDIALOG_H
