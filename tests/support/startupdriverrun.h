#ifndef STARTUPDRIVERRUN_H
#define STARTUPDRIVERRUN_H

#include <QProcessEnvironment>
#include <QStringList>

namespace kelotest {

// One run of kelo's start-up in a child kelo-startup-driver (beside the running program)
// with its own HOME, XDG folders and case.
struct DriverRun
{
    int exitCode = 0;
    bool crashed = false;
    // standard output, line by line
    QStringList lines;
    // the lines of kelo itself: neither the driver's nor the message boxes'
    QStringList keloLines() const;
    // the driver lines that start with the prefix, without "driver: " and the prefix
    QStringList driverLines(const QString& prefix) const;
    QStringList boxes() const;
};

DriverRun runStartupDriver(const QString& home, const QString& driverCase,
                           const QStringList& arguments = {},
                           const QProcessEnvironment& extra = {});

} // namespace kelotest

#endif // STARTUPDRIVERRUN_H
