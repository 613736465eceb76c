#ifndef PROJECTFILEIO_H
#define PROJECTFILEIO_H

#include <QDomDocument>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class Document;
class kReadStream;
class kWriteStream;
class QIODevice;
class RuntimeIdToWriteId;
class XklReadBoxesHandler;

// What the application keeps in a project beside the document: its workspace layouts,
// its render queue and the archive's thumbnail. A hook left empty writes none, and its
// reader refuses a file that holds any rather than half read it.
struct ProjectFileHooks
{
    // the layout section of a ".kl": custom layouts, scene layouts, current index
    std::function<void(kWriteStream&)> writeLayouts;
    std::function<void(kReadStream&)> readLayouts;
    // "UI/layouts.xml", read and written through the archive's one capped XML path
    std::function<QDomDocument(RuntimeIdToWriteId&)> writeLayoutsXKL;
    std::function<void(const QDomDocument&, XklReadBoxesHandler&, RuntimeIdToWriteId&)>
        readLayoutsXKL;
    // the render queue of a ".kl", after the document section
    std::function<void(kWriteStream&)> writeRenderQueue;
    std::function<void(kReadStream&)> readRenderQueue;
    // "Thumbnails/thumbnail.png" of a ".xkl"; none without
    std::function<QImage()> thumbnail;
    // the view ids a ".xkl"'s id list starts with, before the timeline panes' ones
    QList<int> viewIds;
};

// The one reader and writer of both project formats' top level. Failures carry the
// application's messages nested around their cause. A failed read leaves the document
// as it was (DocumentReadGuard; the hooks' owners guard what the hooks add). A failed
// save leaves the file that was there byte for byte, and no temporary file.
namespace ProjectFileIO {

// on a device open for writing or reading; the path is the file's where it is one
void writeKl(const Document& document, QIODevice* device, const ProjectFileHooks& hooks = {});
void readKl(Document& document, QIODevice* device, const ProjectFileHooks& hooks = {});

void saveKl(const Document& document, const QString& path, const ProjectFileHooks& hooks = {});
void loadKl(Document& document, const QString& path, const ProjectFileHooks& hooks = {});
void saveXkl(const Document& document, const QString& path, const ProjectFileHooks& hooks = {});
void loadXkl(Document& document, const QString& path, const ProjectFileHooks& hooks = {});

} // namespace ProjectFileIO

#endif // PROJECTFILEIO_H
