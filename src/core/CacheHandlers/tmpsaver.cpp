#include "tmpsaver.h"

#include "ReadWrite/kwritestream.h"
#include "hddcachablecont.h"

#include <QDir>
#include <QFileInfo>

TmpSaver::TmpSaver(HddCachableCont* const target)
    : mTarget(target), mDataVersion(target->dataVersion())
{
}

void TmpSaver::process()
{
    mSaved = false;
    // With a TMPDIR that does not exist Qt gives an empty path, and the file
    // would land in the working directory or the root.
    const QString dir = QDir::tempPath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        RuntimeThrow("Could not open temporary file for writing: the temporary directory \"" +
                     qEnvironmentVariable("TMPDIR") + "\" does not exist");
    }
    mFile = QSharedPointer<QTemporaryFile>::create(dir + "/kelo.XXXXXX");
    // A full or read-only temporary directory is reported; the data stays in memory.
    if (!mFile->open()) {
        RuntimeThrow("Could not open temporary file for writing: " + mFile->errorString());
    }
    {
        kWriteStream dst(mFile.get());
        write(dst);
        dst.flush();
    }
    if (!mFile->flush())
        RuntimeThrow("Could not write temporary file: " + mFile->errorString());
    mFile->close();
    mSaved = true;
}

void TmpSaver::afterProcessing()
{
    const auto target = mTarget.get();
    if (!target)
        return; // the file goes with the task
    if (mSaved)
        target->tmpSaveFinished(this, mDataVersion, mFile);
    else
        target->tmpSaveFailed(this);
}

void TmpSaver::afterCanceled()
{
    if (const auto target = mTarget.get())
        target->tmpSaveFailed(this);
}
