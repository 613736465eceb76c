#ifndef PROJECTFILEIO_H
#define PROJECTFILEIO_H

#include "document.h"
#include "smartPointers/selfref.h"

#include <QDomDocument>
#include <QImage>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Canvas;
class Document;
class FileCacheHandler;
class kReadStream;
class kWriteStream;
class QIODevice;
class RuntimeIdToWriteId;
class XklReadBoxesHandler;

// The application's part of an open project while a read replaces the project: commit()
// drops the old part once the read succeeded; destroyed without it, the part takes back
// what the read added and gives back the old.
class ReplacedProjectPart
{
public:
    virtual ~ReplacedProjectPart() = default;
    virtual void commit() = 0;
};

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
    // what the application keeps beside the document while a read replaces the project
    std::function<std::unique_ptr<ReplacedProjectPart>()> guardReplaced;
    // A read that succeeded without parts of the file it could not read, told with the
    // message about them; left empty, the reader shows the message itself.
    std::function<void(const QString& text, const QString& details)> partsLeftOut;
};

// Reads a project in place of the open one as one step, as QSaveFile writes a file: the
// read goes beside the open project, whose bookmarks make way for the file's. commit()
// then drops the old scenes, the files only they use and, through the hooks, the
// application's old part. Without it the guard's end removes what the read added
// (scenes, bookmarks, files, the application's part) and gives back the old.
class ProjectOpenGuard
{
public:
    ProjectOpenGuard(Document& document, const ProjectFileHooks& hooks);
    ~ProjectOpenGuard();
    Q_DISABLE_COPY(ProjectOpenGuard)

    void commit();

private:
    Document& mDocument;
    QList<qsptr<Canvas>> mScenes;
    QList<QSharedPointer<FileCacheHandler>> mFiles;
    // each file's users before the read
    QList<int> mFileUsers;
    std::optional<DocumentReadGuard> mRead;
    std::unique_ptr<ReplacedProjectPart> mApplication;
    bool mCommitted = false;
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
