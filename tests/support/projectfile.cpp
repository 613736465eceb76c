#include "projectfile.h"

#include "scenesettings.h"

#include "Boxes/boundingbox.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/filefooter.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "XML/xmlexporthelpers.h"
#include "canvas.h"
#include "document.h"
#include "zipfileloader.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace kelotest {

namespace {

// Layouts and render jobs belong to the application; a file holding any is refused
// rather than half read.
void readNone(kReadStream& src, const char* what)
{
    int count;
    src >> count;
    if (count != 0)
        RuntimeThrow(QString("Cannot read %1 %2 here").arg(count).arg(what));
}

void writeBody(const Document& document, kWriteStream& dst)
{
    dst.writeCheckpoint();
    const auto& scenes = document.getScenes();
    dst << int(scenes.count());
    for (const auto& scene : scenes)
        scene->writeSettings(dst);
    dst << 0;  // custom layouts
    dst << 0;  // scene layouts
    dst << -1; // current layout
    dst.writeCheckpoint();
    document.writeScenes(dst);
    dst.writeCheckpoint();
    dst << 0; // render jobs
    dst.writeCheckpoint();
    dst.writeFutureTable();
    FileFooter::sWrite(dst);
}

void readBody(Document& document, kReadStream& src)
{
    const int version = src.klFileVersion();
    src.readCheckpoint("File beginning pos mismatch");
    if (version >= 19) {
        // a scene takes at least its settings, or its gradient count and checkpoint
        const int count = src.readCount(version >= 20 ? kSceneSettingsSize : 12, "scene");
        for (int i = 0; i < count; i++) {
            Canvas* const scene = document.createNewScene();
            if (version >= 20)
                scene->readSettings(src);
        }
        readNone(src, "custom layouts");
        readNone(src, "scene layouts");
        int current;
        src >> current;
        src.readCheckpoint("Error reading Layout");
    }
    document.readScenes(src);
    src.readCheckpoint("Error reading Document");
    if (version >= 19) {
        readNone(src, "render jobs");
        src.readCheckpoint("Error reading Render Widget");
    }
}

void readVersioned(Document& document, QIODevice* device)
{
    const int version = FileFooter::sReadKlFileVersion(device);
    if (version < 1)
        RuntimeThrow("Incompatible or incomplete data");
    kReadStream src(version, device);
    if (auto file = qobject_cast<QFile*>(device))
        src.setPath(file->fileName());
    const DocumentReadGuard guard(document, &src);
    const qint64 start = src.pos();
    src.seek(device->size() - FileFooter::sSize(version) - 4);
    src.readFutureTable();
    src.seek(start);
    readBody(document, src);
}

} // namespace

void writeKl(const Document& document, QIODevice* device)
{
    kWriteStream dst(device);
    if (auto file = qobject_cast<QFile*>(device))
        dst.setPath(file->fileName());
    writeBody(document, dst);
}

void readKl(Document& document, QIODevice* device)
{
    readVersioned(document, device);
}

void saveKl(const Document& document, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RuntimeThrow("Could not open file for writing " + path + ".");
    try {
        writeKl(document, &file);
    } catch (...) {
        RuntimeThrow("Error while writing to file " + path);
    }
    file.close();
    BoundingBox::sClearWriteBoxes();
}

void loadKl(Document& document, const QString& path)
{
    if (!QFileInfo::exists(path))
        RuntimeThrow("File does not exist " + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RuntimeThrow("Could not open file " + path);
    try {
        readKl(document, &file);
    } catch (...) {
        RuntimeThrow("Error while reading from file " + path);
    }
}

void saveXkl(const Document& document, const QString& path)
{
    try {
        const auto saver = std::make_shared<XklZipFileSaver>();
        saver->setPath(path);
        auto& zip = saver->getZipSaver();
        zip.processText(
            "mimetype", [](QTextStream& stream) { stream << "application/kelo"; }, false);
        QDomDocument layoutsDoc;
        auto layouts = layoutsDoc.createElement("Layouts");
        layouts.setAttribute("currentId", -1);
        layoutsDoc.appendChild(layouts);
        zip.processXml("UI/layouts.xml", layoutsDoc, true);
        RuntimeIdToWriteId ids;
        document.writeXKL(saver, ids);
        saver->close();
    } catch (...) {
        RuntimeThrow("Error while writing to file " + path);
    }
    BoundingBox::sClearWriteBoxes();
}

void loadXkl(Document& document, const QString& path)
{
    try {
        ZipFileLoader loader;
        loader.setZipPath(path);
        XklReadBoxesHandler handler;
        const DocumentReadGuard guard(document, nullptr, &handler);
        QList<Canvas*> scenes;
        document.readDocumentXKL(loader, scenes);
        QDomDocument layoutsDoc;
        loader.processXml("UI/layouts.xml", layoutsDoc);
        const auto layouts = layoutsDoc.firstChildElement("Layouts");
        if (!layouts.firstChildElement().isNull())
            RuntimeThrow("Cannot read layouts here");
        XmlExportHelpers::stringToInt(layouts.attribute("currentId"));
        RuntimeIdToWriteId ids;
        document.readScenesXKL(handler, loader, scenes, ids);
        // the boxes find their gradients before the read ids are reset
        SimpleTask::sProcessAll();
    } catch (...) {
        RuntimeThrow("Error while reading from file " + path);
    }
}

} // namespace kelotest
