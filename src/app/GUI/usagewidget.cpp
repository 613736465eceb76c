/*
 * Shows hardware load and running tasks in a status bar. The task scheduler's signals push samples
 * into the GPU, CPU and disk bars, while the RAM figures are handed in by a caller and also end
 * the sampling period of the other three. Task entries are kept for the widget's whole life and
 * used again once hidden.
 */
#include "usagewidget.h"

#include "GUI/complextaskwidget.h"
#include "GUI/hardwareusagewidget.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/allowedcpus.h"
#include "memoryhandler.h"
#include "sizesetter.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

UsageWidget::UsageWidget(QWidget* const parent)
    : QStatusBar(parent), mGpuBar(addBar("  gpu: ")), mCpuBar(addBar("  cpu: ")),
      mHddBar(addBar("  hdd: ")), mRamBar(addBar("  ram: ")),
      mClearMemory(new QPushButton("clear memory", this))
{
    setContentsMargins(0, 0, 0, 0);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setAlignment(Qt::AlignCenter);
    mGpuBar->setRange(0, 100);
    // Counts threads, unlike the GPU and disk bars, which run from 0 to 100.
    mCpuBar->setRange(0, AllowedCpus::sCount());
    mHddBar->setRange(0, 100);
    addPermanentWidget(new QLabel(this));
    addPermanentWidget(mClearMemory);
    // The handler is looked up at each click, so it may be created after this widget.
    connect(mClearMemory, &QPushButton::clicked, this, [] {
        if (MemoryHandler::sInstance)
            MemoryHandler::sInstance->clearMemory();
    });
    // Looked up once: the scheduler has to exist before this widget for its signals to arrive.
    if (const auto scheduler = TaskScheduler::sInstance) {
        connect(scheduler, &TaskScheduler::hddUsageChanged, this, &UsageWidget::setHddUsage);
        connect(scheduler, &TaskScheduler::gpuUsageChanged, this, &UsageWidget::setGpuUsage);
        connect(scheduler, &TaskScheduler::cpuUsageChanged, this, &UsageWidget::setCpuUsage);
        connect(scheduler, &TaskScheduler::complexTaskAdded, this, &UsageWidget::addComplexTask);
    }
}

HardwareUsageWidget* UsageWidget::addBar(const QString& label)
{
    const auto bar = new HardwareUsageWidget(this);
    bar->setObjectName("hardwareUsage");
    bar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    kSizesUI::widget.add(bar, [bar](const int size) { bar->setFixedHeight(size / 2); });
    addPermanentWidget(new QLabel(label, this));
    addPermanentWidget(bar);
    return bar;
}

void UsageWidget::setThreadsTotal(const int threads)
{
    mCpuBar->setRange(0, threads);
}

void UsageWidget::setTotalRam(const double mb)
{
    mRamBar->setRange(0, qRound(mb));
}

void UsageWidget::showRam(const double totalMb, const double usedMb)
{
    // The range goes first, so that the new value is set against the new total.
    setTotalRam(totalMb);
    setRamUsage(usedMb);
}

void UsageWidget::setRamUsage(const double mb)
{
    mRamBar->setValue(qRound(mb));
    for (const auto bar : {mGpuBar, mCpuBar, mHddBar})
        bar->popAllButLast();
}

void UsageWidget::setCpuUsage(const int busyThreads)
{
    mCpuBar->pushValue(busyThreads);
}

void UsageWidget::setGpuUsage(const bool busy)
{
    // Samples are all or nothing, so their average reads as a percentage: 100, 0, 0, 100 gives 50.
    mGpuBar->pushValue(busy ? 100 : 0);
}

void UsageWidget::setHddUsage(const bool busy)
{
    mHddBar->pushValue(busy ? 100 : 0);
}

void UsageWidget::addComplexTask(ComplexTask* const task)
{
    ComplexTaskWidget* entry = nullptr;
    for (const auto widget : mTaskWidgets) {
        // isHidden() tells an entry that was itself hidden from one merely unseen because the
        // status bar is, so a running task keeps its entry.
        if (widget->isHidden()) {
            entry = widget;
            break;
        }
    }
    if (!entry) {
        entry = new ComplexTaskWidget(this);
        // Index 0 puts a new entry left of the bars and of older entries.
        insertPermanentWidget(0, entry);
        mTaskWidgets.append(entry);
    }
    entry->setComplexTask(task);
    entry->setVisible(task != nullptr);
}
