/*
 * Loads a video path in two stages. The pictures come first: a failure there leaves no data and is
 * kept for later reporting. The sound follows, and its failure is reported at once and costs only
 * the sound.
 */
#include "videofilehandler.h"

#include "Sound/sounddatahandler.h"
#include "fileextensions.h"
#include "fileshandler.h"
#include "kdialogs.h"
#include "videodatahandler.h"
#include "videostreamsdata.h"

VideoFileHandler::VideoFileHandler() = default;

VideoFileHandler::~VideoFileHandler() = default;

void VideoFileHandler::reload()
{
    // Dropped before anything can fail, so a failed reload leaves null instead of the earlier
    // data.
    mDataHandler.reset();
    mSoundDataHandler.reset();
    mLoadError.clear();
    try {
        if (fileMissing())
            RuntimeThrow("The video file '" + path() + "' is missing");
        // opened here so that a file that cannot be read leaves no data; the first box
        // to show it takes this input
        const auto streams = VideoStreamsData::sOpen(path());
        auto data = FileDataCacheHandler::sGetOrCreateDataHandler<VideoDataHandler>(path());
        if (!data)
            RuntimeThrow("Could not keep the frames of '" + path() + "'");
        data->setFilePath(path());
        data->setFrameCount(streams->frameCount);
        data->setSpareStreams(streams);
        // Assigned last, so a throw in any step above leaves the handler without data.
        mDataHandler = data;
    } catch (...) {
        mLoadError.set(std::current_exception());
        // Without pictures the sound is not looked for either.
        return;
    }
    try {
        // The pointer was reset above, so leaving here means no sound.
        if (!hasSound(path().toUtf8().constData()))
            return;
        auto sound = FileDataCacheHandler::sGetOrCreateDataHandler<SoundDataHandler>(path());
        if (sound)
            sound->setFilePath(path());
        mSoundDataHandler = sound;
    } catch (const std::exception& e) {
        // the pictures stay; the box is silent
        gPrintExceptionCritical(e);
    }
}

void VideoFileHandler::replace()
{
    const QString filter = "Video Files (" + FileExtensions::videoFilters() + ")";
    replaceWith(kDialogs::openFile("Replace Video Source " + path(), path(), filter), &hasVideoExt);
}

void VideoFileHandler::throwLoadError()
{
    // The text is used only when no failure is stored.
    mLoadError.rethrow("The video file '" + path() + "' has no frames to show");
}

VideoFileHandler* videoFileHandlerGetter(const QString& path)
{
    if (!FilesHandler::sInstance)
        return nullptr;
    return FilesHandler::sInstance->getFileHandler<VideoFileHandler>(path);
}
