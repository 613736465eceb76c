/*
 * Gets the figures of one benchmark case from a new process, and lets parent and child processes
 * share a costly input. runFresh starts the running executable again with a filter for that single
 * case, then turns the JSON file it writes into times and counters. Failures come back as text in
 * the result's error field, not as exceptions. sharedInput publishes its path in the environment,
 * so it has to be called before the child that needs the input is started.
 */
#include "freshrun.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Brings a time to nanoseconds: 2.5 with "ms" gives 2500000. A unit other than the three tested is
// taken as nanoseconds already.
double toNs(double value, const QString& unit)
{
    if (unit == "us")
        return value * 1e3;
    if (unit == "ms")
        return value * 1e6;
    if (unit == "s")
        return value * 1e9;
    return value;
}

// The case name as a pattern of the benchmark's filter, which takes POSIX extended
// expressions: escaping more than their special characters ("\/", "\_") matches nothing.
QString exactPattern(const QString& name)
{
    static const QString special = ".[]{}()\\*+?^$|";
    QString pattern = "^";
    for (const QChar c : name) {
        // "BM_Icons/cold" becomes "^BM_Icons/cold$", while a dot in a name would become "\.".
        // Without the anchors, a name ending in /10 would also match one ending in /100.
        if (special.contains(c))
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

} // namespace

benchutil::FreshRun benchutil::runFresh(const QString& caseName)
{
    FreshRun run;
    // The results go to a file of their own: a case's console lines on standard output
    // (the GPU thread's start-up says what it does) would break them up.
    const QTemporaryDir folder;
    const QString resultPath = folder.path() + "/result.json";
    QProcess child;
    // Keeping the channels apart lets the error text below quote standard error alone.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // A minimum time of 0 ends the case after its first iteration.
    child.start(QCoreApplication::applicationFilePath(),
                {"--benchmark_filter=" + exactPattern(caseName), "--benchmark_out=" + resultPath,
                 "--benchmark_out_format=json", "--benchmark_min_time=0",
                 "--benchmark_repetitions=1"});
    // A child that could not start also ends up here, as does one still running after ten minutes,
    // which is killed when child is destroyed.
    if (!child.waitForFinished(10 * 60 * 1000) || child.exitCode() != 0) {
        run.error =
            "the child kelo-bench failed: " + QString::fromUtf8(child.readAllStandardError());
        return run;
    }
    QFile resultFile(resultPath);
    if (!resultFile.open(QIODevice::ReadOnly)) {
        run.error = "the child kelo-bench wrote no results";
        return run;
    }
    const QJsonDocument json = QJsonDocument::fromJson(resultFile.readAll());
    const QJsonArray cases = json.object().value("benchmarks").toArray();
    // Unreadable JSON takes this path too: it parses to a null document, whose array is empty.
    if (cases.isEmpty()) {
        run.error = "the child kelo-bench ran no case named " + caseName;
        return run;
    }
    const QJsonObject result = cases.first().toObject();
    if (result.contains("error_message")) {
        run.error = result.value("error_message").toString();
        return run;
    }
    const QString unit = result.value("time_unit").toString();
    run.realTimeNs = toNs(result.value("real_time").toDouble(), unit);
    run.cpuTimeNs = toNs(result.value("cpu_time").toDouble(), unit);
    static const QStringList notCounters = {"name",
                                            "family_index",
                                            "per_family_instance_index",
                                            "run_name",
                                            "run_type",
                                            "repetitions",
                                            "repetition_index",
                                            "threads",
                                            "iterations",
                                            "real_time",
                                            "cpu_time",
                                            "time_unit"};
    // The case's own counters sit beside the standard fields in the same object, so they are found
    // by exclusion: any number not listed above counts as one. That is how first_ms reaches the
    // caller.
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (!notCounters.contains(it.key()) && it.value().isDouble())
            run.counters[it.key().toStdString()] = it.value().toDouble();
    }
    return run;
}

QString benchutil::sharedInput(const char* const variable, const QString& name,
                               const std::function<void(const QString& path)>& make)
{
    // Static, so the folder lasts until this process exits and its children can still read from
    // it.
    static QTemporaryDir sFolder;
    const QString inherited = qEnvironmentVariable(variable);
    // The variable alone decides, not the name, so different inputs need different variables. A
    // path that no longer exists is ignored and the input is made again.
    if (!inherited.isEmpty() && QFileInfo::exists(inherited))
        return inherited;
    const QString path = sFolder.filePath(name);
    // The path is published only after make has returned, so a child does not find a half-made
    // input.
    make(path);
    qputenv(variable, path.toUtf8());
    return path;
}
