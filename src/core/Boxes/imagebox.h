#ifndef IMAGEBOX_H
#define IMAGEBOX_H

#include "FileCacheHandlers/filehandlerobjref.h"
#include "FileCacheHandlers/imagefilehandler.h"
#include "boundingbox.h"
#include "filesourcebox.h"
#include "imagecontainerrenderdata.h"

#include <QPointer>

// The box that shows one image file: a plain picture, or the merged picture of an
// OpenRaster or Krita file. Its records add only the path; a file that is missing or
// cannot be decoded leaves the box empty with its path, reported once, and "Reload" shows
// the file once it is back.
class ImageBox : public FileSourceBox<BoundingBox>
{
    Q_OBJECT
public:
    ImageBox();
    explicit ImageBox(const QString& filePath);

    std::shared_ptr<BoxRenderData> createRenderData() override;
    void setupCanvasMenu(TypeMenu<Property>* menu) override;
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;
    void saveSVG(SvgExporter& exp, DomEleTask* eleTask) const override;

    void setFilePathNoRename(const QString& path);
    // the box takes the file's complete base name
    void setFilePath(const QString& path);
    QString getFilePath() const { return mFileHandler.path(); }
    ImageFileHandler* getFileHandler() const { return mFileHandler.fileHandler(); }
    ImageFileDataHandler* getDataHandler() const;

    void reload();
    void changeSourceFile();
    // A paint box of the picture, with this box's transform and raster effects, at the
    // top of this box's container; made once the picture is decoded.
    void createPaintObject();

protected:
    QString sourcePath() const override { return getFilePath(); }
    void setSourcePathNoRename(const QString& path) override { setFilePathNoRename(path); }

private:
    void fileHandlerConnector(ConnContext& conns, ImageFileHandler* handler);
    void fileHandlerAfterAssigned(ImageFileHandler* handler);
    void makePaintObject();

    FileHandlerObjRef<ImageFileHandler> mFileHandler;
};

class ImageBoxRenderData : public ImageContainerRenderData
{
public:
    ImageBoxRenderData(ImageFileHandler* handler, BoundingBox* box);

    void loadImageFromHandler() override;

private:
    const QPointer<ImageFileHandler> mFileHandler;
};

#endif // IMAGEBOX_H
