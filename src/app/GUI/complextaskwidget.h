#ifndef COMPLEXTASKWIDGET_H
#define COMPLEXTASKWIDGET_H

#include "Private/Tasks/complextask.h"
#include "conncontext.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// One running complex task in the status bar: its name, its progress and a cancel button.
// Hidden while free; the status bar reuses free entries.
class ComplexTaskWidget : public QWidget
{
public:
    explicit ComplexTaskWidget(QWidget* parent = nullptr);

    void setComplexTask(ComplexTask* task);
    // Forgets the task and hides the entry.
    void reset();

    ComplexTask* complexTask() const { return mTask; }
    QLabel* label() const { return mLabel; }
    QProgressBar* progress() const { return mProgress; }
    QPushButton* cancelButton() const { return mCancel; }

private:
    ConnContext mTaskConn;
    QPointer<ComplexTask> mTask;
    QLabel* const mLabel;
    QProgressBar* const mProgress;
    QPushButton* const mCancel;
};

#endif // COMPLEXTASKWIDGET_H
