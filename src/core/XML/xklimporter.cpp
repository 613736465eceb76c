/*
 * Locates an object's assets in the project archive and lets a callback read them, trying the
 * object's own folder before a shared one where such a folder is set.
 */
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
    const QString entry = assetEntry(name);
    // An asset missing from both folders is still requested, under its shared name, so the loader
    // deals with the absence.
    if (!mSharedAssetsPath.isEmpty() && !mFileLoader.contains(entry)) {
        mFileLoader.process(mPath + "assets/" + mSharedAssetsPath + name, func);
        return;
    }
    mFileLoader.process(entry, func);
}

QString XklImporter::relPathToAbsPath(const QString& relPath) const
{
    return mFileLoader.relPathToAbsPath(relPath);
}

XklImporter XklImporter::withAssetsPath(const QString& subPath) const
{
    XklImporter result(mXklHandler, mFileLoader, mObjectListIdConv, mPath, mAssetsPath + subPath);
    if (!mSharedAssetsPath.isEmpty())
        result.mSharedAssetsPath = mSharedAssetsPath + subPath;
    return result;
}

XklImporter XklImporter::withAssetsPath(const QString& subPath, const QString& sharedSubPath) const
{
    XklImporter result = withAssetsPath(subPath);
    // From assets path "a/" with no shared folder, sub-paths "b/" and "c/" give own "a/b/" and
    // shared "a/c/"; a later plain step "d/" extends both, to "a/b/d/" and "a/c/d/".
    result.mSharedAssetsPath =
        (mSharedAssetsPath.isEmpty() ? mAssetsPath : mSharedAssetsPath) + sharedSubPath;
    return result;
}
