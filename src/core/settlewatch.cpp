/*
 * Keeps, per path, the last seen version and the time since which it has held. arrive() fills this
 * map and starts the timer; settle() renews or removes entries and stops the timer once none are
 * left.
 */
#include "settlewatch.h"

#include <QFileInfo>
#include <QStringList>

SettleWatch::SettleWatch(const std::function<int()>& settleMs,
                         const std::function<void(const QString&)>& settled, const Removed removed,
                         QObject* parent)
    : QObject(parent), mSettleMs(settleMs), mSettled(settled), mRemoved(removed)
{
    mClock.start();
    connect(&mTimer, &QTimer::timeout, this, &SettleWatch::settle);
}

SettleWatch::Version SettleWatch::sVersionOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Version();
    return Version{info.size(), info.lastModified()};
}

void SettleWatch::arrive(const QString& path)
{
    mArriving[path] = Arrival{sVersionOf(path), mClock.elapsed()};
    // A settle time of 1000 ms gives a look every 250 ms; qMax keeps the interval above zero for
    // settle times under 4 ms.
    if (!mTimer.isActive())
        mTimer.start(qMax(1, mSettleMs() / 4));
}

void SettleWatch::settle()
{
    const qint64 now = mClock.elapsed();
    const int settleMs = mSettleMs();
    QStringList ready;
    for (auto it = mArriving.begin(); it != mArriving.end();) {
        const Version version = sVersionOf(it.key());
        // With handedOver, a missing file goes on below: absent versions compare equal, so its
        // absence is timed like any other state.
        if (version.absent() && mRemoved == Removed::dropped) {
            it = mArriving.erase(it);
            continue;
        }
        if (!(version == it->version))
            *it = Arrival{version, now}; // still being written
        else if (now - it->heldSince >= settleMs)
            ready << it.key();
        ++it;
    }
    // Entries leave the map before the callbacks run, so a path that arrives again during one is
    // kept.
    for (const auto& path : ready)
        mArriving.remove(path);
    if (mArriving.isEmpty())
        mTimer.stop();
    // in a steady order; a hand-over may arrive() again
    ready.sort();
    for (const auto& path : ready)
        mSettled(path);
}
