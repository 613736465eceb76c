/*
 * Shows a moving average computed from mSum, which has to equal the total of mSamples after each
 * change to the list.
 */
#include "hardwareusagewidget.h"

HardwareUsageWidget::HardwareUsageWidget(QWidget* const parent) : QProgressBar(parent) {}

void HardwareUsageWidget::pushValue(const int value)
{
    if (mSamples.count() >= sMaxSamples)
        popValue();
    mSamples.append(value);
    mSum += value;
    showAverage();
}

void HardwareUsageWidget::popValue()
{
    if (mSamples.isEmpty())
        return;
    mSum -= mSamples.takeFirst();
    showAverage();
}

void HardwareUsageWidget::popAllButLast()
{
    if (mSamples.isEmpty())
        return;
    // Saved before the clear; pushing it again rebuilds the sum and the display from one sample.
    const int newest = mSamples.last();
    mSamples.clear();
    mSum = 0;
    pushValue(newest);
}

void HardwareUsageWidget::showAverage()
{
    setValue(mSamples.isEmpty() ? 0 : mSum / mSamples.count());
}
