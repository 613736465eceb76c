/*
 * Launches a program from the running one's own folder with a prepared environment, waits for it
 * to end and sorts what it printed. The start-up driver's run adds its case variable and hands
 * over to the general run, which gathers exit state and output into a DriverRun. The queries then
 * filter the stored lines by prefix on each call.
 */
#include "startupdriverrun.h"

#include "startstamps.h"

#include <QCoreApplication>
#include <QProcess>

QStringList kelotest::DriverRun::keloLines() const
{
    QStringList result;
    for (const QString& line : lines) {
        if (!line.startsWith("driver: ") && !line.startsWith("box: "))
            result << line;
    }
    return result;
}

QStringList kelotest::DriverRun::driverLines(const QString& prefix) const
{
    QStringList result;
    const QString start = "driver: " + prefix;
    for (const QString& line : lines) {
        if (line.startsWith(start))
            result << line.mid(start.size());
    }
    return result;
}

QStringList kelotest::DriverRun::boxes() const
{
    QStringList result;
    for (const QString& line : lines) {
        if (line.startsWith("box: "))
            result << line.mid(5);
    }
    return result;
}

double kelotest::DriverRun::stampMs(const QString& what) const
{
    // The leading " ms " makes the whole name match: "frame" does not find "812.4 ms first frame".
    // For "first frame" the last 15 characters are cut and 812.4 is left; the first matching line
    // wins.
    const QString end = " ms " + what;
    for (const QString& line : driverLines("at ")) {
        if (line.endsWith(end))
            return line.chopped(end.size()).toDouble();
    }
    return -1;
}

kelotest::DriverRun kelotest::runStartupDriver(const QString& home, const QString& driverCase,
                                               const QStringList& arguments,
                                               const QProcessEnvironment& extra)
{
    QProcessEnvironment environment;
    environment.insert("KELO_DRIVER_CASE", driverCase);
    // Inserted after the case, so extra wins where both set the same variable.
    environment.insert(extra);
    return runWatchedStart("kelo-startup-driver", home, arguments, environment);
}

kelotest::DriverRun kelotest::runWatchedStart(const QString& program, const QString& home,
                                              const QStringList& arguments,
                                              const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    // extra can replace HOME and the XDG folders set above, but not the spawn time, which goes in
    // after it.
    environment.insert(extra);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // the last thing before the spawn, so that the child's stamps count from it
    environment.insert(kSpawnedVariable, QString::number(steadyNs()));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + "/" + program, arguments);
    DriverRun run;
    // False after 60 seconds, and also when the program could not be started; both end up as
    // crashed. The wait after the kill lets the child end before its status and output are read.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
    }
    run.crashed = run.crashed || process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    // A final newline leaves an empty last piece: "a\nb\n" splits into three. Removing it also
    // makes a silent run give no lines instead of one empty one.
    if (!run.lines.isEmpty() && run.lines.last().isEmpty())
        run.lines.removeLast();
    return run;
}
