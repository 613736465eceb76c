#include "startupdriverrun.h"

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

kelotest::DriverRun kelotest::runStartupDriver(const QString& home, const QString& driverCase,
                                               const QStringList& arguments,
                                               const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_CACHE_HOME", home + "/.cache");
    environment.insert("KELO_DRIVER_CASE", driverCase);
    environment.insert(extra);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationDirPath() + "/kelo-startup-driver", arguments);
    DriverRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
    }
    run.crashed = run.crashed || process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    if (!run.lines.isEmpty() && run.lines.last().isEmpty())
        run.lines.removeLast();
    return run;
}
