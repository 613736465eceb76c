#ifndef SETTLEWATCH_H
#define SETTLEWATCH_H

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

// Holds back files that arrive until they stop changing, so that a file still being
// written is not read half-done. arrive() records the file's size and modification time;
// a timer looks at the arrivals every quarter of the settle time and hands each path over,
// once, when its size and time have held for the whole settle time. A file that is
// removed while arriving is dropped, or, when asked, handed over like any other once it
// has stayed away for the settle time (its owner reports the loss). GUI thread: arrive()
// and the hand-over both run there, and nothing is handed over after destruction.
class SettleWatch : public QObject
{
    Q_OBJECT
public:
    enum class Removed
    {
        dropped,
        handedOver
    };

    // what tells one state of a file from the next
    struct Version
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Version& o) const { return size == o.size && modified == o.modified; }
        bool absent() const { return size < 0; }
    };
    // of the file a link points to; absent when there is none
    static Version sVersionOf(const QString& path);

    // settleMs is asked each time, so the owner may change it while files arrive.
    SettleWatch(const std::function<int()>& settleMs,
                const std::function<void(const QString& path)>& settled,
                Removed removed = Removed::dropped, QObject* parent = nullptr);

    // Starts the wait for path again from its present state.
    void arrive(const QString& path);
    bool isArriving(const QString& path) const { return mArriving.contains(path); }

    struct Arrival
    {
        Version version;
        qint64 heldSince = 0; // ms on mClock
    };

private:
    void settle();

    const std::function<int()> mSettleMs;
    const std::function<void(const QString&)> mSettled;
    const Removed mRemoved;
    QHash<QString, Arrival> mArriving;
    QElapsedTimer mClock;
    QTimer mTimer;
};

#endif // SETTLEWATCH_H
