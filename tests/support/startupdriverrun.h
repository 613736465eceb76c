#ifndef STARTUPDRIVERRUN_H
#define STARTUPDRIVERRUN_H

#include <QProcessEnvironment>
#include <QStringList>

namespace kelotest {

// One run of kelo's start-up in a child kelo-startup-driver (beside the running program)
// with its own HOME, XDG folders and case, told the moment of its spawn.
struct DriverRun
{
    int exitCode = 0;
    bool crashed = false;
    // standard output, line by line
    QStringList lines;
    QString standardError;
    // the lines of kelo itself: neither the driver's nor the message boxes'
    QStringList keloLines() const;
    // the driver lines that start with the prefix, without "driver: " and the prefix
    QStringList driverLines(const QString& prefix) const;
    QStringList boxes() const;
    // the milliseconds from the spawn of the stamp "at <ms> ms <what>", -1 without one
    double stampMs(const QString& what) const;
};

DriverRun runStartupDriver(const QString& home, const QString& driverCase,
                           const QStringList& arguments = {},
                           const QProcessEnvironment& extra = {});

// The same for any program beside the running one that prints driver lines.
DriverRun runWatchedStart(const QString& program, const QString& home, const QStringList& arguments,
                          const QProcessEnvironment& extra);

} // namespace kelotest

#endif // STARTUPDRIVERRUN_H
