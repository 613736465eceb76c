#ifndef STARTSTAMPS_H
#define STARTSTAMPS_H

#include <QByteArray>
#include <QString>

#include <chrono>
#include <iostream>

// The milestones of a watched start, printed as "driver: at <ms> ms <what>". The times
// count from the parent's spawn when it passed that moment in kSpawnedVariable (so that
// loading the program and its libraries counts too), otherwise from the first stamp.
// Header-only: the bare-window baseline links Qt alone.
namespace kelotest {

// nanoseconds of the steady clock, which parent and child share
constexpr char kSpawnedVariable[] = "KELO_SPAWNED_NS";

inline qint64 steadyNs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

inline void sayDriver(const QString& line)
{
    std::cout << "driver: " << line.toStdString() << std::endl;
}

inline void stamp(const QString& what)
{
    static const qint64 origin = [] {
        bool ok = false;
        const qint64 spawned = qgetenv(kSpawnedVariable).toLongLong(&ok);
        return ok ? spawned : steadyNs();
    }();
    const double ms = (steadyNs() - origin) / 1e6;
    sayDriver(QString("at %1 ms %2").arg(ms, 0, 'f', 1).arg(what));
}

} // namespace kelotest

#endif // STARTSTAMPS_H
