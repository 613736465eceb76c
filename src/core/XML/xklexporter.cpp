/*
 * Names an object's asset entries inside the project archive and passes their writing to the zip
 * saver shared by the whole save; derived exporters differ only in the assets folder.
 */
#include "xklexporter.h"

#include "XML/xklzipfilesaver.h"

XklExporter::XklExporter(QDomDocument& doc, const std::shared_ptr<XklZipFileSaver>& saver,
                         const RuntimeIdToWriteId& ids, const QString& path,
                         const QString& assetsPath)
    : mDoc(doc), mFileSaver(saver), mObjectListIdConv(ids), mPath(path), mAssetsPath(assetsPath)
{
}

QDomElement XklExporter::createElement(const QString& tagName) const
{
    return mDoc.createElement(tagName);
}

QDomText XklExporter::createTextNode(const QString& text) const
{
    return mDoc.createTextNode(text);
}

QString XklExporter::assetEntry(const QString& name) const
{
    // No separator is inserted: path "objects/3/", assets path "a/" and name "x" give
    // "objects/3/assets/a/x".
    return mPath + "assets/" + mAssetsPath + name;
}

void XklExporter::processAsset(const QString& name, const std::function<void(QIODevice*)>& func,
                               const bool compress) const
{
    mFileSaver->getZipSaver().process(assetEntry(name), func, compress);
}

QString XklExporter::absPathToRelPath(const QString& absPath) const
{
    return mFileSaver->absPathToRelPath(absPath);
}

std::shared_ptr<XklExporter> XklExporter::withAssetsPath(const QString& subPath) const
{
    // The new exporter refers to the same document and id map without owning them, so both must
    // outlive it.
    const auto result =
        new XklExporter(mDoc, mFileSaver, mObjectListIdConv, mPath, mAssetsPath + subPath);
    return result->iniRef<XklExporter>();
}
