#ifndef DURATIONRECTSETTINGSDIALOG_H
#define DURATIONRECTSETTINGSDIALOG_H

#include "Timeline/durationrectangle.h"

#include <QDialog>
#include <QPointer>

class QSpinBox;

// The frame shift and first and last frame of a visibility range. Accepting changed
// values is one undoable step; the dialog rejects itself when its range goes.
class DurationRectSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    DurationRectSettingsDialog(DurationRectangle* target, QWidget* parent = nullptr);

    int getShift() const;
    int getMinFrame() const;
    int getMaxFrame() const;

    QSpinBox* shiftSpin() const { return mShift; }
    QSpinBox* minFrameSpin() const { return mMinFrame; }
    QSpinBox* maxFrameSpin() const { return mMaxFrame; }

    // applies the fields to the range, as Ok does
    void apply();

signals:
    // an applied change; the opener, which holds the document, ends the action
    void editFinished();

private:
    QPointer<DurationRectangle> mTarget;
    QSpinBox* mShift;
    QSpinBox* mMinFrame;
    QSpinBox* mMaxFrame;
};

#endif // DURATIONRECTSETTINGSDIALOG_H
