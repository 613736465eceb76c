#ifndef IMAGESEQUENCEFILEHANDLER_H
#define IMAGESEQUENCEFILEHANDLER_H

#include "animationframehandler.h"
#include "filecachehandler.h"

#include <QList>
#include <QPointer>

class ImageFileDataHandler;

// The handler of a folder of images: frame n is the n-th image file in name order (plain
// character order, no hidden files, no sub-folders). Each frame is the shared data of its
// file, so an image box of the same file shares it.
class ImageSequenceFileHandler : public FileCacheHandler
{
    Q_OBJECT
public:
    ImageSequenceFileHandler();
    ~ImageSequenceFileHandler() override;

    // lists the folder anew; every frame is read again when next drawn
    void reload() override;
    void replace() override;

    ImageCacheContainer* getFrameAtFrame(int index) const;
    ImageCacheContainer* getFrameAtOrBeforeFrame(int index) const;
    kTask* scheduleFrameLoad(int index) const;
    int getFrameCount() const { return mFrames.count(); }
    const QList<QSharedPointer<ImageFileDataHandler>>& frames() const { return mFrames; }

    // tells the user once that the folder is missing or holds no image
    void reportMissingOnce();

private:
    ImageFileDataHandler* frame(int index) const;

    QList<QSharedPointer<ImageFileDataHandler>> mFrames;
};

// One image sequence box's view of its folder's frames.
class ImageSequenceCacheHandler : public AnimationFrameHandler
{
    Q_OBJECT
public:
    explicit ImageSequenceCacheHandler(ImageSequenceFileHandler* handler);

    ImageCacheContainer* getFrameAtFrame(int frame) override;
    ImageCacheContainer* getFrameAtOrBeforeFrame(int frame) override;
    kTask* scheduleFrameLoad(int frame) override;
    int getFrameCount() const override;
    void reload() override;

private:
    const QPointer<ImageSequenceFileHandler> mFileHandler;
};

ImageSequenceFileHandler* imageSequenceFileHandlerGetter(const QString& path);

#endif // IMAGESEQUENCEFILEHANDLER_H
