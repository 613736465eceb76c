/*
 * Opens a container's temporary file, lets the subclass parse it through read, and closes it
 * again. The file is given at construction or fetched from the target just before processing. A
 * cancelled load is reported to the target, and targetWaits tells subclasses whether their result
 * is still wanted.
 */
#include "tmploader.h"

#include "ReadWrite/kreadstream.h"
#include "hddcachablecont.h"

TmpLoader::TmpLoader(const QSharedPointer<QTemporaryFile>& file, HddCachableCont* const target)
    : mFile(file), mTarget(target)
{
}

void TmpLoader::beforeProcessing(const Hardware hardware)
{
    Q_UNUSED(hardware)
    // The save we waited for has recorded its file by now.
    if (!mFile) {
        if (const auto target = mTarget.get())
            mFile = target->tmpFile();
    }
}

void TmpLoader::process()
{
    // Delivering nothing would leave the cache holding empty data.
    if (!mFile)
        RuntimeThrow("No temporary file to read.");
    if (!mFile->open())
        RuntimeThrow("Could not open temporary file for reading.");
    try {
        kReadStream src(mFile.get());
        read(src);
    } catch (...) {
        // The file object is shared, so it must not stay open for its other holders when a read
        // fails.
        mFile->close();
        RuntimeThrow("Could not read temporary file.");
    }
    mFile->close();
}

void TmpLoader::afterCanceled()
{
    if (const auto target = mTarget.get())
        target->tmpLoadFailed(this);
}

bool TmpLoader::targetWaits() const
{
    const auto target = mTarget.get();
    return target && target->isLoadingTask(this);
}
