#ifndef MEMINFO_H
#define MEMINFO_H

#include <QString>

#include <functional>

// The kernel's memory figures, "/proc/meminfo", read line by line as the C library would.
namespace Meminfo {

// The file read; tests point it at a fixture.
QString path();
// Returns the previous path.
QString setPath(const QString& path);

// Hands each line (at most 255 characters; a longer one comes in pieces) to take until it
// returns false or the file ends. False when the file cannot be opened: the callers throw in
// their own name.
bool readLines(const std::function<bool(const char* line)>& take);

} // namespace Meminfo

#endif // MEMINFO_H
