#ifndef TMPSAVER_H
#define TMPSAVER_H

#include "Private/Tasks/khddtask.h"
#include "smartPointers/stdpointer.h"

#include <QSharedPointer>
#include <QTemporaryFile>

class HddCachableCont;
class kWriteStream;

// Writes a container's data to a new temporary file on the disk thread.
class TmpSaver : public kHddTask
{
public:
    explicit TmpSaver(HddCachableCont* const target);

    bool saved() const { return mSaved; }

protected:
    virtual void write(kWriteStream& dst) = 0;

    void process() override;
    void afterProcessing() override;
    void afterCanceled() override;

private:
    const StdPointer<HddCachableCont> mTarget;
    // The data version the saver writes; a newer one makes the file stale.
    const quint64 mDataVersion;
    bool mSaved = false;
    QSharedPointer<QTemporaryFile> mFile;
};

#endif // TMPSAVER_H
