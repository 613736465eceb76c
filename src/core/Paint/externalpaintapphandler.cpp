/*
 * Hands one painted frame to an outside paint program and brings each save back. The way out runs
 * from setupFor through writeAndStart to startProcess: the surface is loaded, written as an
 * OpenRaster file and named as the program's last argument. Watching starts once the program has
 * started, and a change then goes through fileChanged and tryReload to apply, which replaces the
 * surface's content. All handlers share one temporary folder, one file watcher and a map from
 * surface to handler, so each filters the watcher's signals by its own path. File stamps decide
 * whether a change is news, and a settle timer separates a half-written file from an unreadable
 * one.
 */
#include "externalpaintapphandler.h"

#include "Ora/creatorora.h"
#include "Ora/importora.h"
#include "Private/Tasks/ktask.h"
#include "Private/ksettings.h"
#include "animatedsurface.h"
#include "document.h"
#include "drawableautotiledsurface.h"
#include "exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <functional>
#include <set>

// Holds plain pointers and owns neither side: a handler takes its own entry out in its destructor.
std::map<DrawableAutoTiledSurface*, ExternalPaintAppHandler*> ExternalPaintAppHandler::sInstances;
QSharedPointer<QTemporaryDir> ExternalPaintAppHandler::sTmpDir;
QSharedPointer<QFileSystemWatcher> ExternalPaintAppHandler::sFileWatcher;

namespace {
// Layers are matched by this name when the file comes back, so writing and reading must use the
// same one.
const QString gPivotName = "Pivot_00";

// A started program goes on when its handler, or kelo, goes (the user's work is in it): its
// process object is kept here, never destroyed at exit, until the program ends.
std::set<QProcess*>& runningPrograms()
{
    static auto* const programs = new std::set<QProcess*>;
    return *programs;
}

QString executableSetting(const ExternalPaintAppHandler::App app)
{
    // Without settings the result is empty, which sCommand turns into an empty command; setupFor
    // and checkAppValid then report that the program could not be opened.
    const kSettings* const settings = kSettings::instance();
    if (!settings)
        return QString();
    switch (app) {
    case ExternalPaintAppHandler::Gimp:
        return settings->gimp;
    case ExternalPaintAppHandler::MyPaint:
        return settings->mypaint;
    case ExternalPaintAppHandler::Krita:
        return settings->krita;
    }
    return QString();
}

// A path (it holds a "/") must be an executable file; a bare name is looked up on PATH.
QString foundProgram(const QString& program)
{
    if (!program.contains('/'))
        return QStandardPaths::findExecutable(program);
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

// When the file was last written, in milliseconds, and its size: a new save changes them.
std::pair<qint64, qint64> fileStamp(const QString& path)
{
    const QFileInfo info(path);
    return {info.lastModified().toMSecsSinceEpoch(), info.size()};
}

// runs once the surface is in memory: at once, or when its load from disk finished
template <class F>
void whenInMemory(DrawableAutoTiledSurface* const surface, QObject* const guard, const F& run)
{
    // No load task, either because the data is in memory or because none was scheduled, means run
    // is called before this function returns. Otherwise it is called later, so callers must not
    // count on either order. The guard is held weakly because the handler can be deleted while the
    // load is pending.
    kTask* const load =
        surface->storesDataInMemory() ? nullptr : surface->scheduleLoadFromTmpFile();
    if (!load)
        return run();
    const QPointer<QObject> alive = guard;
    load->addDependent({[alive, run]() {
                            if (alive)
                                run();
                        },
                        nullptr});
}
} // namespace

// The setting is copied once, so changing it later affects new handlers and not this one.
ExternalPaintAppHandler::ExternalPaintAppHandler(const App app)
    : mApp(app), mExecutable(executableSetting(app))
{
    // Each failed read in tryReload restarts this countdown. With failures at 0 ms and 400 ms it
    // fires once, at 1400 ms.
    mSettle.setSingleShot(true);
    mSettle.setInterval(1000);
    connect(&mSettle, &QTimer::timeout, this, [this]() {
        // the file held still for a second: what does not read now is reported
        try {
            // The result is dropped: this read only finds out whether the file parses. When it
            // does, tryReload reads it again with its stamp checks.
            ImportORA::readOraFileQImage(mFilePath);
        } catch (const std::exception& e) {
            // One report per run of failures: the flag is cleared by the next successful read in
            // tryReload.
            if (!mFailureReported)
                gPrintExceptionCritical(e);
            mFailureReported = true;
            return;
        }
        tryReload();
    });
}

ExternalPaintAppHandler::~ExternalPaintAppHandler()
{
    removeFromInstanceMap();
    // The path is set only after the file was written completely. Before that, the temporary file
    // object alone removes whatever it made.
    if (mFilePath.isEmpty())
        return;
    if (sFileWatcher)
        sFileWatcher->removePath(mFilePath);
    // also when the program replaced the file the temporary file object made
    mFile.reset();
    QFile::remove(mFilePath);
}

QString ExternalPaintAppHandler::appName() const
{
    switch (mApp) {
    case Gimp:
        return "Gimp";
    case MyPaint:
        return "MyPaint";
    case Krita:
        return "Krita";
    }
    return "invalid";
}

bool ExternalPaintAppHandler::checkAppValid() const
{
    const QStringList command = sCommand(mExecutable);
    if (!command.isEmpty()) {
        // This blocks the caller while it waits. A program still running after the wait is killed
        // when the local process object is destroyed.
        QProcess process;
        process.start(command.first(), command.mid(1) << "--version");
        if (process.waitForFinished(3000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return true;
    }
    gPrintException(failureText("Could not open "));
    return false;
}

QString ExternalPaintAppHandler::failureText(const QString& opening) const
{
    return opening + appName() + " using \"" + mExecutable + "\".\nMake sure the path to " +
           appName() + " executable is valid.";
}

QString ExternalPaintAppHandler::sFileName(const QString& boxName)
{
    QString name;
    for (const QChar c : boxName) {
        // Characters outside Latin-1 become 0 here and so fail the test. Each refused character is
        // replaced, not dropped: "Pose 1/é" gives "Pose_1__". Hence only an empty box name ends up
        // as "Paint".
        const char l = c.toLatin1();
        const bool kept = (l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z') ||
                          (l >= '0' && l <= '9') || l == '_' || l == '-';
        name += kept ? c : QChar('_');
    }
    name.truncate(64);
    return name.isEmpty() ? "Paint" : name;
}

QStringList ExternalPaintAppHandler::sCommand(const QString& setting)
{
    // a chosen program whose path holds blanks ("My Apps/paint.AppImage") is taken whole
    if (const QString whole = foundProgram(setting); !whole.isEmpty())
        return {whole};
    // For example, "paint --new" with paint found in /usr/bin gives "/usr/bin/paint" and "--new".
    // Quotes in the setting keep a word with blanks together.
    QStringList command = QProcess::splitCommand(setting);
    if (command.isEmpty())
        return {};
    const QString found = foundProgram(command.first());
    if (found.isEmpty())
        return {};
    command.first() = found;
    return command;
}

ExternalPaintAppHandler* ExternalPaintAppHandler::sHandlerFor(DrawableAutoTiledSurface* surface)
{
    const auto it = sInstances.find(surface);
    return it == sInstances.end() ? nullptr : it->second;
}

void ExternalPaintAppHandler::sCreateTmpDir()
{
    // QTemporaryDir adds its own random part to this name, so two running instances get different
    // folders.
    sTmpDir = QSharedPointer<QTemporaryDir>::create(QDir::tempPath() + "/kelo_paint");
}

void ExternalPaintAppHandler::sCreateFileWatcher()
{
    sFileWatcher = QSharedPointer<QFileSystemWatcher>::create();
}

QString ExternalPaintAppHandler::sExchangeDir()
{
    if (!sTmpDir)
        sCreateTmpDir();
    return sTmpDir->path();
}

void ExternalPaintAppHandler::setEditSurface(DrawableAutoTiledSurface* const surface)
{
    // The old entry goes before the pointer changes. A different handler on the same surface is
    // then deleted, and its destructor clears its map entry and file. This must come before
    // addToInstanceMap, because emplace does not overwrite an existing key.
    removeFromInstanceMap();
    mEditSurface = surface;
    if (const auto old = sHandlerFor(surface); old && old != this)
        delete old;
    addToInstanceMap();
}

void ExternalPaintAppHandler::addToInstanceMap()
{
    if (mRegistered || !mEditSurface)
        return;
    sInstances.emplace(mEditSurface.get(), this);
    mRegistered = true;
}

void ExternalPaintAppHandler::removeFromInstanceMap()
{
    if (!mRegistered)
        return;
    // Searched by handler and not by surface, so the entry is found even when mEditSurface has
    // become null.
    for (auto it = sInstances.begin(); it != sInstances.end(); ++it) {
        if (it->second == this) {
            sInstances.erase(it);
            break;
        }
    }
    mRegistered = false;
}

bool ExternalPaintAppHandler::reassingTmpFile()
{
    // Needs the shared watcher to exist, which holds because fileChanged is connected only after
    // setupSuccess made it.
    if (!QFileInfo::exists(mFilePath))
        return false;
    if (!sFileWatcher->files().contains(mFilePath))
        sFileWatcher->addPath(mFilePath);
    return true;
}

void ExternalPaintAppHandler::setupFor(AnimatedSurface* const surface, const QString& name)
{
    mName = sFileName(name);
    mSurface = surface;
    // The animated surface now owns the handler. Failures from here on use deleteLater, since the
    // caller still holds the pointer.
    setParent(surface);
    if (sCommand(mExecutable).isEmpty()) {
        gPrintException(failureText("Could not open "));
        return deleteLater();
    }
    DrawableAutoTiledSurface* const edited = surface->getCurrentSurface();
    setEditSurface(edited);
    whenInMemory(edited, this, [this]() { writeAndStart(); });
}

void ExternalPaintAppHandler::writeAndStart()
{
    DrawableAutoTiledSurface* const surface = mEditSurface.get();
    if (!surface)
        return deleteLater();
    // Taken together with the image: tryReload needs the grid position that belongs to these very
    // pixels, even if the grid has grown by then.
    mOffset = surface->zeroTilePos();
    const QImage image = surface->toImage(true);
    const QString frame = QString::number(mSurface->anim_getCurrentRelFrame());
    mFile = QSharedPointer<QTemporaryFile>::create(sExchangeDir() + "/" + mName + "_" + frame +
                                                   "XXXXXX.ora");
    try {
        if (!mFile->open())
            RuntimeThrow("Could not create the exchange file: " + mFile->errorString());
        OraImageQ ora;
        ora.width = image.width();
        ora.height = image.height();
        const auto stack = std::make_shared<OraStackQ>();
        stack->name = "Root";
        const auto layer = std::make_shared<OraLayerPNGQ>();
        layer->name = mName;
        layer->src = "data/" + mName + ".png";
        layer->image = image;
        layer->selected = true;
        // A small marker layer stored beside the picture. If the program enlarges the canvas and
        // shifts its layers, the marker shifts too, and tryReload subtracts its position to cancel
        // the shift.
        const auto pivot = std::make_shared<OraLayerPNGQ>();
        pivot->name = gPivotName;
        pivot->src = "data/pivot_00.png";
        pivot->image = QImage(5, 5, QImage::Format_RGBA8888_Premultiplied);
        pivot->image.fill(Qt::red);
        pivot->visible = false;
        pivot->locked = true;
        stack->children << layer << pivot;
        ora.children << stack;
        CreatorOra::save(mFile.get(), ora, false);
    } catch (...) {
        mFile->close();
        try {
            gThrowNested("Error while saving ora file.");
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
        return deleteLater();
    }
    mFile->close();
    mFilePath = QFileInfo(mFile->fileName()).absoluteFilePath();
    // Stamped after closing, so a late notice about this first write is not mistaken for a save by
    // the program.
    mReadStamp = fileStamp(mFilePath);
    startProcess(sCommand(mExecutable));
}

void ExternalPaintAppHandler::startProcess(const QStringList& command)
{
    // It has no parent, so deleting the handler does not kill the program. Connections with the
    // handler as context end with it, while those with the process as context go on and do the
    // cleanup.
    const auto process = new QProcess();
    runningPrograms().insert(process);
    connect(process, &QObject::destroyed, [process]() { runningPrograms().erase(process); });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::started, this, &ExternalPaintAppHandler::setupSuccess);
    connect(process, &QProcess::errorOccurred, this, [this](const QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return gPrintException(failureText("Error occurred while running "));
        gPrintException(failureText("Could not open "));
        deleteLater();
    });
    // A program that failed to start emits no finished signal, so the process object has to be
    // released here.
    connect(process, &QProcess::errorOccurred, process, [process](const QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            process->deleteLater();
    });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
            &QObject::deleteLater);
    // the path is one argument whatever it holds: no shell reads it
    process->start(command.first(), command.mid(1) << mFilePath);
}

void ExternalPaintAppHandler::setupSuccess()
{
    if (!sFileWatcher)
        sCreateFileWatcher();
    sFileWatcher->addPath(mFilePath);
    connect(sFileWatcher.get(), &QFileSystemWatcher::fileChanged, this,
            &ExternalPaintAppHandler::fileChanged);
}

void ExternalPaintAppHandler::fileChanged(const QString& path)
{
    // The watcher is shared, so changes to other handlers' files arrive here too.
    if (path != mFilePath)
        return;
    if (!mEditSurface)
        return deleteLater();
    // a file replaced by a rename is watched no more: watched again once it is back
    if (reassingTmpFile())
        return tryReload();
    // Some programs delete the file before writing the new one, so it gets a second to reappear.
    // If it is still missing, the handler goes.
    QTimer::singleShot(1000, this, [this]() {
        if (!reassingTmpFile())
            return deleteLater();
        tryReload();
    });
}

void ExternalPaintAppHandler::tryReload()
{
    if (!mEditSurface)
        return deleteLater();
    // One save is told more than once (as it is written, its mode set after it): read once.
    const auto stamp = fileStamp(mFilePath);
    if (stamp == mReadStamp)
        return;
    std::shared_ptr<OraImageQ> ora;
    try {
        ora = ImportORA::readOraFileQImage(mFilePath);
    } catch (const std::exception&) {
        // the program may still be writing: read again at the next change
        mSettle.start();
        return;
    }
    // written again during the read: the change that did it reads the file whole
    if (fileStamp(mFilePath) != stamp)
        return;
    mSettle.stop();
    mReadStamp = stamp;
    mFailureReported = false;
    // Position is minus the offset, minus the pivot, plus the layer. With an offset of 64 and a
    // canvas widened by 10 on the left, pivot and layer both sit at 10, giving -64 - 10 + 10 =
    // -64: nothing moved. A layer dragged 5 further sits at 15 and gives -59.
    QPoint position = -mOffset;
    QImage image;
    bool imageFound = false;
    bool pivotFound = false;
    std::function<void(const QList<std::shared_ptr<OraElement>>&)> visit;
    visit = [&](const QList<std::shared_ptr<OraElement>>& children) {
        for (const auto& child : children) {
            if (child->type == OraElementType::stack) {
                visit(static_cast<OraStackQ*>(child.get())->children);
            } else if (child->type == OraElementType::layerPNG) {
                const auto layer = static_cast<OraLayerPNGQ*>(child.get());
                if (layer->name == gPivotName) {
                    position -= QPoint(layer->x, layer->y);
                    pivotFound = true;
                } else if (layer->name == mName) {
                    position += QPoint(layer->x, layer->y);
                    image = layer->image;
                    imageFound = true;
                }
            }
        }
    };
    visit(ora->children);
    // The surface stays untouched here. The stamp is already recorded, so the same file is not
    // tried again until its next save.
    if (!imageFound)
        return gPrintException("Could not find the image layer");
    // Without the marker a shift of the canvas cannot be told, so the picture is still loaded but
    // not moved.
    if (!pivotFound)
        gPrintException("Could not find the pivot layer");
    // a picture the layers put past the largest surface would not open again
    try {
        if (pivotFound)
            AutoTilesData::sCheckPlaced(position.x(), position.y(), image.size());
    } catch (const std::exception& e) {
        return gPrintExceptionCritical(e);
    }
    DrawableAutoTiledSurface* const surface = mEditSurface.get();
    // Captured by value because the load may finish after this function has returned; copying a
    // QImage shares its pixels.
    whenInMemory(surface, this,
                 [this, image, position, pivotFound]() { apply(image, position, pivotFound); });
}

void ExternalPaintAppHandler::apply(const QImage& image, const QPoint& position,
                                    const bool pivotFound)
{
    DrawableAutoTiledSurface* const surface = mEditSurface.get();
    // Checked again, as the surface may have gone while its data was loading.
    if (!surface || !mSurface)
        return deleteLater();
    // Loading and moving happen inside one replacement, so undo takes both back together.
    mSurface->replaceContent(surface, "Load Image", [&](DrawableAutoTiledSurface& target) {
        target.loadPixmap(image);
        if (pivotFound)
            target.move(position.x(), position.y());
    });
    // one step per reload
    if (Document::sInstance)
        Document::sInstance->actionFinished();
    emit reloaded();
}
