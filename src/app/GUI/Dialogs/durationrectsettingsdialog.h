#ifndef DURATIONRECTSETTINGSDIALOG_H
#define DURATIONRECTSETTINGSDIALOG_H

#include "Timeline/durationrectangle.h"

#include <QDialog>
#include <QPointer>

class QSpinBox;

// The frame shift and first and last frame of visibility ranges, as the first of them has
// them. Accepting sets the values on every range they change, as one undoable step; the
// dialog rejects itself when its first range goes.
class DurationRectSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    DurationRectSettingsDialog(const QList<DurationRectangle*>& targets, QWidget* parent = nullptr);
    DurationRectSettingsDialog(DurationRectangle* target, QWidget* parent = nullptr)
        : DurationRectSettingsDialog(QList<DurationRectangle*>{target}, parent)
    {
    }

    int getShift() const;
    int getMinFrame() const;
    int getMaxFrame() const;

    QSpinBox* shiftSpin() const { return mShift; }
    QSpinBox* minFrameSpin() const { return mMinFrame; }
    QSpinBox* maxFrameSpin() const { return mMaxFrame; }

    // applies the fields to the ranges, as Ok does
    void apply();

signals:
    // an applied change; the opener, which holds the document, ends the action
    void editFinished();

private:
    // sets the values on the range with its undo; false when it had them
    static bool setValues(DurationRectangle* target, const RangeRectValues& newValues);

    QList<QPointer<DurationRectangle>> mTargets;
    QSpinBox* mShift;
    QSpinBox* mMinFrame;
    QSpinBox* mMaxFrame;
};

#endif // DURATIONRECTSETTINGSDIALOG_H
