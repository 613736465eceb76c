#ifndef ANIMATIONTOPAINTDIALOG_H
#define ANIMATIONTOPAINTDIALOG_H

#include "framerange.h"

#include <QDialog>

class AnimationBox;
class QSpinBox;

// Which frames of a video or image sequence become the keys of a paint object.
class AnimationToPaintDialog : public QDialog
{
public:
    AnimationToPaintDialog(const QString& boxName, const iValueRange& range,
                           QWidget* parent = nullptr);

    int firstFrame() const;
    int lastFrame() const;
    int increment() const;

    QSpinBox* firstFrameSpin() const { return mFirstFrame; }
    QSpinBox* lastFrameSpin() const { return mLastFrame; }
    QSpinBox* incrementSpin() const { return mIncrement; }

    // the references take the dialog's values whatever the answer
    static bool sExec(const AnimationBox* src, int& firstAbsFrame, int& lastAbsFrame,
                      int& increment, QWidget* parent);

private:
    QSpinBox* mFirstFrame;
    QSpinBox* mLastFrame;
    QSpinBox* mIncrement;
};

#endif // ANIMATIONTOPAINTDIALOG_H
