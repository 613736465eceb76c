/*
 * Opens, saves, reverts and imports projects, and asks the questions that come before one is
 * dropped. An open loads the new project beside the old one under guards, and only a successful
 * read commits them; otherwise their end undoes the read. A save picks the format by suffix and
 * updates the project's path and marks only after the write succeeded. The readers and writers in
 * ProjectFileIO reach the window's layouts, render jobs and thumbnail through the hooks built
 * here. The document's path, mRecoveredFrom and the changed mark are the shared state from which
 * the title, the dialogs' folder and Revert's target are derived.
 */
#include "mainwindow.h"

#include "GUI/reported.h"
#include "Private/ksettings.h"
#include "Private/projectfileio.h"
#include "Render/renderqueue.h"
#include "actions.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "document.h"
#include "exceptions.h"
#include "fileextensions.h"
#include "kdialogs.h"
#include "layouthandler.h"
#include "modalhooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

// Keeps what follows the last slash: "/home/ann/kite.kl" gives "kite.kl". With no slash
// lastIndexOf is -1, so mid(0) returns the whole text.
QString documentName(const QString& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// "kl" or "xkl", compared exactly; anything else fails
QString projectSuffix(const QString& path)
{
    // Only the part after the last dot counts: "kite.v2.kl" gives "kl", while "kite.KL" and a name
    // without a dot throw.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix != "kl" && suffix != "xkl")
        RuntimeThrow("Unrecognized file extension " + suffix);
    return suffix;
}

// The window 256 pixels wide, for the archive's thumbnail.
QImage windowThumbnail(QWidget& window)
{
    // qMax keeps the division valid for a window of zero width. A 1920 by 1080 window gives a
    // scale of 0.1333 and a picture of 256 by 144.
    const double scale = 256.0 / qMax(1, window.width());
    const auto halfUp = [](const double v) { return int(std::floor(v + 0.5)); };
    QImage picture(halfUp(window.width() * scale), halfUp(window.height() * scale),
                   QImage::Format_RGB32);
    // A new QImage holds uninitialized pixels, so whatever the window does not paint would
    // otherwise be noise.
    picture.fill(Qt::black);
    {
        // The painter lives in its own block so that it has finished with the picture before the
        // conversion reads it.
        QPainter painter(&picture);
        painter.scale(scale, scale);
        window.render(&painter, QPoint(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return picture.convertToFormat(QImage::Format_RGB888);
}

// The window's part of a project being read: its layouts and render jobs. Unless
// committed, its end takes back the layouts and jobs the read added; a commit that
// replaces the project drops the old ones too, the scene layouts with their scenes.
class WindowReadGuard : public ReplacedProjectPart
{
public:
    using Old = RenderQueue::ReadGuard::Old;
    // Must be constructed before the read starts: the custom layouts listed here are the ones a
    // replacing commit later removes, so a layout read earlier would count as old.
    WindowReadGuard(MainWindow& window, const LayoutReadGuard::Span span, const Old old)
        : mLayouts(*window.layoutHandler()), mOld(old), mLayoutGuard(mLayouts, span),
          mJobs(window.renderQueue(), old)
    {
        for (int i = 0; i < mLayouts.customCount(); i++)
            mCustom << &mLayouts.layoutAt(i);
    }

    void commit() override
    {
        // Both guards are committed first, so that from here on their end no longer takes back
        // what was read.
        mLayoutGuard.commit();
        mJobs.commit();
        if (mOld == Old::kept)
            return;
        // Runs from the back because a removal shifts the later indexes. With old layouts A and B
        // and a newly read C, index 2 stays, then 1 and 0 go.
        for (int i = mLayouts.customCount() - 1; i >= 0; i--) {
            if (mCustom.contains(&mLayouts.layoutAt(i)))
                mLayouts.remove(i);
        }
    }

private:
    // Declared ahead of mLayoutGuard, which is built from it; members are initialized in the order
    // of declaration.
    LayoutHandler& mLayouts;
    const Old mOld;
    LayoutReadGuard mLayoutGuard;
    RenderQueue::ReadGuard mJobs;
    // Layouts that were there before the read. The pointers are only compared, not followed.
    QList<const LayoutData*> mCustom;
};

using ProjectLoad = void (*)(Document&, const QString&, const ProjectFileHooks&);

// Throws on an unknown suffix, so a caller that asks for the loader first fails before it has
// touched the project.
ProjectLoad projectLoad(const QString& path)
{
    return projectSuffix(path) == "kl" ? &ProjectFileIO::loadKl : &ProjectFileIO::loadXkl;
}

// Reads a project beside what is open. The document takes back what a failed read made
// of it; the layouts and jobs the read added go here.
void readProject(MainWindow& window, const QString& path, const ProjectLoad load,
                 const ProjectFileHooks& hooks)
{
    // If load throws, the guard ends uncommitted and removes the layouts and jobs read so far.
    WindowReadGuard guard(window, LayoutReadGuard::Span::project, WindowReadGuard::Old::kept);
    load(window.document(), path, hooks);
    guard.commit();
    window.layoutHandler()->focusCurrentCanvas();
    // Comes after the commit, so a file that failed to load does not enter the recent list.
    window.addRecentFile(path);
}

} // namespace

// The callbacks capture this window, so the hooks must not be used after it is gone.
ProjectFileHooks MainWindow::projectFileHooks()
{
    ProjectFileHooks hooks;
    mLayoutHandler->setProjectFileHooks(hooks);
    hooks.writeRenderQueue = [this](kWriteStream& dst) { mRenderQueue->write(dst); };
    hooks.readRenderQueue = [this](kReadStream& src) { mRenderQueue->read(src); };
    hooks.thumbnail = [this] { return windowThumbnail(*this); };
    // Made for replacing a project: Old::dropped lets its commit remove the earlier custom
    // layouts, whereas the guard in readProject uses Old::kept and leaves them.
    hooks.guardReplaced = [this] {
        return std::make_unique<WindowReadGuard>(*this, LayoutReadGuard::Span::layouts,
                                                 WindowReadGuard::Old::dropped);
    };
    return hooks;
}

QString MainWindow::dialogDirectory() const
{
    const QString& path = mDocument.getPath();
    // the folder only: the file itself is not offered to be written over
    if (path.isEmpty() && !mRecoveredFrom.isEmpty())
        return QFileInfo(mRecoveredFrom).path();
    return path.isEmpty() ? QDir::homePath() : path;
}

QString MainWindow::projectName() const
{
    // Tested before the document's path, which is empty for a recovered copy and would give
    // "Untitled". A copy of "kite.kl" reads "kite.kl (recovered)".
    if (!mRecoveredFrom.isEmpty())
        return tr("%1 (recovered)").arg(documentName(mRecoveredFrom));
    const QString& path = mDocument.getPath();
    return path.isEmpty() ? tr("Untitled") : documentName(path);
}

QString MainWindow::revertPath() const
{
    return mRecoveredFrom.isEmpty() ? mDocument.getPath() : mRecoveredFrom;
}

// Does not ask about unsaved changes or a running render; openFileDialog and the recent menu call
// askToDropProject before they come here.
void MainWindow::openFile(const QString& path)
{
    // a failed open leaves the project as it was, its changed mark too
    const bool changed = mChangedSinceSaving;
    if (!gReported([&]() { readInPlaceOfProject(path); }))
        setFileChangedSinceSaving(changed);
    mDocument.actionFinished();
}

// The project is read beside the open one, which goes only once the read succeeded: a
// failed open leaves everything as it was. A read that had to leave parts out opens as a
// changed copy with no path, so that saving it cannot put it over the file that still
// holds those parts.
void MainWindow::readInPlaceOfProject(const QString& path)
{
    // Chosen before the guard exists, so an unknown suffix throws with nothing to undo.
    const ProjectLoad load = projectLoad(path);
    ProjectFileHooks hooks = projectFileHooks();
    QString leftOut;
    QString leftOutDetails;
    // Must be set before the read, which reports through it. A text that is still empty afterwards
    // means the file was read whole.
    hooks.partsLeftOut = [&](const QString& text, const QString& details) {
        leftOut = text;
        leftOutDetails = details;
    };
    // Has to span the whole read: when readProject throws, this guard ends without its commit and
    // the open project stays.
    ProjectOpenGuard guard(mDocument, hooks);
    readProject(*this, path, load, hooks);
    guard.commit();
    // Just one of the two is set: a whole read sets the document's path and clears mRecoveredFrom,
    // a partial one does the reverse. An empty path is what makes Save ask for a name.
    mRecoveredFrom = leftOut.isEmpty() ? QString() : path;
    mDocument.setPath(leftOut.isEmpty() ? path : QString());
    setFileChangedSinceSaving(!leftOut.isEmpty());
    // Last of the updates, because the title is put together from the path, mRecoveredFrom and the
    // changed mark.
    updateTitle();
    if (leftOut.isEmpty())
        return;
    gPrintException(false,
                    leftOut + "\n\n" +
                        tr("The project opened as a recovered copy: Save asks for a new name, "
                           "so that the file keeps all it holds."),
                    leftOutDetails);
}

void MainWindow::openFileDialog()
{
    if (!askToDropProject())
        return;
    // Also turns the key routing off, and hideDimOverlay turns it on again. A return between the
    // two would leave the window dimmed and its keys dead, so a cancelled dialog runs through to
    // the end too.
    showDimOverlay();
    const QString path =
        kDialogs::openFile(tr("Open File", "OpenDialog_Title"), dialogDirectory(),
                           tr("kelo Files %1", "OpenDialog_FileType").arg("(*.kl *.xkl)"));
    if (!path.isEmpty())
        openFile(path);
    hideDimOverlay();
}

void MainWindow::revert()
{
    // a project never saved has no file to go back to
    const QString path = revertPath();
    // Only a running render is asked about; unsaved changes are what Revert discards, so there is
    // no save question.
    if (path.isEmpty() || !askToStopRender())
        return;
    openFile(path);
}

void MainWindow::save()
{
    saveProject();
}

bool MainWindow::saveProject()
{
    const QString path = mDocument.getPath();
    // True for a project never saved and for a recovered copy alike; both go through the file
    // dialog.
    if (path.isEmpty())
        return saveProjectAs(true);
    return saveProjectFile(path, true);
}

void MainWindow::saveFile(const QString& path, const bool setPath)
{
    saveProjectFile(path, setPath);
}

bool MainWindow::saveProjectFile(const QString& path, const bool setPath)
{
    const bool saved = gReported([&]() {
        if (projectSuffix(path) == "kl") {
            saveToFile(path);
        } else {
            saveToFileXKL(path);
            if (const auto dialogs = DialogsInterface::instance())
                dialogs->displayMessageToUser(
                    tr("Please note that the XKL format is still in the testing phase."));
        }
    });
    // After a failed write the path, the recovered mark and the changed mark stay as they were,
    // and askForSaving passes the false on so that the project is not dropped.
    if (!saved)
        return false;
    if (setPath) {
        // Once the copy has a file of its own it is no longer a recovered one. This must precede
        // updateTitle, which would still show "(recovered)".
        mRecoveredFrom.clear();
        mDocument.setPath(path);
        updateTitle();
    }
    setFileChangedSinceSaving(false);
    return true;
}

void MainWindow::saveFileAs(const bool setPath)
{
    saveProjectAs(setPath);
}

bool MainWindow::saveProjectAs(const bool setPath)
{
    disableEventFilter();
    QString path =
        kDialogs::saveFile(tr("Save File", "SaveDialog_Title"), dialogDirectory(),
                           tr("kelo Files %1", "SaveDialog_FileType").arg("(*.kl *.xkl)"));
    enableEventFilter();
    if (path.isEmpty())
        return false;
    // The comparison is case-sensitive: "kite" becomes "kite.kl", and "kite.KL" becomes
    // "kite.KL.kl". The suffix added here is one projectSuffix accepts.
    if (!path.endsWith(".xkl") && !path.endsWith(".kl"))
        path += ".kl";
    return saveProjectFile(path, setPath);
}

// Writes through saveToFile rather than saveProjectFile, so the project keeps its path and its
// changed mark.
void MainWindow::saveBackup()
{
    const QString& path = mDocument.getPath();
    const QString dir = path.isEmpty() ? QDir::homePath() : QFileInfo(path).path();
    const QString backupDir = dir + "/backup";
    QString candidate;
    // Takes the lowest free number, so existing backups are not overwritten: with backup_1.kl and
    // backup_3.kl present the next is backup_2.kl. If the folder does not exist yet, number 1 is
    // free at once.
    for (int n = 1;; n++) {
        candidate = backupDir + QString("/backup_%1.kl").arg(n);
        if (!QFile::exists(candidate))
            break;
    }
    gReported([&]() {
        if (!QDir().mkpath(backupDir))
            RuntimeThrow("Could not create the folder " + backupDir + ".");
        saveToFile(candidate);
    });
}

bool MainWindow::askForSaving()
{
    if (!mChangedSinceSaving)
        return true;
    const QString name = projectName();
    const int answer = ModalHooks::sQuestion(
        this, tr("Save", "AskSaveDialog_Title"),
        tr("Save changes to document \"%1\"?", "AskSaveDialog_Question").arg(name),
        {tr("Close without saving", "AskSaveDialog_Button"), tr("Cancel", "AskSaveDialog_Button"),
         tr("Save", "AskSaveDialog_Button")},
        0);
    // Answers are positions in the button list: 0 closes without saving, 1 cancels, 2 saves.
    // Cancelling the file dialog that Save may open also ends in false.
    if (answer == 1)
        return false;
    if (answer == 2)
        // only a written project may be discarded
        return saveProject();
    return true;
}

bool MainWindow::askToStopRender()
{
    if (mRenderQueue->runState() == RenderQueue::RunState::idle)
        return true;
    const int answer = ModalHooks::sQuestion(
        this, tr("Render", "AskStopRenderDialog_Title"),
        tr("\"%1\" is being rendered. Stop the render?", "AskStopRenderDialog_Question")
            .arg(projectName()),
        {tr("Stop Render", "AskStopRenderDialog_Button"),
         tr("Cancel", "AskStopRenderDialog_Button")},
        1);
    // Only button 0, "Stop Render", lets the caller go on.
    return answer == 0;
}

bool MainWindow::askToDropProject()
{
    // the render stops only once both answers let the caller go on: clearAll stops it
    return askToStopRender() && askForSaving();
}

bool MainWindow::closeProject()
{
    if (!askToDropProject())
        return false;
    clearAll();
    return true;
}

void MainWindow::addRecentFile(const QString& path)
{
    // A path already listed moves to the front instead of appearing twice.
    mRecentFiles.removeOne(path);
    // Trimming comes before the prepend, so up to ten older paths stay and the list holds at most
    // eleven.
    while (mRecentFiles.count() > 10)
        mRecentFiles.removeLast();
    mRecentFiles.prepend(path);
    updateRecentMenu();
    QFile file(kSettings::sSettingsDir() + "/recent");
    // If the file cannot be written, the list in memory and the menu are still up to date.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return;
    QTextStream stream(&file);
    for (const QString& recent : mRecentFiles)
        stream << recent << '\n';
}

void MainWindow::updateRecentMenu()
{
    // The list can change while there is no menu yet.
    if (!mRecentMenu)
        return;
    mRecentMenu->clear();
    const QString home = QDir::homePath();
    for (const QString& path : mRecentFiles) {
        // a plain prefix test: "/home/anna" under "/home/ann" reads "~a"
        const QString text = path.startsWith(home) ? "~" + path.mid(home.size()) : path;
        // opening a recent project asks for saving as "Open..." does
        mRecentMenu->addAction(text, this, [this, path] {
            // The path is captured by value, since the list may be reordered or trimmed before the
            // entry is chosen.
            if (askToDropProject())
                openFile(path);
        });
    }
}

void MainWindow::updateTitle()
{
    // A changed "kite.kl" reads "kite.kl* - kelo", a new unchanged project "Untitled - kelo".
    setWindowTitle(projectName() + (mChangedSinceSaving ? "*" : "") + " - kelo");
    // the title follows every change of the path: so does what Revert goes back to
    if (mRevertEntry)
        mRevertEntry->setEnabled(!revertPath().isEmpty());
}

// The reader is fixed here, so the suffix is not checked as it is in openFile.
void MainWindow::loadKLFile(const QString& path)
{
    readProject(*this, path, &ProjectFileIO::loadKl, projectFileHooks());
}

void MainWindow::loadXklFile(const QString& path)
{
    readProject(*this, path, &ProjectFileIO::loadXkl, projectFileHooks());
}

void MainWindow::saveToFile(const QString& path)
{
    ProjectFileIO::saveKl(mDocument, path, projectFileHooks());
    // Reached only when the write did not throw.
    addRecentFile(path);
}

void MainWindow::saveToFileXKL(const QString& path)
{
    ProjectFileIO::saveXkl(mDocument, path, projectFileHooks());
    addRecentFile(path);
}

void MainWindow::importFile()
{
    // The lists are joined as they are, so the space between two patterns has to come from the
    // lists themselves.
    const QString filter = "(*.kl *.xkl *.svg " + FileExtensions::videoFilters() +
                           FileExtensions::imageFilters() + FileExtensions::layersFilters() +
                           FileExtensions::soundFilters() + ")";
    for (const QString& path : chooseFiles(tr("Import File(s)", "ImportDialog_Title"),
                                           tr("Files %1", "ImportDialog_FileTypes").arg(filter))) {
        // Reported file by file, so one that fails does not keep the others from being imported.
        gReported([&]() { mActions.importFile(path); });
    }
}

void MainWindow::linkFile()
{
    for (const QString& path :
         chooseFiles(tr("Link File", "LinkDialog_Title"),
                     tr("Files %1", "LinkDialog_FileType").arg("(*.svg *.ora *.kra)"))) {
        gReported([&]() { mActions.linkFile(path); });
    }
}

// Returns an empty list when nothing was chosen, and the callers' loops then do nothing.
QStringList MainWindow::chooseFiles(const QString& title, const QString& filter)
{
    disableEventFilter();
    const QStringList paths = kDialogs::openFiles(title, dialogDirectory(), filter);
    enableEventFilter();
    QStringList chosen;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            chosen << path;
    }
    return chosen;
}

void MainWindow::importImageSequence()
{
    disableEventFilter();
    const QString dir = kDialogs::openDir(tr("Import Image Sequence", "ImportSequenceDialog_Title"),
                                          dialogDirectory());
    // Routing is back on before the early return, so a cancelled dialog does not leave the keys
    // off.
    enableEventFilter();
    if (dir.isEmpty())
        return;
    // The folder goes to the same importer as a single file.
    gReported([&]() { mActions.importFile(dir); });
}
