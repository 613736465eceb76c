#include "brushcollectionloader.h"

#include "Paint/simplebrushwrapper.h"
#include "Private/Tasks/cpupieces.h"
#include "brushfilecheck.h"
#include "exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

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

// One brush file, read on whichever CPU thread takes it.
struct BrushFile
{
    QString path;
    int collection = 0;

    // the checked text, which libmypaint reads; empty when the file was not taken
    QByteArray whole;
    QImage preview;
    // why the file was refused, told on the GUI thread
    std::exception_ptr refusal;

    void load()
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        file.close();
        try {
            // the brush is made from what was checked, never from the bytes as they stand;
            // the wrapper makes it when first asked
            whole = gCheckedBrushFile(path, bytes);
        } catch (...) {
            refusal = std::current_exception();
            return;
        }
        QString previewPath = path;
        previewPath.replace(".myb", "_prev.png");
        if (preview.load(previewPath))
            preview = preview.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
};

// The collections in their final order, and every brush file with its collection: the
// folders are walked first, the files parsed after.
struct Listing
{
    QList<BrushCollectionData> collections;
    std::vector<BrushFile> files;

    void addCollection(const QFileInfo& folder)
    {
        QStringList brushPaths;
        for (const QFileInfo& info : entries(folder.filePath())) {
            if (info.isDir()) {
                if (isCollectionFolder(info))
                    addCollection(info);
            } else if (info.completeSuffix() == "myb") {
                brushPaths << info.filePath();
            }
        }
        // subfolders come before the folder that holds them
        const int index = collections.count();
        collections.append({folder.fileName(), {}});
        for (const QString& path : qAsConst(brushPaths))
            files.push_back({path, index, {}, {}, {}});
    }
};

} // namespace

QList<BrushCollectionData> gLoadBrushCollections(const QStringList& roots,
                                                 QList<std::exception_ptr>* const refusals)
{
    // a static library's resources are linked only when asked for
    static const bool resources = (initBrushResources(), true);
    Q_UNUSED(resources)
    Listing listing;
    for (const QString& root : roots) {
        // the built-in resources cannot be created, and need not be
        if (!root.startsWith(":"))
            QDir().mkpath(root);
        for (const QFileInfo& info : entries(root)) {
            if (isCollectionFolder(info))
                listing.addCollection(info);
        }
    }
    // Parsing and preview scaling are the cost, and each file stands alone: they spread
    // over the CPU threads, the caller taking its share.
    auto& files = listing.files;
    CpuPieces::sRun(int(files.size()), CpuPieces::sThreads(),
                    [&files](const int i) { files[size_t(i)].load(); });
    QList<std::exception_ptr> refused;
    for (BrushFile& file : files) {
        if (file.refusal)
            refused.append(file.refusal);
        if (file.whole.isEmpty())
            continue;
        auto& collection = listing.collections[file.collection];
        const QString name = QFileInfo(file.path).baseName();
        const auto wrapper =
            StdSelfRef::sCreate<SimpleBrushWrapper>(collection.fName, name, file.whole);
        collection.fBrushes.append({name, wrapper, file.preview, file.whole});
    }
    if (refusals)
        refusals->append(refused);
    else
        gTellBrushRefusals(refused);
    return listing.collections;
}

void gTellBrushRefusals(const QList<std::exception_ptr>& refusals)
{
    if (refusals.isEmpty())
        return;
    const int count = refusals.count();
    QStringList listed;
    QStringList trails;
    for (const std::exception_ptr& refusal : refusals) {
        if (listed.count() < gBrushRefusalsListed)
            listed << gInnermostMessage(refusal);
        trails << gAllTextFromException(refusal);
    }
    if (count > gBrushRefusalsListed)
        listed << QString("... and %1 more, listed under \"Show Details...\"")
                      .arg(count - gBrushRefusalsListed);
    const QString heading = count == 1 ? QString("A brush file was not loaded:")
                                       : QString("%1 brush files were not loaded:").arg(count);
    gPrintException(false, heading + "\n\n" + listed.join("\n\n"), trails.join("\n\n"));
}
