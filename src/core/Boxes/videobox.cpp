#include "videobox.h"

#include "FileCacheHandlers/filehandlerwithdata.h"
#include "FileCacheHandlers/videodatahandler.h"
#include "FileCacheHandlers/videoframehandler.h"
#include "Sound/kvideosound.h"
#include "Sound/sounddatahandler.h"
#include "Timeline/fixedlenanimationrect.h"
#include "fileextensions.h"
#include "kdialogs.h"
#include "mediafactories.h"

#include <QFileInfo>

namespace {
const bool gVideoMakerInstalled =
    (MediaFactories::install(MediaFactories::Kind::video, &createVideoBoxForPath), true);
} // namespace

VideoBox::VideoBox()
    : FileSourceBox<AnimationBox>("Video", kBoxType::video),
      mSound(
          SelfRef::sCreate<kVideoSound>(getAnimationDurationRect()->ref<FixedLenAnimationRect>())),
      mFileHandler(
          this, &videoFileHandlerGetter,
          [this](VideoFileHandler* handler) { fileHandlerAfterAssigned(handler); },
          [this](ConnContext& conns, VideoFileHandler* handler) {
              fileHandlerConnector(conns, handler);
          })
{
    // a child property, so it is in the box's scene and takes the box's shift; until the
    // file has sound it is off and out of the tree views
    ca_addChild(mSound);
    mSound->hide();
    mSound->SWT_setVisible(false);
}

VideoBox::~VideoBox() = default;

void VideoBox::setStretch(const qreal stretch)
{
    AnimationBox::setStretch(stretch);
    mSound->setStretch(stretch);
}

void VideoBox::soundDataChanged()
{
    VideoFileHandler* const handler = mFileHandler.fileHandler();
    SoundDataHandler* const data = handler ? handler->getSoundDataHandler() : nullptr;
    const bool hadSound = mSound->SWT_isVisible();
    if (data) {
        try {
            mSound->setSoundDataHandler(data);
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
            mSound->setSoundDataHandler(nullptr);
        }
    } else {
        mSound->setSoundDataHandler(nullptr);
    }
    const bool hasSound = mSound->getSoundHandler();
    if (hasSound == hadSound)
        return;
    mSound->SWT_setVisible(hasSound);
    // a track switched off in a project stays off while it keeps its sound
    if (!hasSound || !mSound->enabledFromRecord())
        mSound->setVisible(hasSound);
}

void VideoBox::fileHandlerConnector(ConnContext& conns, VideoFileHandler* const handler)
{
    // also while the file gives no frames: a reload or a replace once it is back shows it
    const auto rebuild = [this, handler]() { fileHandlerAfterAssigned(handler); };
    conns << connect(handler, &FileCacheHandler::pathChanged, this, rebuild);
    // the data was taken anew and the inputs of the old may read another file
    conns << connect(handler, &FileCacheHandler::reloaded, this, rebuild);
}

void VideoBox::fileHandlerAfterAssigned(VideoFileHandler* const handler)
{
    mDataConns.clear();
    QSharedPointer<VideoFrameHandler> frames;
    const auto data = handler ? handler->dataHandler() : nullptr;
    if (data) {
        try {
            frames = SelfRef::sCreate<VideoFrameHandler>(data, handler);
        } catch (const std::exception& e) {
            // the file changed since its handler read it; the box stays empty
            gPrintExceptionCritical(e);
        }
    } else if (handler) {
        handler->reportLoadErrorOnce();
    }
    if (frames) {
        mDataConns << connect(data.get(), &VideoDataHandler::frameCountUpdated, this,
                              &AnimationBox::animationDataChanged);
    }
    setAnimationFramesHandler(frames);
    getAnimationDurationRect()->setFramesCacheHandler(frames ? &data->getCacheHandler() : nullptr);
    soundDataChanged();
    animationDataChanged();
}

void VideoBox::setFilePathNoRename(const QString& path)
{
    mFileHandler.assignPath(path);
}

void VideoBox::setFilePath(const QString& path)
{
    setFilePathNoRename(path);
    rename(QFileInfo(path).completeBaseName());
}

void VideoBox::changeSourceFile()
{
    const QString filter = "Video Files (" + FileExtensions::videoFilters() + ")";
    const QString chosen = kDialogs::openFile("Change Source", getFilePath(), filter);
    if (!chosen.isEmpty())
        changeSourceAction(chosen, true);
}

qsptr<kBoxOrSound> createVideoBoxForPath(const QString& path)
{
    gFileHandlerWithData<VideoFileHandler>(path, "video");
    const auto box = SelfRef::sCreate<VideoBox>();
    box->setFilePath(path);
    return box;
}
