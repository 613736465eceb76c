#ifndef HARDWAREUSAGEWIDGET_H
#define HARDWAREUSAGEWIDGET_H

#include <QList>
#include <QProgressBar>

// A usage bar showing the truncated average of its last four samples, 0 without any.
class HardwareUsageWidget : public QProgressBar
{
public:
    explicit HardwareUsageWidget(QWidget* parent = nullptr);

    void pushValue(int value);
    void popValue();
    // Starts the average again from the newest sample.
    void popAllButLast();

    int sampleCount() const { return mSamples.count(); }

private:
    void showAverage();

    static constexpr int sMaxSamples = 4;
    QList<int> mSamples;
    int mSum = 0;
};

#endif // HARDWAREUSAGEWIDGET_H
