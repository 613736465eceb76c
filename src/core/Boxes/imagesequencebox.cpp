/*
 * Plays a folder's images as an animation. A path goes through setFolderPath to mFileHandler,
 * whose callbacks connect the box to the folder's handler and wrap that handler in a frame cache
 * for the animation. Later changes of the folder reach the box through those connections as
 * animationDataChanged.
 */
#include "imagesequencebox.h"

#include "kdialogs.h"
#include "mediafactories.h"

namespace {
qsptr<kBoxOrSound> createImageSequenceBoxForPath(const QString& path)
{
    const auto box = SelfRef::sCreate<ImageSequenceBox>();
    box->setFolderPath(path);
    return box;
}

// The comma expression runs the install during static initialization; the true after it only gives
// the constant a value.
const bool gImageSequenceMakerInstalled =
    (MediaFactories::install(MediaFactories::Kind::imageSequence, &createImageSequenceBoxForPath),
     true);
} // namespace

ImageSequenceBox::ImageSequenceBox()
    : FileSourceBox<AnimationBox>("Image Sequence", kBoxType::imageSequence),
      mFileHandler(
          this, &imageSequenceFileHandlerGetter,
          [this](ImageSequenceFileHandler* handler) { fileHandlerAfterAssigned(handler); },
          [this](ConnContext& conns, ImageSequenceFileHandler* handler) {
              fileHandlerConnector(conns, handler);
          })
{
}

void ImageSequenceBox::fileHandlerConnector(ConnContext& conns,
                                            ImageSequenceFileHandler* const handler)
{
    // the frame count follows the folder's listing
    const auto changed = [this, handler]() {
        handler->reportMissingOnce();
        animationDataChanged();
    };
    conns << connect(handler, &FileCacheHandler::pathChanged, this, changed);
    conns << connect(handler, &FileCacheHandler::reloaded, this, changed);
}

void ImageSequenceBox::fileHandlerAfterAssigned(ImageSequenceFileHandler* const handler)
{
    // Stays null without a handler, so the box lets go of its old frames instead of playing them
    // on.
    QSharedPointer<ImageSequenceCacheHandler> frames;
    if (handler) {
        handler->reportMissingOnce();
        frames = SelfRef::sCreate<ImageSequenceCacheHandler>(handler);
    }
    setAnimationFramesHandler(frames);
    animationDataChanged();
}

void ImageSequenceBox::setFolderPath(const QString& folderPath)
{
    mFileHandler.assignPath(folderPath);
}

void ImageSequenceBox::changeSourceFile()
{
    const QString chosen = kDialogs::openDir("Import Image Sequence", getFolderPath());
    // An empty path, as from a cancelled dialog, changes nothing.
    if (!chosen.isEmpty())
        changeSourceAction(chosen, false);
}
