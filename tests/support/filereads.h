#ifndef KELOTEST_FILEREADS_H
#define KELOTEST_FILEREADS_H

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>

namespace kelotest {

// What the calling thread reads, and how often one file is opened by anyone, from the watch's
// start: what the system counts, whatever the code does on the way.
class FileReads
{
public:
    explicit FileReads(const QString& path)
        : mInotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          mWatch(mInotify < 0 ? -1
                              : inotify_add_watch(mInotify, QFile::encodeName(path).constData(),
                                                  IN_OPEN | IN_CLOSE)),
          mBytesBefore(threadBytesRead())
    {
    }
    ~FileReads()
    {
        if (mInotify >= 0)
            close(mInotify);
    }
    FileReads(const FileReads&) = delete;
    FileReads& operator=(const FileReads&) = delete;

    // false where the system cannot count
    bool counting() const { return mWatch >= 0 && mBytesBefore >= 0; }
    // bytes the thread read from files and pipes since the start
    int64_t threadBytes() const { return threadBytesRead() - mBytesBefore; }
    // The file's openings since the start, or since the last call. Its closings are watched
    // too: the system merges an event with the one before it when they are alike.
    int opens()
    {
        alignas(inotify_event) char events[4096];
        ssize_t got = 0;
        while ((got = read(mInotify, events, sizeof(events))) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto event = reinterpret_cast<const inotify_event*>(events + at);
                mOpens += (event->mask & IN_OPEN) != 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        const int opens = mOpens;
        mOpens = 0;
        return opens;
    }

    // -1 where the system keeps no count per thread
    static int64_t threadBytesRead()
    {
        QFile io("/proc/thread-self/io");
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        }
        return -1;
    }

private:
    const int mInotify;
    const int mWatch;
    const int64_t mBytesBefore;
    int mOpens = 0;
};

} // namespace kelotest

#endif // KELOTEST_FILEREADS_H
