/*
 * Binds a label, a progress bar and a cancel button to one task at a time. setComplexTask fills
 * them and connects the task's signals; the signals for finishing and cancelling lead to reset,
 * which unbinds the task and hides the widget.
 */
#include "complextaskwidget.h"

#include "Private/Tasks/complextask.h"
#include "sizesetter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

ComplexTaskWidget::ComplexTaskWidget(QWidget* const parent)
    : QWidget(parent), mLabel(new QLabel(this)), mProgress(new QProgressBar(this)),
      mCancel(new QPushButton("x", this))
{
    mProgress->setObjectName("task");
    mCancel->setObjectName("complexTaskCancel");
    mProgress->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    const auto layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mLabel);
    layout->addWidget(mCancel);
    layout->addWidget(mProgress);
    kSizesUI::widget.add(this, [this](const int size) {
        const int half = size / 2;
        mLabel->setFixedHeight(half);
        mLabel->setContentsMargins(0, 0, half, 0);
        mCancel->setFixedHeight(half);
        mProgress->setFixedHeight(half);
        setContentsMargins(0, 0, half, 0);
    });
}

void ComplexTaskWidget::setComplexTask(ComplexTask* const task)
{
    mTask = task;
    // Emptied before the null check, so mTaskConn keeps nothing of the previous task even when the
    // new one is null.
    mTaskConn.clear();
    if (!task)
        return;
    mLabel->setText(task->name() + ":");
    // The maximum comes first: QProgressBar ignores a value outside its range, so 150 of 200 would
    // be refused under the default maximum of 100.
    mProgress->setMaximum(task->finishValue());
    mProgress->setValue(task->getValue());
    mTaskConn << connect(task, &ComplexTask::finished, mProgress, &QProgressBar::setValue);
    mTaskConn << connect(task, &ComplexTask::finishedAll, this, &ComplexTaskWidget::reset);
    mTaskConn << connect(task, &ComplexTask::canceled, this, &ComplexTaskWidget::reset);
    mTaskConn << connect(mCancel, &QPushButton::pressed, task, &ComplexTask::cancel);
}

void ComplexTaskWidget::reset()
{
    mTask.clear();
    mTaskConn.clear();
    hide();
}
