// The C library's open functions are defined again below: fortified inline forms of them
// would stand in the way.
#undef _FORTIFY_SOURCE

#include "support/filereads.h"

#include <QFile>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// the watched file, by device and inode
std::atomic<bool> sWatching{false};
// Device and inode name the file itself, so openings through a link or another spelling of the
// path count too. The values are atomic because an open on any thread reads them.
std::atomic<dev_t> sDevice{0};
std::atomic<ino_t> sInode{0};
std::atomic<int> sOpens{0};

// what an open function returns, counted when it opened the watched file
int noted(const int fd)
{
    struct stat opened;
    if (fd >= 0 && sWatching && fstat(fd, &opened) == 0 && opened.st_dev == sDevice &&
        opened.st_ino == sInode)
        sOpens++;
    return fd;
}

FILE* noted(FILE* const file)
{
    if (file)
        noted(fileno(file));
    return file;
}

// RTLD_NEXT searches the libraries after the object that holds this code, so it skips the
// definitions below. Calling the functions by their plain names would lead back to those
// definitions and recurse without end.
template <typename F> F next(const char* const name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using Open = int (*)(const char*, int, ...);
using OpenAt = int (*)(int, const char*, int, ...);
using OpenChecked = int (*)(const char*, int);
using OpenFile = FILE* (*)(const char*, const char*);

// O_TMPFILE is made of several bits, O_DIRECTORY among them. Testing it for any bit would take a
// plain O_DIRECTORY open for one that creates a file, and a mode would be read that the caller
// never passed.
bool creates(const int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

// Each passes the call on to the next definition, the C library's (or a sanitizer's).
#define KELOTEST_MODE_AFTER(flags)                                                                 \
    int mode = 0;                                                                                  \
    if (creates(flags)) {                                                                          \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        mode = va_arg(args, int);                                                                  \
        va_end(args);                                                                              \
    }

extern "C" {

int open(const char* const path, const int flags, ...)
{
    // The mode is read only when the flags call for one, because fetching an argument that was not
    // passed is undefined; otherwise 0 goes on. The next definition is looked up at the first call
    // and kept.
    KELOTEST_MODE_AFTER(flags)
    static const auto passOn = next<Open>("open");
    return noted(passOn(path, flags, mode));
}

int open64(const char* const path, const int flags, ...)
{
    KELOTEST_MODE_AFTER(flags)
    static const auto passOn = next<Open>("open64");
    return noted(passOn(path, flags, mode));
}

int openat(const int dir, const char* const path, const int flags, ...)
{
    KELOTEST_MODE_AFTER(flags)
    static const auto passOn = next<OpenAt>("openat");
    return noted(passOn(dir, path, flags, mode));
}

int openat64(const int dir, const char* const path, const int flags, ...)
{
    KELOTEST_MODE_AFTER(flags)
    static const auto passOn = next<OpenAt>("openat64");
    return noted(passOn(dir, path, flags, mode));
}

// Fortified callers come here when they pass no mode and their flags are not known at compile
// time, so there is no further argument to fetch.
int __open_2(const char* const path, const int flags)
{
    static const auto passOn = next<OpenChecked>("__open_2");
    return noted(passOn(path, flags));
}

int __open64_2(const char* const path, const int flags)
{
    static const auto passOn = next<OpenChecked>("__open64_2");
    return noted(passOn(path, flags));
}

FILE* fopen(const char* const path, const char* const mode)
{
    static const auto passOn = next<OpenFile>("fopen");
    return noted(passOn(path, mode));
}

FILE* fopen64(const char* const path, const char* const mode)
{
    static const auto passOn = next<OpenFile>("fopen64");
    return noted(passOn(path, mode));
}

} // extern "C"

namespace {

// whether every library of the process reaches the definitions above
bool hooked()
{
    // RTLD_DEFAULT looks a name up in the process's search order, starting with the program. If
    // the program does not export its definitions, the C library's address is found instead and
    // differs from ours; one such name is enough to make the counts unreliable.
    const std::pair<const char*, void*> ours[] = {
        {"open", reinterpret_cast<void*>(&open)},
        {"open64", reinterpret_cast<void*>(&open64)},
        {"openat", reinterpret_cast<void*>(&openat)},
        {"openat64", reinterpret_cast<void*>(&openat64)},
        {"__open_2", reinterpret_cast<void*>(&__open_2)},
        {"__open64_2", reinterpret_cast<void*>(&__open64_2)},
        {"fopen", reinterpret_cast<void*>(&fopen)},
        {"fopen64", reinterpret_cast<void*>(&fopen64)},
    };
    for (const auto& [name, address] : ours) {
        if (dlsym(RTLD_DEFAULT, name) != address)
            return false;
    }
    return true;
}

bool watch(const QString& path)
{
    struct stat file;
    if (stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    // The switch is turned on last, so that no thread compares with half of a new device and inode
    // pair or loses a count to the reset.
    sDevice = file.st_dev;
    sInode = file.st_ino;
    sOpens = 0;
    sWatching = true;
    return true;
}

} // namespace

kelotest::FileReads::FileReads(const QString& path)
    : mWatching(watch(path)), mBytesBefore(threadBytesRead())
{
}

kelotest::FileReads::~FileReads()
{
    sWatching = false;
}

bool kelotest::FileReads::counting() const
{
    return mWatching && mBytesBefore >= 0 && hooked();
}

int kelotest::FileReads::opens()
{
    // Reading and clearing are one atomic step: an open on another thread falls into this call's
    // count or the next one's, and is not lost between them.
    return sOpens.exchange(0);
}

int64_t kelotest::FileReads::threadBytesRead()
{
    // thread-self stands for the thread that asks, so a difference of two readings means something
    // only when both come from the same thread.
    QFile io("/proc/thread-self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // rchar grows with the bytes that read calls return, whether they came from the disk or the
    // cache. "rchar: 4096" gives 4096 once the six characters of the label are cut off.
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
