#ifndef USAGEWIDGET_H
#define USAGEWIDGET_H

#include <QList>
#include <QStatusBar>

class ComplexTask;
class ComplexTaskWidget;
class HardwareUsageWidget;
class QPushButton;

// The status bar: GPU, CPU, disk and RAM bars with a "clear memory" button at its right
// end, and one entry per running complex task to their left.
class UsageWidget : public QStatusBar
{
public:
    explicit UsageWidget(QWidget* parent = nullptr);

    void setThreadsTotal(int threads);
    void setTotalRam(double mb);
    // Also restarts the GPU, CPU and disk averages from their newest samples.
    void setRamUsage(double mb);
    // one memory check's figures: the total, then what is used
    void showRam(double totalMb, double usedMb);

    void setCpuUsage(int busyThreads);
    void setGpuUsage(bool busy);
    void setHddUsage(bool busy);

    void addComplexTask(ComplexTask* task);

    HardwareUsageWidget* gpuBar() const { return mGpuBar; }
    HardwareUsageWidget* cpuBar() const { return mCpuBar; }
    HardwareUsageWidget* hddBar() const { return mHddBar; }
    HardwareUsageWidget* ramBar() const { return mRamBar; }
    QPushButton* clearMemoryButton() const { return mClearMemory; }
    const QList<ComplexTaskWidget*>& complexTaskWidgets() const { return mTaskWidgets; }

private:
    HardwareUsageWidget* addBar(const QString& label);

    HardwareUsageWidget* const mGpuBar;
    HardwareUsageWidget* const mCpuBar;
    HardwareUsageWidget* const mHddBar;
    HardwareUsageWidget* const mRamBar;
    QPushButton* const mClearMemory;
    QList<ComplexTaskWidget*> mTaskWidgets;
};

#endif // USAGEWIDGET_H
