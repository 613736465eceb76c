#include "projectfileio.h"

#include "Boxes/boundingbox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "Private/Tasks/simpletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "ReadWrite/filefooter.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "XML/xmlexporthelpers.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "memorybudget.h"
#include "undoredostack.h"
#include "zipfileloader.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTextStream>

namespace {

// the least of a scene in the file: its settings, or its gradient count and checkpoint
constexpr int kLeastSceneSettings = 29;
constexpr int kLeastSceneRecord = 12;
// the first versions with a scene count, then with the scenes' settings records
constexpr int kScenesCountedVersion = 19;
constexpr int kSceneSettingsVersion = 20;

void writeNoLayouts(kWriteStream& dst)
{
    dst << 0;  // custom layouts
    dst << 0;  // scene layouts
    dst << -1; // current layout
}

void readNoLayouts(kReadStream& src)
{
    int custom;
    int scene;
    int current;
    src >> custom >> scene >> current;
    if (custom != 0 || scene != 0)
        RuntimeThrow("Workspace layouts are not supported here");
}

void readNoRenderJobs(kReadStream& src)
{
    int count;
    src >> count;
    if (count != 0)
        RuntimeThrow("Render queue entries are not supported yet");
}

QDomDocument noLayoutsXKL()
{
    QDomDocument doc;
    QDomElement layouts = doc.createElement("Layouts");
    layouts.setAttribute("currentId", -1);
    doc.appendChild(layouts);
    return doc;
}

void readNoLayoutsXKL(const QDomDocument& doc)
{
    const QDomElement layouts = doc.firstChildElement("Layouts");
    XmlExportHelpers::stringToInt(layouts.attribute("currentId"));
    if (!layouts.firstChildElement().isNull())
        RuntimeThrow("Workspace layouts are not supported here");
}

void writeBody(const Document& document, kWriteStream& dst, const ProjectFileHooks& hooks)
{
    dst.writeCheckpoint();
    const auto& scenes = document.getScenes();
    dst << int(scenes.count());
    for (const auto& scene : scenes)
        scene->writeSettings(dst);
    if (hooks.writeLayouts)
        hooks.writeLayouts(dst);
    else
        writeNoLayouts(dst);
    dst.writeCheckpoint();
    document.writeScenes(dst);
    dst.writeCheckpoint();
    if (hooks.writeRenderQueue)
        hooks.writeRenderQueue(dst);
    else
        dst << 0;
    dst.writeCheckpoint();
    dst.writeFutureTable();
    FileFooter::sWrite(dst);
}

void readScenesCounted(Document& document, kReadStream& src, const ProjectFileHooks& hooks)
{
    const int version = src.klFileVersion();
    const int count = src.readCount(
        version >= kSceneSettingsVersion ? kLeastSceneSettings : kLeastSceneRecord, "scene");
    for (int i = 0; i < count; i++) {
        Canvas* const scene = document.createNewScene();
        if (version >= kSceneSettingsVersion)
            scene->readSettings(src);
    }
    if (hooks.readLayouts)
        hooks.readLayouts(src);
    else
        readNoLayouts(src);
    src.readCheckpoint("Error reading Layout");
}

void readBody(Document& document, kReadStream& src, const ProjectFileHooks& hooks)
{
    const bool counted = src.klFileVersion() >= kScenesCountedVersion;
    src.readCheckpoint("File beginning pos mismatch");
    if (counted)
        readScenesCounted(document, src, hooks);
    document.readScenes(src);
    src.readCheckpoint("Error reading Document");
    if (counted) {
        if (hooks.readRenderQueue)
            hooks.readRenderQueue(src);
        else
            readNoRenderJobs(src);
        src.readCheckpoint("Error reading Render Widget");
    }
}

// the view-id list of a ".xkl": the application's views first
RuntimeIdToWriteId viewIdList(const ProjectFileHooks& hooks)
{
    RuntimeIdToWriteId ids;
    for (const int id : hooks.viewIds)
        ids.assign(id);
    return ids;
}

void writeThumbnail(ZipFileSaver& zip, const QImage& image)
{
    zip.process(
        "Thumbnails/thumbnail.png",
        [&image](QIODevice* device) {
            if (!image.save(device, "PNG"))
                RuntimeThrow("Could not write the thumbnail");
        },
        false);
}

// What a read that succeeded left out of the file, told once through the hooks.
void tellLeftOut(const QList<kLeftOut>& leftOut, const QString& source,
                 const ProjectFileHooks& hooks)
{
    if (leftOut.isEmpty())
        return;
    const QString text = gLeftOutText(source, leftOut);
    if (hooks.partsLeftOut)
        hooks.partsLeftOut(text, gLeftOutDetails(leftOut));
    else
        gPrintException(false, text, gLeftOutDetails(leftOut));
}

} // namespace

void ProjectFileIO::writeKl(const Document& document, QIODevice* const device,
                            const ProjectFileHooks& hooks)
{
    // write ids of this save, failed or not, must not reach the next one
    const auto clearIds = qScopeGuard([] { BoundingBox::sClearWriteBoxes(); });
    // as old a version as the records allow, so that older programs open it; told before
    // the first record, as a record may be laid out by it
    kWriteStream dst(device, FileFooter::sBaseVersion);
    dst.requireVersion(document.klVersionNeeded());
    if (const auto file = qobject_cast<QFileDevice*>(device))
        dst.setPath(file->fileName());
    writeBody(document, dst, hooks);
}

void ProjectFileIO::readKl(Document& document, QIODevice* const device,
                           const ProjectFileHooks& hooks)
{
    const int version = FileFooter::sReadKlFileVersion(device);
    // a newer file's records would be read as this version's
    if (version < 1 || version > FileFooter::sCurrentVersion)
        RuntimeThrow("Incompatible or incomplete data");
    // the stream runs its done tasks (scenes of panes, links between boxes) when it goes,
    // after the guard has kept or undone the read
    kReadStream src(version, device);
    const auto file = qobject_cast<QFileDevice*>(device);
    if (file)
        src.setPath(file->fileName());
    DocumentReadGuard guard(document, &src);
    // the pictures of all the project's parts add up against one budget
    const MemoryBudget::Scope budget;
    const qint64 start = src.pos();
    src.seek(device->size() - FileFooter::sSize(version) - 4);
    src.readFutureTable();
    src.seek(start);
    readBody(document, src, hooks);
    guard.commit();
    // the links between boxes, whose refused targets are told with the rest
    src.runDoneTasks();
    tellLeftOut(src.takeLeftOut(), file ? file->fileName() : QString(), hooks);
}

void ProjectFileIO::saveKl(const Document& document, const QString& path,
                           const ProjectFileHooks& hooks)
{
    // the file at the path is replaced only by a complete project
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        RuntimeThrow("Could not open file for writing " + path + ".");
    try {
        writeKl(document, &file, hooks);
        // commit() ignores a failure of the flush it does first and would put a
        // truncated file in place: flush and check before it
        if (!file.flush() || !file.commit())
            RuntimeThrow(file.errorString());
    } catch (...) {
        file.cancelWriting();
        RuntimeThrow("Error while writing to file " + path);
    }
}

void ProjectFileIO::loadKl(Document& document, const QString& path, const ProjectFileHooks& hooks)
{
    if (!QFileInfo::exists(path))
        RuntimeThrow("File does not exist " + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RuntimeThrow("Could not open file " + path);
    try {
        readKl(document, &file, hooks);
    } catch (...) {
        RuntimeThrow("Error while reading from file " + path);
    }
}

void ProjectFileIO::saveXkl(const Document& document, const QString& path,
                            const ProjectFileHooks& hooks)
{
    const auto clearIds = qScopeGuard([] { BoundingBox::sClearWriteBoxes(); });
    try {
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(path);
        auto& zip = saver->getZipSaver();
        zip.processText(
            "mimetype", [](QTextStream& stream) { stream << "application/kelo"; }, false);
        if (hooks.thumbnail)
            writeThumbnail(zip, hooks.thumbnail());
        RuntimeIdToWriteId ids = viewIdList(hooks);
        const QDomDocument layouts =
            hooks.writeLayoutsXKL ? hooks.writeLayoutsXKL(ids) : noLayoutsXKL();
        zip.processXml("UI/layouts.xml", layouts, true);
        document.writeXKL(saver, ids);
        saver->close();
    } catch (...) {
        RuntimeThrow("Error while writing to file " + path);
    }
}

void ProjectFileIO::loadXkl(Document& document, const QString& path, const ProjectFileHooks& hooks)
{
    QList<kLeftOut> leftOut;
    try {
        ZipFileLoader loader;
        loader.setZipPath(path);
        // its done tasks bind the panes' scenes once the whole project is read
        XklReadBoxesHandler handler;
        DocumentReadGuard guard(document, nullptr, &handler);
        const MemoryBudget::Scope budget;
        QList<Canvas*> scenes;
        document.readDocumentXKL(loader, scenes);
        RuntimeIdToWriteId ids = viewIdList(hooks);
        QDomDocument layouts;
        loader.processXml("UI/layouts.xml", layouts);
        if (hooks.readLayoutsXKL)
            hooks.readLayoutsXKL(layouts, handler, ids);
        else
            readNoLayoutsXKL(layouts);
        document.readScenesXKL(handler, loader, scenes, ids);
        // the boxes find their gradients before the read ids are reset
        SimpleTask::sProcessAll();
        guard.commit();
        // the links between boxes, whose refused targets are told with the rest
        handler.runDoneTasks();
        leftOut = handler.takeLeftOut();
    } catch (...) {
        RuntimeThrow("Error while reading from file " + path);
    }
    tellLeftOut(leftOut, path, hooks);
}

ProjectOpenGuard::ProjectOpenGuard(Document& document, const ProjectFileHooks& hooks)
    : mDocument(document), mScenes(document.getScenes()),
      mApplication(hooks.guardReplaced ? hooks.guardReplaced() : nullptr)
{
    mRead.emplace(document);
    if (FilesHandler::sInstance) {
        mFiles = FilesHandler::sInstance->handlers();
        for (const auto& file : qAsConst(mFiles))
            mFileUsers << file->userCount();
    }
    // the file's bookmarks take the place of these
    const auto colors = document.getColorBookmarks();
    for (const auto& color : colors)
        document.removeBookmarkColor(color);
    const auto brushes = document.getBrushBookmarks();
    for (const auto brush : brushes)
        document.removeBookmarkBrush(brush);
}

ProjectOpenGuard::~ProjectOpenGuard()
{
    if (mCommitted)
        return;
    // the document first, as a read's own guards do: the layouts follow their scenes
    mRead.reset();
    mApplication.reset();
    if (!FilesHandler::sInstance)
        return;
    const auto files = FilesHandler::sInstance->handlers();
    for (const auto& file : files) {
        if (!mFiles.contains(file))
            FilesHandler::sInstance->removeFileHandler(file);
    }
}

void ProjectOpenGuard::commit()
{
    mCommitted = true;
    mRead->commit();
    mRead.reset();
    // a file the read shares with the old project gained its users: it stays
    QList<QSharedPointer<FileCacheHandler>> oldFiles;
    for (int i = 0; i < mFiles.count(); i++) {
        if (mFiles.at(i)->userCount() <= mFileUsers.at(i))
            oldFiles << mFiles.at(i);
    }
    // a render of the old project stops before its scenes go
    if (mApplication)
        mApplication->commit();
    mApplication.reset();
    TaskScheduler::sClearTasks();
    for (const auto& scene : qAsConst(mScenes))
        mDocument.removeScene(scene);
    mScenes.clear();
    // What the read's closing steps recorded (a link resolving its target once the whole
    // file is read) is no step of the user's: the project opens with no history, unchanged.
    for (const auto& scene : mDocument.getScenes()) {
        scene->newUndoRedoSet();
        scene->getUndoRedoStack()->clear();
    }
    if (FilesHandler::sInstance) {
        for (const auto& file : qAsConst(oldFiles))
            FilesHandler::sInstance->removeFileHandler(file);
    }
}
