#ifndef IMAGESEQUENCEBOX_H
#define IMAGESEQUENCEBOX_H

#include "FileCacheHandlers/filehandlerobjref.h"
#include "FileCacheHandlers/imagesequencefilehandler.h"
#include "animationbox.h"
#include "filesourcebox.h"

// The box that plays the images of a folder as its frames. Its records add only the
// folder's path; a missing folder, or one without images, leaves the box empty with its
// path, and "Reload" shows the frames once they are there.
class ImageSequenceBox : public FileSourceBox<AnimationBox>
{
    Q_OBJECT
public:
    ImageSequenceBox();

    void changeSourceFile() override;

    void setFolderPath(const QString& folderPath);
    QString getFolderPath() const { return mFileHandler.path(); }
    ImageSequenceFileHandler* getFileHandler() const { return mFileHandler.fileHandler(); }

protected:
    QString sourcePath() const override { return getFolderPath(); }
    void setSourcePathNoRename(const QString& path) override { setFolderPath(path); }

private:
    void fileHandlerConnector(ConnContext& conns, ImageSequenceFileHandler* handler);
    void fileHandlerAfterAssigned(ImageSequenceFileHandler* handler);

    FileHandlerObjRef<ImageSequenceFileHandler> mFileHandler;
};

#endif // IMAGESEQUENCEBOX_H
