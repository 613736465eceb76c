#ifndef IMAGELOADER_H
#define IMAGELOADER_H

#include "Private/Tasks/khddtask.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>

#include <exception>

class ImageFileDataHandler;

// Reads one image file's bytes on the disk thread, then decodes them on a CPU thread into
// a premultiplied ARGB32 picture, so that several files decode at once. The size the
// header declares is checked before anything is decoded. Its handler takes the result on
// the GUI thread.
class ImageLoader : public kHddTask
{
public:
    ImageLoader(const QString& path, ImageFileDataHandler* handler);

    void process() override;
    bool nextStep() override;

    const QString& path() const { return mPath; }
    const QImage& image() const { return mImage; }

    // Any thread: the picture of encoded bytes, premultiplied; throws naming the path.
    static QImage sDecode(const QByteArray& bytes, const QString& path);

protected:
    void queTaskNow() override;
    void afterProcessing() override;
    void afterCanceled() override;
    bool handleException() override;

    // for loaders that decode on the disk thread: no CPU step follows
    void setImage(const QImage& image) { mImage = image; }

private:
    const QString mPath;
    const QPointer<ImageFileDataHandler> mHandler;
    QByteArray mBytes;
    bool mDecoding = false;
    QImage mImage;
    std::exception_ptr mError;
};

// the stored merged picture of an OpenRaster file
class OraLoader : public ImageLoader
{
public:
    using ImageLoader::ImageLoader;

    void process() override;
};

// the stored merged picture of a Krita file
class KraLoader : public ImageLoader
{
public:
    using ImageLoader::ImageLoader;

    void process() override;
};

#endif // IMAGELOADER_H
