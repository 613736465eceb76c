#ifndef VIDEOBOX_H
#define VIDEOBOX_H

#include "FileCacheHandlers/filehandlerobjref.h"
#include "FileCacheHandlers/videofilehandler.h"
#include "animationbox.h"
#include "filesourcebox.h"

class kVideoSound;

// The box that shows a video file. Its records add only the file's path; a file that is
// missing or cannot be read leaves the box empty with its path, and the box shows the
// file once its handler reloads it or is pointed at another.
class VideoBox : public FileSourceBox<AnimationBox>
{
    Q_OBJECT
public:
    VideoBox();
    ~VideoBox() override;

    void changeSourceFile() override;
    // the sound track keeps the picture's pace
    void setStretch(qreal stretch) override;

    // as reading a project does: the name stays
    void setFilePathNoRename(const QString& path);
    // the box takes the file's complete base name
    void setFilePath(const QString& path);
    QString getFilePath() const { return mFileHandler.path(); }
    VideoFileHandler* getFileHandler() const { return mFileHandler.fileHandler(); }
    // the file's sound, in the scene's mix while the file has one
    kVideoSound* getSound() const { return mSound.get(); }
    // gives the track the file's sound, or takes it away
    void soundDataChanged();

protected:
    QString sourcePath() const override { return getFilePath(); }
    void setSourcePathNoRename(const QString& path) override { setFilePathNoRename(path); }

private:
    void fileHandlerConnector(ConnContext& conns, VideoFileHandler* handler);
    void fileHandlerAfterAssigned(VideoFileHandler* handler);

    const qsptr<kVideoSound> mSound;
    FileHandlerObjRef<VideoFileHandler> mFileHandler;
    // follows the current data's corrected frame count
    ConnContext mDataConns;
};

// The video box of an imported file; fails with the file's own error when the file cannot
// be read, leaving no handler behind that was not there before.
qsptr<kBoxOrSound> createVideoBoxForPath(const QString& path);

#endif // VIDEOBOX_H
