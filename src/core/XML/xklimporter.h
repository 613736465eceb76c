#ifndef XKLIMPORTER_H
#define XKLIMPORTER_H

#include <QString>

#include <functional>

class QIODevice;
class RuntimeIdToWriteId;
class XklReadBoxesHandler;
class ZipFileLoader;

// Where one object of a zipped-XML read takes its data from: its folder in the
// archive, its assets below "assets/", and the handler that resolves box links.
class XklImporter
{
public:
    XklImporter(XklReadBoxesHandler& xklHandler, ZipFileLoader& fileLoader,
                const RuntimeIdToWriteId& ids, const QString& path,
                const QString& assetsPath = QString());

    void processAsset(const QString& name, const std::function<void(QIODevice*)>& func) const;

    QString relPathToAbsPath(const QString& relPath) const;

    XklImporter withAssetsPath(const QString& subPath) const;
    // an assets folder of its own, falling back per asset to a folder it used to
    // share with others, so archives written before it had its own still read
    XklImporter withAssetsPath(const QString& subPath, const QString& sharedSubPath) const;

    XklReadBoxesHandler& getXklHandler() const { return mXklHandler; }
    ZipFileLoader& getFileLoader() const { return mFileLoader; }
    const RuntimeIdToWriteId& getObjectListIdConv() const { return mObjectListIdConv; }
    const QString& getPath() const { return mPath; }
    const QString& getAssetsPath() const { return mAssetsPath; }
    QString assetEntry(const QString& name) const;

private:
    XklReadBoxesHandler& mXklHandler;
    ZipFileLoader& mFileLoader;
    const RuntimeIdToWriteId& mObjectListIdConv;
    QString mPath;
    QString mAssetsPath;
    // empty when there is no shared folder to fall back to
    QString mSharedAssetsPath;
};

#endif // XKLIMPORTER_H
