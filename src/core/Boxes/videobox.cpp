#include "videobox.h"

#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/videodatahandler.h"
#include "FileCacheHandlers/videoframehandler.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Timeline/fixedlenanimationrect.h"
#include "XML/xklexporthelpers.h"
#include "fileextensions.h"
#include "kdialogs.h"
#include "mediafactories.h"

#include <QDomElement>
#include <QFileInfo>

namespace {
const bool gVideoMakerInstalled =
    (MediaFactories::install(MediaFactories::Kind::video, &createVideoBoxForPath), true);
} // namespace

VideoBox::VideoBox()
    : AnimationBox("Video", kBoxType::video),
      mFileHandler(
          this, &videoFileHandlerGetter,
          [this](VideoFileHandler* handler) { fileHandlerAfterAssigned(handler); },
          [this](ConnContext& conns, VideoFileHandler* handler) {
              fileHandlerConnector(conns, handler);
          })
{
}

VideoBox::~VideoBox() = default;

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
        setFilePath(chosen);
}

void VideoBox::writeBoundingBox(kWriteStream& dst) const
{
    AnimationBox::writeBoundingBox(dst);
    dst.writeFilePath(getFilePath());
}

void VideoBox::readBoundingBox(kReadStream& src)
{
    AnimationBox::readBoundingBox(src);
    setFilePathNoRename(src.readFilePath());
}

QDomElement VideoBox::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    QDomElement ele = AnimationBox::prp_writePropertyXKL_impl(exp);
    XklExportHelpers::setAbsAndRelFileSrc(getFilePath(), ele, exp);
    return ele;
}

void VideoBox::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    AnimationBox::prp_readPropertyXKL_impl(ele, imp);
    setFilePathNoRename(XklExportHelpers::getAbsAndRelFileSrc(ele, imp));
}

qsptr<kBoxOrSound> createVideoBoxForPath(const QString& path)
{
    FilesHandler* const registry = FilesHandler::sInstance;
    if (!registry)
        RuntimeThrow("No file registry to open the video '" + path + "'");
    const bool known = registry->findFileHandler<VideoFileHandler>(path);
    VideoFileHandler* const handler = registry->getFileHandler<VideoFileHandler>(path);
    if (!handler)
        RuntimeThrow("Could not open the video '" + path + "'");
    // a file that came back since its handler read it
    if (known && !handler->getDataHandler())
        handler->reloadAction();
    if (!handler->getDataHandler()) {
        const auto keep = handler->ref<FileCacheHandler>();
        if (!known)
            registry->removeFileHandler(keep);
        handler->throwLoadError();
    }
    const auto box = SelfRef::sCreate<VideoBox>();
    box->setFilePath(path);
    return box;
}
