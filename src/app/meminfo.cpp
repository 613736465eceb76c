/*
 * Reads the file at a replaceable path and passes its lines to a callback until that declines.
 */
#include "meminfo.h"

#include <cstdio>
#include <memory>

namespace {
QString gPath = "/proc/meminfo";
} // namespace

QString Meminfo::path()
{
    return gPath;
}

QString Meminfo::setPath(const QString& path)
{
    QString previous = gPath;
    gPath = path;
    return previous;
}

bool Meminfo::readLines(const std::function<bool(const char*)>& take)
{
    // The pointer closes the file on every way out, a throwing callback included, and skips fclose
    // when it is null.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(qPrintable(gPath), "r"),
                                                     &std::fclose);
    if (!file)
        return false;
    char line[256];
    while (std::fgets(line, sizeof(line), file.get())) {
        if (!take(line))
            break;
    }
    return true;
}
