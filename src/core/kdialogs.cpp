/*
 * Sets up Qt file dialogs, runs them modally and turns the outcome into plain paths. Each kDialogs
 * function builds a FileDialog on the stack, sets modes and filter on its dialog member, then
 * calls run(), or runForOne() where one path is wanted. Both end in ModalHooks::sExecFileDialog,
 * so the options have to be set before that call. The icon provider is made anew with each dialog.
 */
#include "kdialogs.h"

#include "Private/ksettings.h"
#include "modalhooks.h"

#include <QFileDialog>

klIconProvider::klIconProvider()
{
    // Without a settings instance mAppIcon stays a null icon.
    if (kSettings::sInstance)
        mAppIcon = QIcon(kSettings::sIconsDir() + "/kelo.png");
}

QIcon klIconProvider::icon(const QFileInfo& info) const
{
    const QString name = info.fileName();
    // The comparison is case-sensitive: "a.kl" matches, while "a.KL" gets the base class's icon.
    if (name.endsWith(".kl") || name.endsWith(".xkl"))
        return mAppIcon;
    return QFileIconProvider::icon(info);
}

namespace {

// The provider is declared first so that it outlives the dialog, which only
// borrows it.
struct FileDialog
{
    FileDialog(const QString& title, const QString& directory) : dialog(nullptr, title, directory)
    {
        dialog.setIconProvider(&icons);
    }

    QStringList run()
    {
        const int result = ModalHooks::sExecFileDialog(dialog);
        if (result != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }
    QString runForOne()
    {
        const QStringList paths = run();
        // first() needs a non-empty list, and a cancelled run gives an empty one.
        return paths.isEmpty() ? QString() : paths.first();
    }

    klIconProvider icons;
    QFileDialog dialog;
};
} // namespace

QString kDialogs::openFile(const QString& title, const QString& directory, const QString& filter)
{
    FileDialog d(title, directory);
    d.dialog.setNameFilter(filter);
    return d.runForOne();
}

QStringList kDialogs::openFiles(const QString& title, const QString& directory,
                                const QString& filter)
{
    FileDialog d(title, directory);
    d.dialog.setFileMode(QFileDialog::ExistingFiles);
    d.dialog.setNameFilter(filter);
    return d.run();
}

QString kDialogs::openDir(const QString& title, const QString& directory)
{
    FileDialog d(title, directory);
    d.dialog.setFileMode(QFileDialog::Directory);
    // Qt heeds this option only in Directory mode, which the line before sets.
    d.dialog.setOption(QFileDialog::ShowDirsOnly);
    return d.runForOne();
}

QString kDialogs::saveFile(const QString& title, const QString& directory, const QString& filter)
{
    FileDialog d(title, directory);
    d.dialog.setAcceptMode(QFileDialog::AcceptSave);
    d.dialog.setFileMode(QFileDialog::AnyFile);
    d.dialog.setNameFilter(filter);
    return d.runForOne();
}
