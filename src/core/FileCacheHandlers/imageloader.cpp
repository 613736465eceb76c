#include "imageloader.h"

#include "Ora/oraimporter.h"
#include "Private/Tasks/cputaskexecutor.h"
#include "Private/Tasks/taskscheduler.h"
#include "imagefilehandler.h"
#include "imagelimits.h"
#include "importkra.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

ImageLoader::ImageLoader(const QString& path, ImageFileDataHandler* const handler)
    : mPath(path), mHandler(handler)
{
}

void ImageLoader::queTaskNow()
{
    if (!TaskScheduler::sInstance)
        return;
    if (mDecoding)
        TaskScheduler::sInstance->queCpuTask(ref<kTask>());
    else
        TaskScheduler::sInstance->queHddTask(ref<kTask>());
}

void ImageLoader::process()
{
    if (mDecoding) {
        mImage = sDecode(mBytes, mPath);
        mBytes.clear();
        return;
    }
    QFile file(mPath);
    if (!file.open(QIODevice::ReadOnly))
        RuntimeThrow("Could not read the image file '" + mPath + "': " + file.errorString());
    mBytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        RuntimeThrow("Could not read the image file '" + mPath + "': " + file.errorString());
}

bool ImageLoader::nextStep()
{
    // the bytes are read: the disk thread goes on with the next file while a CPU thread
    // decodes these
    if (mDecoding || mBytes.isNull() || unhandledException())
        return false;
    mDecoding = true;
    CpuTaskExecutor::sAddTask(ref<kTask>());
    return true;
}

QImage ImageLoader::sDecode(const QByteArray& bytes, const QString& path)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QString what = "The image file '" + path + "'";
    ImageLimits::checkHeader(reader, what);
    QImage image;
    if (!reader.read(&image))
        RuntimeThrow("Could not decode the image file '" + path + "': " + reader.errorString());
    // converted in its own buffer: a copy would take a second frame's worth of fresh
    // memory, whose pages cost more to come by than the decoding itself
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ImageLoader::afterProcessing()
{
    if (mImage.isNull() && !mError) {
        try {
            RuntimeThrow("Could not read a picture from '" + mPath + "'");
        } catch (...) {
            mError = std::current_exception();
        }
    }
    if (mHandler)
        mHandler->loaderDone(this, mImage, mError);
}

void ImageLoader::afterCanceled()
{
    // not a failure of the file: the next draw asks again
    if (mHandler)
        mHandler->loaderCanceled(this);
}

bool ImageLoader::handleException()
{
    mError = takeException();
    mImage = QImage();
    // the handler reports it; what waits on the picture renders without it
    finishedProcessing();
    return true;
}

void OraLoader::process()
{
    setImage(ImportORA::loadMergedORAFile(path(), true)
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void KraLoader::process()
{
    setImage(ImportKRA::loadMergedKRAFile(path(), true)
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
