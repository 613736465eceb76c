#include "xklimporter.h"

#include "zipfileloader.h"

XklImporter::XklImporter(XklReadBoxesHandler& xklHandler, ZipFileLoader& fileLoader,
                         const RuntimeIdToWriteId& ids, const QString& path,
                         const QString& assetsPath)
    : mXklHandler(xklHandler), mFileLoader(fileLoader), mObjectListIdConv(ids), mPath(path),
      mAssetsPath(assetsPath)
{
}

QString XklImporter::assetEntry(const QString& name) const
{
    return mPath + "assets/" + mAssetsPath + name;
}

void XklImporter::processAsset(const QString& name,
                               const std::function<void(QIODevice*)>& func) const
{
    mFileLoader.process(assetEntry(name), func);
}

QString XklImporter::relPathToAbsPath(const QString& relPath) const
{
    return mFileLoader.relPathToAbsPath(relPath);
}

XklImporter XklImporter::withAssetsPath(const QString& subPath) const
{
    return XklImporter(mXklHandler, mFileLoader, mObjectListIdConv, mPath, mAssetsPath + subPath);
}
