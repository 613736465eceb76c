#ifndef IMAGESEQUENCEBOX_H
#define IMAGESEQUENCEBOX_H

#include "FileCacheHandlers/filehandlerobjref.h"
#include "FileCacheHandlers/imagesequencefilehandler.h"
#include "animationbox.h"

// The box that plays the images of a folder as its frames. Its records add only the
// folder's path; a missing folder, or one without images, leaves the box empty with its
// path, and "Reload" shows the frames once they are there.
class ImageSequenceBox : public AnimationBox
{
    Q_OBJECT
public:
    ImageSequenceBox();

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void writeBoundingBox(kWriteStream& dst) const override;
    void readBoundingBox(kReadStream& src) override;
    void changeSourceFile() override;

    void setFolderPath(const QString& folderPath);
    QString getFolderPath() const { return mFileHandler.path(); }
    ImageSequenceFileHandler* getFileHandler() const { return mFileHandler.fileHandler(); }

private:
    void fileHandlerConnector(ConnContext& conns, ImageSequenceFileHandler* handler);
    void fileHandlerAfterAssigned(ImageSequenceFileHandler* handler);

    FileHandlerObjRef<ImageSequenceFileHandler> mFileHandler;
};

#endif // IMAGESEQUENCEBOX_H
