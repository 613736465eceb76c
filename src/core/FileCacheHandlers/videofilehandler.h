#ifndef VIDEOFILEHANDLER_H
#define VIDEOFILEHANDLER_H

#include "filecachehandler.h"

#include "loaderror.h"

class SoundDataHandler;
class VideoDataHandler;

// The handler of one video file. A file that is missing or cannot be read leaves it
// without data, keeping why; reloading once the file is back brings the data.
class VideoFileHandler : public FileCacheHandler
{
    Q_OBJECT
public:
    VideoFileHandler();
    ~VideoFileHandler() override;

    // takes the path's decoded data anew; never throws
    void reload() override;
    // an existing video file takes the place of this one; any other choice changes nothing
    void replace() override;

    VideoDataHandler* getDataHandler() const { return mDataHandler.get(); }
    const QSharedPointer<VideoDataHandler>& dataHandler() const { return mDataHandler; }
    // the decoded sound of the path; null when the file has no audio stream
    SoundDataHandler* getSoundDataHandler() const { return mSoundDataHandler.get(); }

    // why the last reload left no data; null while there is data
    const std::exception_ptr& loadError() const { return mLoadError.error(); }
    // reports that failure the first time only, so a file is reported once however many
    // boxes show it
    void reportLoadErrorOnce() { mLoadError.reportOnce(); }
    // throws that failure, which then counts as reported
    [[noreturn]] void throwLoadError();

private:
    QSharedPointer<VideoDataHandler> mDataHandler;
    QSharedPointer<SoundDataHandler> mSoundDataHandler;
    LoadError mLoadError;
};

// the getter the video box's reference uses
VideoFileHandler* videoFileHandlerGetter(const QString& path);

#endif // VIDEOFILEHANDLER_H
