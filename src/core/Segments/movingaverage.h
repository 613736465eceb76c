#ifndef MOVINGAVERAGE_H
#define MOVINGAVERAGE_H

#include <QPointF>
#include <QVector>

// Trailing average of the last `window` points entered.
class MovingAverage
{
public:
    // A window below 1 counts as 1.
    explicit MovingAverage(const int window);

    void add(const QPointF& p);
    const QPointF& average() const { return mCurrentAverage; }

private:
    int mWindow;
    bool mFull = false;
    QPointF mSum;
    QPointF mCurrentAverage;
    int mRingIndex = -1;
    QVector<QPointF> mSamples;
};

#endif // MOVINGAVERAGE_H
