#ifndef IMPORTERS_H
#define IMPORTERS_H

#include "importhandler.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// Project files of either format, imported into the open project beside its scenes
// through the one main window; they make no box.
// The window that owns the project passes how it loads a file, so that this stays below it.
using ProjectLoader = std::function<void(const QString& path)>;

class kXklImporter : public kImporter
{
public:
    explicit kXklImporter(ProjectLoader load) : mLoad(std::move(load)) {}
    bool supports(const QFileInfo& fileInfo) const override;
    qsptr<kBoxOrSound> import(const QFileInfo& fileInfo, Canvas* scene) const override;

private:
    const ProjectLoader mLoad;
};

class klImporter : public kImporter
{
public:
    explicit klImporter(ProjectLoader load) : mLoad(std::move(load)) {}
    bool supports(const QFileInfo& fileInfo) const override;
    qsptr<kBoxOrSound> import(const QFileInfo& fileInfo, Canvas* scene) const override;

private:
    const ProjectLoader mLoad;
};

// An SVG file's shapes as one box, its gradients made in the scene it goes to; a file that
// gives nothing fails, saying why, and leaves the scene as it was.
class kSvgImporter : public kImporter
{
public:
    bool supports(const QFileInfo& fileInfo) const override;
    qsptr<kBoxOrSound> import(const QFileInfo& fileInfo, Canvas* scene) const override;
};

// An OpenRaster file's stacks as layers, its gradients made in the scene it goes to.
class kOraImporter : public kImporter
{
public:
    bool supports(const QFileInfo& fileInfo) const override;
    qsptr<kBoxOrSound> import(const QFileInfo& fileInfo, Canvas* scene) const override;
};

// A Krita file imported as the OpenRaster file Krita converts it to; a conversion that
// fails shows why and imports nothing.
class kKraImporter : public kImporter
{
public:
    bool supports(const QFileInfo& fileInfo) const override;
    qsptr<kBoxOrSound> import(const QFileInfo& fileInfo, Canvas* scene) const override;
};

// A Krita file converted to OpenRaster by Krita itself, in a folder of its own that goes
// with this object, whatever happened.
class KritaExport
{
public:
    // how long Krita may take
    static int sTimeoutMs;

    // Runs the program of the "krita" setting on the file, its arguments passed as they
    // are. Fails with "Invalid path to Krita executable." for an empty setting; a run that
    // does not start, times out or exits with an error shows the conversion message and
    // gives an empty path.
    explicit KritaExport(const QString& kraPath);

    // the converted file, empty when the conversion failed
    const QString& oraPath() const { return mOraPath; }

private:
    QTemporaryDir mDir;
    QString mOraPath;
};

#endif // IMPORTERS_H
