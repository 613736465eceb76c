#ifndef TMPLOADER_H
#define TMPLOADER_H

#include "Private/Tasks/khddtask.h"
#include "smartPointers/stdpointer.h"

#include <QSharedPointer>
#include <QTemporaryFile>

class HddCachableCont;
class kReadStream;

// Reads a container's data back from its temporary file on the disk thread.
// Concrete loaders hand the data over in afterProcessing when targetWaits().
class TmpLoader : public kHddTask
{
public:
    TmpLoader(const QSharedPointer<QTemporaryFile>& file, HddCachableCont* const target);

protected:
    virtual void read(kReadStream& src) = 0;

    void beforeProcessing(const Hardware hardware) override;
    void process() override;
    void afterCanceled() override;

    // The target still exists and still waits for this load: data read by an
    // older load must not replace data put in since.
    bool targetWaits() const;
    HddCachableCont* target() const { return mTarget.get(); }

private:
    QSharedPointer<QTemporaryFile> mFile;
    const StdPointer<HddCachableCont> mTarget;
};

#endif // TMPLOADER_H
