#include "movingaverage.h"

#include <algorithm>

MovingAverage::MovingAverage(const int window)
    : mWindow(std::max(1, window)), mSum(0, 0), mCurrentAverage(0, 0),
      mSamples(mWindow, QPointF(0, 0))
{
}

void MovingAverage::add(const QPointF& p)
{
    mRingIndex = (mRingIndex + 1) % mWindow;
    // The sum follows the ring: the leaving point out, the entering one in.
    mSum -= mSamples[mRingIndex];
    mSamples[mRingIndex] = p;
    mSum += p;
    if (mFull) {
        mCurrentAverage = mSum / mWindow;
    } else if (mRingIndex + 1 == mWindow) {
        mFull = true;
        mCurrentAverage = mSum / mWindow;
    } else {
        mCurrentAverage = mSum / (mRingIndex + 1);
    }
}
