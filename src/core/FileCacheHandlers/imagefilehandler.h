#ifndef IMAGEFILEHANDLER_H
#define IMAGEFILEHANDLER_H

#include "filecachehandler.h"
#include "filedatacachehandler.h"

#include <QImage>

#include <exception>
#include <memory>

class ImageCacheContainer;
class ImageLoader;
class kTask;

// The decoded picture of one image file (plain, OpenRaster or Krita), shared by every
// image box and image sequence that shows the path. The file is read on the disk thread
// and decoded on a CPU thread by a loader; the picture waits in a cache container that
// the memory handler may swap out or drop, and is read again on demand. GUI thread only.
class ImageFileDataHandler : public FileDataCacheHandler
{
    Q_OBJECT
    friend class ImageLoader;

public:
    enum class Source
    {
        unset,
        image,
        kra,
        ora
    };

    ImageFileDataHandler();
    ~ImageFileDataHandler() override;

    void afterSourceChanged() override;
    // Forgets the picture, the pending loader and a past failure; a loader still running
    // installs nothing afterwards.
    void clearCache() override;

    Source source() const { return mSource; }
    // the picture is in memory
    bool hasImage() const;
    // null while there is none or it is swapped out
    QImage getImage() const;
    ImageCacheContainer* getImageContainer() const;
    // The task that brings the picture into memory: the load back from the temporary
    // file, the pending loader, or a new one. Null while the source is unset, and after
    // a failure until the next clearCache.
    kTask* scheduleLoad();
    void replaceImage(const QImage& image);
    // the loader of the current path is pending
    kTask* pendingLoader() const;

private:
    class ImageCacheContainerX;

    // from the pending loader, on the GUI thread
    void loaderDone(const ImageLoader* loader, const QImage& image,
                    const std::exception_ptr& error);
    void loaderCanceled(const ImageLoader* loader);

    std::shared_ptr<ImageCacheContainerX> mImage;
    Source mSource = Source::unset;
    std::shared_ptr<ImageLoader> mLoader;
    // the last load failed; reported once, and not tried again until a reload
    bool mFailed = false;
};

// The handler of one image file. A missing file leaves it without data; a reload once the
// file is back reads it again.
class ImageFileHandler : public FileCacheHandler
{
    Q_OBJECT
public:
    ImageFileHandler();
    ~ImageFileHandler() override;

    void reload() override;
    // an existing image or layered file takes the place of this one
    void replace() override;

    ImageFileDataHandler* getDataHandler() const { return mDataHandler.get(); }
    const QSharedPointer<ImageFileDataHandler>& dataHandler() const { return mDataHandler; }

    // tells the user once that the file is missing; nothing while it is there
    void reportMissingOnce();

private:
    QSharedPointer<ImageFileDataHandler> mDataHandler;
};

// the getter image boxes' references use
ImageFileHandler* imageFileHandlerGetter(const QString& path);

#endif // IMAGEFILEHANDLER_H
