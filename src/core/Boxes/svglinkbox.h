#ifndef SVGLINKBOX_H
#define SVGLINKBOX_H

#include "FileCacheHandlers/filehandlerobjref.h"
#include "FileCacheHandlers/svgfilecachehandler.h"
#include "containerbox.h"

class Gradient;

// A container that shows what an SVG file imports as and follows the file: it is rebuilt
// whenever the file is assigned, reloaded or given a new path. The project stores only
// the box, the path and whether it is a layer, never the imported boxes, so a rebuild
// records no undo step.
class SvgLinkBox : public ContainerBox
{
    Q_OBJECT
public:
    // the first file version whose record says whether the box is a layer
    static constexpr int sLayerStateVersion = 26;

    SvgLinkBox();
    ~SvgLinkBox() override;

    bool isLink() const override { return true; }
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void setupCanvasMenu(TypeMenu<Property>* menu) override;
    void writeBoundingBox(kWriteStream& dst) const override;
    void readBoundingBox(kReadStream& src) override;
    void writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                            const RuntimeIdToWriteId& objectListIdConv,
                            const QString& path) const override;
    void readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                           const QString& path,
                           const RuntimeIdToWriteId& objectListIdConv) override;

    void changeSourceFile();
    void assignPath(const QString& path);
    QString getFilePath() const { return mFileHandler.path(); }
    SvgFileCacheHandler* getFileHandler() const { return mFileHandler.fileHandler(); }
    const QList<QSharedPointer<Gradient>>& gradients() const { return mGradients; }

    // Imports the file first and swaps the content and its gradients only on success; a
    // failure keeps what was shown and is reported once per file.
    void updateContent();

private:
    // a layer's state as a file gives it, its stored name kept
    void restoreLayer(bool layer);
    void fileHandlerConnector(ConnContext& conns, SvgFileCacheHandler* handler);

    QList<QSharedPointer<Gradient>> mGradients;
    FileHandlerObjRef<SvgFileCacheHandler> mFileHandler;
};

SvgFileCacheHandler* svgFileHandlerGetter(const QString& path);

#endif // SVGLINKBOX_H
