#ifndef SOUNDFILEHANDLER_H
#define SOUNDFILEHANDLER_H

#include "FileCacheHandlers/filecachehandler.h"

#include "FileCacheHandlers/loaderror.h"

class SoundDataHandler;

// The handler of one audio file. A file that is missing or cannot be opened as audio leaves
// it without data, keeping why; its sounds keep the path and are silent.
class SoundFileHandler : public FileCacheHandler
{
    Q_OBJECT
public:
    SoundFileHandler();
    ~SoundFileHandler() override;

    // takes the path's decoded data anew; never throws
    void reload() override;
    // an audio file of any suffix import takes replaces this one
    void replace() override;

    SoundDataHandler* getDataHandler() const { return mDataHandler.get(); }
    const QSharedPointer<SoundDataHandler>& dataHandler() const { return mDataHandler; }
    // why the last reload left no data; null while there is data
    const std::exception_ptr& loadError() const { return mLoadError.error(); }
    // reported the first time only, however many sounds play the file
    void reportLoadErrorOnce() { mLoadError.reportOnce(); }
    [[noreturn]] void throwLoadError();

private:
    QSharedPointer<SoundDataHandler> mDataHandler;
    LoadError mLoadError;
};

// the getter the sounds' references use
SoundFileHandler* soundFileHandlerGetter(const QString& path);

#endif // SOUNDFILEHANDLER_H
