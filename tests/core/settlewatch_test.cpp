/*
 * Runs a SettleWatch against a real file and a real clock and checks which paths it hands over,
 * and how long after the last change. Each case supplies an action that is repeated on the file
 * while the wait is on. The loop notes when that action last changed something, the callback notes
 * when the path came out, and the two times are compared at the end.
 */
#include "settlewatch.h"

#include "support/kelotest.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int kSettleMs = 100;

// Creates the file when it is missing, and closes it on return so that the bytes are on disk
// before the next step. A failed open returns from this helper only, not from the calling test.
void append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

} // namespace

TEST(SettleWatch, HandsOverOnlyWhatHeldStill)
{
    struct Case
    {
        const char* what;
        SettleWatch::Removed removed;
        // done every 60 ms, less than the settle time, for the first 3 settle times after
        // the arrival; true when it changed the file
        std::function<bool(const QString& path)> meanwhile;
        // Doubles as a bound on repeats: arriving twice must still give 1, not 2.
        int handedOver;
    };
    const Case cases[] = {
        {"held", SettleWatch::Removed::dropped, [](const QString&) { return false; }, 1},
        {"still being written", SettleWatch::Removed::dropped,
         [](const QString& path) {
             append(path, "more");
             return true;
         },
         1},
        {"removed, dropped", SettleWatch::Removed::dropped,
         [](const QString& path) { return QFile::remove(path); }, 0},
        {"removed, handed over", SettleWatch::Removed::handedOver,
         [](const QString& path) { return QFile::remove(path); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/arriving";
        append(path, "start");
        QElapsedTimer clock;
        clock.start();
        QList<qint64> handedAt;
        // The callback writes to the clock and the list, so both are declared before the watch and
        // outlive it.
        SettleWatch watch([] { return kSettleMs; },
                          [&](const QString& settled) {
                              EXPECT_EQ(settled, path);
                              handedAt << clock.elapsed();
                          },
                          c.removed);
        watch.arrive(path);
        // Arriving again keeps one wait: the path is handed over once at most.
        watch.arrive(path);
        qint64 lastChange = 0;
        while (clock.elapsed() < 3 * kSettleMs) {
            // Read before the change, so the gap measured from it is never shorter than the real
            // one. A removal succeeds once only; later rounds return false and leave the time at
            // the first.
            const qint64 before = clock.elapsed();
            if (c.meanwhile(path))
                lastChange = before;
            kelotest::waitUntil([] { return false; }, 60);
        }
        // Changes stop at about 300 ms; another 400 ms lets a wait restarted by the last of them
        // run out.
        kelotest::waitUntil([] { return false; }, 4 * kSettleMs);
        ASSERT_EQ(handedAt.count(), c.handedOver);
        for (const qint64 at : handedAt)
            EXPECT_GE(at - lastChange, kSettleMs);
        EXPECT_FALSE(watch.isArriving(path));
    }
}
