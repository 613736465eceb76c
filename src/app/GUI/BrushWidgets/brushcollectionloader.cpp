#include "brushcollectionloader.h"

#include "Paint/simplebrushwrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mypaint-brush.h>

// outside any namespace, as Q_INIT_RESOURCE requires
static void initBrushResources()
{
    Q_INIT_RESOURCE(brushes);
}

namespace {

QFileInfoList entries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives |
                                          QDir::NoDotAndDotDot,
                                      QDir::Name | QDir::IgnoreCase);
}

bool isCollectionFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

void loadBrush(const QFileInfo& info, const QString& collection, QList<BrushData>& brushes)
{
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray whole = file.readAll();
    file.close();
    MyPaintBrush* const brush = mypaint_brush_new();
    if (!mypaint_brush_from_string(brush, whole.constData())) {
        mypaint_brush_unref(brush);
        return;
    }
    QString previewPath = info.filePath();
    previewPath.replace(".myb", "_prev.png");
    QImage preview;
    if (preview.load(previewPath))
        preview = preview.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString name = info.baseName();
    const auto wrapper = StdSelfRef::sCreate<SimpleBrushWrapper>(collection, name, brush, whole);
    brushes.append({name, wrapper, preview, whole});
}

void loadCollection(const QFileInfo& folder, QList<BrushCollectionData>& collections)
{
    BrushCollectionData collection{folder.fileName(), {}};
    for (const QFileInfo& info : entries(folder.filePath())) {
        if (info.isDir()) {
            if (isCollectionFolder(info))
                loadCollection(info, collections);
        } else if (info.completeSuffix() == "myb") {
            loadBrush(info, collection.fName, collection.fBrushes);
        }
    }
    collections.append(collection);
}

} // namespace

QList<BrushCollectionData> gLoadBrushCollections(const QStringList& roots)
{
    // a static library's resources are linked only when asked for
    static const bool resources = (initBrushResources(), true);
    Q_UNUSED(resources)
    QList<BrushCollectionData> collections;
    for (const QString& root : roots) {
        // the built-in resources cannot be created, and need not be
        if (!root.startsWith(":"))
            QDir().mkpath(root);
        for (const QFileInfo& info : entries(root)) {
            if (isCollectionFolder(info))
                loadCollection(info, collections);
        }
    }
    return collections;
}
