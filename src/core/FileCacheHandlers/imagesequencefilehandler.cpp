/*
 * Turns a folder into a numbered list of per-file image data and answers frame requests from it.
 * reload() builds the list, and lookups and loads then pass through frame(), which checks the
 * index. The box-side cache handler holds no frames: it forwards each call to the folder's handler
 * and, once that is gone, answers null or zero.
 */
#include "imagesequencefilehandler.h"

#include "fileextensions.h"
#include "fileshandler.h"
#include "imagefilehandler.h"
#include "kdialogs.h"

#include <QDir>

ImageSequenceFileHandler::ImageSequenceFileHandler() = default;

ImageSequenceFileHandler::~ImageSequenceFileHandler() = default;

void ImageSequenceFileHandler::reload()
{
    mFrames.clear();
    const QDir dir(path());
    // The old frames are already dropped, so a folder that has gone yields null lookups, not stale
    // pictures.
    if (fileMissing() || !dir.exists())
        return setMissing(true);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // Skipped files take no index: a.png, notes.txt and b.png give frames 0 and 1.
        if (!isImageExt(file.suffix()))
            continue;
        const auto data = FileDataCacheHandler::sGetOrCreateDataHandler<ImageFileDataHandler>(
            file.absoluteFilePath());
        if (!data)
            continue;
        // The data may be shared with an image box that already loaded the file, so its old
        // picture has to go.
        data->clearCache();
        mFrames << data;
    }
    // A folder without images counts as missing too, so reportMissingOnce() covers both cases.
    if (mFrames.isEmpty())
        setMissing(true);
}

void ImageSequenceFileHandler::replace()
{
    const QString chosen = kDialogs::openDir("Import Image Sequence", path());
    if (chosen.isEmpty())
        return;
    try {
        setPath(chosen);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

ImageFileDataHandler* ImageSequenceFileHandler::frame(const int index) const
{
    if (index < 0 || index >= mFrames.count())
        return nullptr;
    return mFrames.at(index).get();
}

ImageCacheContainer* ImageSequenceFileHandler::getFrameAtFrame(const int index) const
{
    const auto data = frame(index);
    return data ? data->getImageContainer() : nullptr;
}

ImageCacheContainer* ImageSequenceFileHandler::getFrameAtOrBeforeFrame(const int index) const
{
    if (mFrames.isEmpty())
        return nullptr;
    // With 10 frames, index 12 gives frame 9 and index -3 gives frame 0. The empty check above
    // keeps the upper bound from becoming -1.
    return getFrameAtFrame(qBound(0, index, mFrames.count() - 1));
}

kTask* ImageSequenceFileHandler::scheduleFrameLoad(const int index) const
{
    const auto data = frame(index);
    // Null means there is nothing to wait for: no such frame, or its picture is already loaded.
    if (!data || data->hasImage())
        return nullptr;
    return data->scheduleLoad();
}

void ImageSequenceFileHandler::reportMissingOnce()
{
    if (fileMissing())
        reportOnce("The image sequence folder '" + path() + "' is missing or holds no image");
}

ImageSequenceCacheHandler::ImageSequenceCacheHandler(ImageSequenceFileHandler* const handler)
    : mFileHandler(handler)
{
}

ImageCacheContainer* ImageSequenceCacheHandler::getFrameAtFrame(const int frame)
{
    return mFileHandler ? mFileHandler->getFrameAtFrame(frame) : nullptr;
}

ImageCacheContainer* ImageSequenceCacheHandler::getFrameAtOrBeforeFrame(const int frame)
{
    return mFileHandler ? mFileHandler->getFrameAtOrBeforeFrame(frame) : nullptr;
}

kTask* ImageSequenceCacheHandler::scheduleFrameLoad(const int frame)
{
    return mFileHandler ? mFileHandler->scheduleFrameLoad(frame) : nullptr;
}

int ImageSequenceCacheHandler::getFrameCount() const
{
    return mFileHandler ? mFileHandler->getFrameCount() : 0;
}

void ImageSequenceCacheHandler::reload()
{
    if (mFileHandler)
        mFileHandler->reloadAction();
}

ImageSequenceFileHandler* imageSequenceFileHandlerGetter(const QString& path)
{
    if (!FilesHandler::sInstance)
        return nullptr;
    return FilesHandler::sInstance->getFileHandler<ImageSequenceFileHandler>(path);
}
