#ifndef TMPDELETER_H
#define TMPDELETER_H

#include "Private/Tasks/khddtask.h"

#include <QSharedPointer>
#include <QTemporaryFile>

// Removes a temporary file on the disk thread by dropping the last reference to it;
// a loader still holding the file keeps it until the loader is freed.
class TmpDeleter : public kHddTask
{
public:
    explicit TmpDeleter(const QSharedPointer<QTemporaryFile>& file) : mFile(file) {}

protected:
    void process() override { mFile.reset(); }

private:
    QSharedPointer<QTemporaryFile> mFile;
};

#endif // TMPDELETER_H
