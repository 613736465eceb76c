#ifndef BENCHSETTINGS_H
#define BENCHSETTINGS_H

#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace benchutil {

// A settings folder of the benchmark's own while it lives, so that icons, recent files
// and settings never touch the user's; the settings object is made once for the process.
class BenchSettings
{
public:
    BenchSettings();
    ~BenchSettings();
    BenchSettings(const BenchSettings&) = delete;
    BenchSettings& operator=(const BenchSettings&) = delete;
    QString path() const { return mDir.path(); }

private:
    QTemporaryDir mDir;
    QString mPrevious;
};

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace benchutil

#endif // BENCHSETTINGS_H
