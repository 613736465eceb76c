#ifndef XKLEXPORTER_H
#define XKLEXPORTER_H

#include "smartPointers/stdselfref.h"

#include <QDomDocument>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class RuntimeIdToWriteId;
class XklZipFileSaver;

// Where one object of a zipped-XML save writes: its XML document, its folder in the
// archive and the folder of its assets below "assets/".
class XklExporter : public StdSelfRef
{
public:
    XklExporter(QDomDocument& doc, const std::shared_ptr<XklZipFileSaver>& saver,
                const RuntimeIdToWriteId& ids, const QString& path, const QString& assetsPath);

    QDomElement createElement(const QString& tagName) const;
    QDomText createTextNode(const QString& text) const;

    void processAsset(const QString& name, const std::function<void(QIODevice*)>& func,
                      const bool compress) const;

    QString absPathToRelPath(const QString& absPath) const;

    // subPath is appended as given: callers pass a folder name ending in "/".
    std::shared_ptr<XklExporter> withAssetsPath(const QString& subPath) const;

    QDomDocument& getDocument() const { return mDoc; }
    const std::shared_ptr<XklZipFileSaver>& getZipFileSaver() const { return mFileSaver; }
    const RuntimeIdToWriteId& getObjectListIdConv() const { return mObjectListIdConv; }
    const QString& getPath() const { return mPath; }
    const QString& getAssetsPath() const { return mAssetsPath; }
    // The archive entry of an asset of this object.
    QString assetEntry(const QString& name) const;

private:
    QDomDocument& mDoc;
    const std::shared_ptr<XklZipFileSaver> mFileSaver;
    const RuntimeIdToWriteId& mObjectListIdConv;
    const QString mPath;
    const QString mAssetsPath;
};

#endif // XKLEXPORTER_H
