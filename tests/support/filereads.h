#ifndef KELOTEST_FILEREADS_H
#define KELOTEST_FILEREADS_H

#include <QString>

#include <cstdint>

namespace kelotest {

// What the calling thread reads, and how often one file is opened by anyone in this process,
// from the watch's start: what the system counts, whatever the code does on the way. Every
// open is seen where it is made: the test program's own definitions of the C library's open
// functions stand before the library's for every caller, count the file's openings and pass
// each call on. One watch at a time.
class FileReads
{
public:
    explicit FileReads(const QString& path);
    ~FileReads();
    FileReads(const FileReads&) = delete;
    FileReads& operator=(const FileReads&) = delete;

    // false where the system cannot count, or the program's open functions are not the ones
    // its libraries call
    bool counting() const;
    // bytes the thread read from files and pipes since the start
    int64_t threadBytes() const { return threadBytesRead() - mBytesBefore; }
    // the file's openings since the start, or since the last call
    int opens();

    // -1 where the system keeps no count per thread
    static int64_t threadBytesRead();

private:
    const bool mWatching;
    const int64_t mBytesBefore;
};

} // namespace kelotest

#endif // KELOTEST_FILEREADS_H
