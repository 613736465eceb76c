#ifndef IMPORTHANDLER_H
#define IMPORTHANDLER_H

#include "smartPointers/selfref.h"

#include <QFileInfo>
#include <QList>

#include <memory>

class Canvas;
class kBoxOrSound;

// A reader of one kind of file that the application registers.
class kImporter
{
public:
    virtual ~kImporter() = default;

    virtual bool supports(const QFileInfo& fileInfo) const = 0;
    // null when the file made no object (a whole project, for one)
    virtual qsptr<kBoxOrSound> import(const QFileInfo& fileInfo, Canvas* scene) const = 0;
};

// Hands a file to the first registered importer that supports it.
class ImportHandler
{
public:
    ImportHandler();
    ~ImportHandler();
    Q_DISABLE_COPY(ImportHandler)

    static ImportHandler* sInstance;

    void addImporter(const std::shared_ptr<kImporter>& importer) { mImporters << importer; }

    // Fails for a missing file, for a file no importer supports, and when the
    // chosen importer fails; no later importer is asked then.
    qsptr<kBoxOrSound> import(const QString& path, Canvas* scene) const;

private:
    QList<std::shared_ptr<kImporter>> mImporters;
};

#endif // IMPORTHANDLER_H
