/*
 * Loads one image file on demand and shares the decoded picture among the file handlers of its
 * path. scheduleLoad picks a loader by the file's suffix and keeps it in mLoader; the loader comes
 * back through loaderDone or loaderCanceled, which act only if it is still the one kept. mImage,
 * mLoader and mFailed thus decide whether a request goes to the existing container, joins a
 * running load, gives up or starts afresh.
 */
#include "imagefilehandler.h"

#include "CacheHandlers/imagecachecontainer.h"
#include "fileextensions.h"
#include "fileshandler.h"
#include "imageloader.h"
#include "kdialogs.h"

#include <QFileInfo>

// The picture for every frame; when the memory handler drops it for good, the handler
// forgets it, so that the next load reads the file again.
class ImageFileDataHandler::ImageCacheContainerX : public ImageCacheContainer
{
    friend class StdSelfRef;

protected:
    ImageCacheContainerX(const QImage& image, ImageFileDataHandler* const handler)
        : ImageCacheContainer(image, iValueRange::EMINMAX, nullptr), mHandler(handler)
    {
    }

public:
    void noDataLeft_k() override
    {
        ImageCacheContainer::noDataLeft_k();
        // A replaced container may still be held elsewhere, and its end must not clear the newer
        // picture.
        if (mHandler && mHandler->mImage.get() == this)
            mHandler->mImage.reset(); // may end our life
    }

private:
    // Guarded, since a container held elsewhere can outlive the handler.
    const QPointer<ImageFileDataHandler> mHandler;
};

ImageFileDataHandler::ImageFileDataHandler() = default;

ImageFileDataHandler::~ImageFileDataHandler() = default;

void ImageFileDataHandler::afterSourceChanged()
{
    const QString suffix = QFileInfo(getFilePath()).suffix();
    if (suffix == "ora")
        mSource = Source::ora;
    else if (suffix == "kra")
        mSource = Source::kra;
    else
        mSource = Source::image;
}

void ImageFileDataHandler::clearCache()
{
    mImage.reset();
    mLoader.reset();
    mFailed = false;
}

bool ImageFileDataHandler::hasImage() const
{
    return mImage && mImage->storesDataInMemory();
}

QImage ImageFileDataHandler::getImage() const
{
    return hasImage() ? mImage->getImage() : QImage();
}

ImageCacheContainer* ImageFileDataHandler::getImageContainer() const
{
    return mImage.get();
}

kTask* ImageFileDataHandler::pendingLoader() const
{
    return mLoader.get();
}

kTask* ImageFileDataHandler::scheduleLoad()
{
    // An existing container goes first, so a swapped-out picture comes back from its temporary
    // file without decoding the source again.
    if (mImage)
        return mImage->scheduleLoadFromTmpFile();
    // Requests made during a load share its one task.
    if (mLoader)
        return mLoader.get();
    if (mFailed)
        return nullptr;
    std::shared_ptr<ImageLoader> loader;
    switch (mSource) {
    case Source::unset:
        return nullptr;
    case Source::image:
        loader = StdSelfRef::sCreate<ImageLoader>(getFilePath(), this);
        break;
    case Source::ora:
        loader = StdSelfRef::sCreate<OraLoader>(getFilePath(), this);
        break;
    case Source::kra:
        loader = StdSelfRef::sCreate<KraLoader>(getFilePath(), this);
        break;
    }
    // Stored before queueing, because loaderDone and loaderCanceled compare their loader with
    // mLoader.
    mLoader = loader;
    loader->queTask();
    return loader.get();
}

void ImageFileDataHandler::replaceImage(const QImage& image)
{
    // An image set from outside wins over a load in progress, whose loader no longer matches in
    // loaderDone.
    mLoader.reset();
    if (image.isNull())
        mImage.reset();
    else
        mImage = StdSelfRef::sCreate<ImageCacheContainerX>(image, this);
}

void ImageFileDataHandler::loaderDone(const ImageLoader* const loader, const QImage& image,
                                      const std::exception_ptr& error)
{
    // a loader started before a reload or a new path reads what is no longer shown
    if (loader != mLoader.get())
        return;
    // A null image clears the old picture too; mFailed then stops scheduleLoad from trying again
    // until clearCache.
    replaceImage(image);
    if (!image.isNull())
        return;
    mFailed = true;
    gPrintExceptionCritical(error);
}

void ImageFileDataHandler::loaderCanceled(const ImageLoader* const loader)
{
    // a picture the handler got since stays
    if (loader == mLoader.get())
        mLoader.reset();
}

ImageFileHandler::ImageFileHandler() = default;

ImageFileHandler::~ImageFileHandler() = default;

void ImageFileHandler::reload()
{
    if (fileMissing()) {
        mDataHandler.reset();
        return;
    }
    // The data may be shared with other users of the path, so clearing it makes them load the
    // picture again as well.
    auto data = FileDataCacheHandler::sGetOrCreateDataHandler<ImageFileDataHandler>(path());
    if (data)
        data->clearCache();
    mDataHandler = data;
}

void ImageFileHandler::replace()
{
    const QString filter =
        "Image Files (" + FileExtensions::imageFilters() + FileExtensions::layersFilters() + ")";
    // replaceWith applies this suffix check to the chosen path itself, whatever the dialog's
    // filter let through.
    replaceWith(kDialogs::openFile("Change Source", path(), filter), [](const QString& path) {
        const QString suffix = QFileInfo(path).suffix();
        return isImageExt(suffix) || isLayersExt(suffix);
    });
}

void ImageFileHandler::reportMissingOnce()
{
    if (fileMissing())
        reportOnce("The image file '" + path() + "' is missing");
}

ImageFileHandler* imageFileHandlerGetter(const QString& path)
{
    // Without a registry the result is null, and a FileHandlerObjRef using this getter then keeps
    // just the path.
    if (!FilesHandler::sInstance)
        return nullptr;
    return FilesHandler::sInstance->getFileHandler<ImageFileHandler>(path);
}
