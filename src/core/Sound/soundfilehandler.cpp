/*
 * Opens an audio file and ties its path to the shared decoded data, or keeps the reason why that
 * failed. reload turns an exception from any step into the stored error, which can be reported or
 * thrown later.
 */
#include "soundfilehandler.h"

#include "FileCacheHandlers/fileshandler.h"
#include "audiostreamsdata.h"
#include "fileextensions.h"
#include "kdialogs.h"
#include "sounddatahandler.h"

SoundFileHandler::SoundFileHandler() = default;

SoundFileHandler::~SoundFileHandler() = default;

void SoundFileHandler::reload()
{
    // Cleared first, so that a failed reload does not leave the earlier data or error in place.
    mDataHandler.reset();
    mLoadError.clear();
    try {
        if (fileMissing())
            RuntimeThrow("The sound file '" + path() + "' is missing");
        // opened here so that a file that is no audio leaves no data behind; the first sound
        // to play it takes this stream
        const auto stream = AudioStreamsData::sOpen(path());
        auto data = FileDataCacheHandler::sGetOrCreateDataHandler<SoundDataHandler>(path());
        if (!data)
            RuntimeThrow("Could not keep the sound of '" + path() + "'");
        data->setFilePath(path());
        data->setSpareStream(stream);
        // Set last, so that there is data only when every step before has succeeded.
        mDataHandler = data;
    } catch (...) {
        mLoadError.set(std::current_exception());
    }
}

void SoundFileHandler::replace()
{
    const QString filter = "Audio Files (" + FileExtensions::soundFilters() + ")";
    replaceWith(kDialogs::openFile("Change Source", path(), filter), &hasSoundExt);
}

void SoundFileHandler::throwLoadError()
{
    mLoadError.rethrow("The sound file '" + path() + "' has no sound to play");
}

SoundFileHandler* soundFileHandlerGetter(const QString& path)
{
    // Without a FilesHandler there is nowhere to look up handlers, so the caller gets null.
    if (!FilesHandler::sInstance)
        return nullptr;
    return FilesHandler::sInstance->getFileHandler<SoundFileHandler>(path);
}
