/*
 * Keeps a file handler's path, missing flag and once-only error reporting, and leaves the loading
 * itself to the subclass's reload. A new path and a reload action follow the same order: clear the
 * report flag, check the file, reload, then signal.
 */
#include "filecachehandler.h"

#include "modalhooks.h"

#include <QFileInfo>

void FileCacheHandler::setPath(const QString& path)
{
    if (path == mPath)
        return;
    mPath = path;
    mReported = false;
    // reload may consult fileMissing, as ImageFileHandler does, so the flag has to be fresh by
    // then.
    updateFileMissing();
    reload();
    emit pathChanged(path);
}

void FileCacheHandler::updateFileMissing()
{
    mFileMissing = !QFileInfo::exists(mPath);
}

void FileCacheHandler::reloadAction()
{
    mReported = false;
    updateFileMissing();
    reload();
    emit reloaded();
}

bool FileCacheHandler::deleteAction()
{
    if (mUserCount > 0) {
        const QString text = QString("Are you sure you want to delete %1 object(s) referencing "
                                     "\"%2\"?")
                                 .arg(mUserCount)
                                 .arg(mPath);
        const int cancel = 0;
        // Index 1 is Delete in the button list; any other answer keeps the file.
        if (ModalHooks::sQuestion(nullptr, "Delete", text, {"Cancel", "Delete"}, cancel) != 1)
            return false;
    }
    emit deleteApproved(ref<FileCacheHandler>());
    return true;
}

void FileCacheHandler::replaceWith(const QString& chosen, bool (*const accepts)(const QString&))
{
    // An empty choice leaves the present path in place, and accepts is asked only about a path
    // that exists.
    if (chosen.isEmpty() || !QFileInfo::exists(chosen) || !accepts(chosen))
        return;
    try {
        setPath(chosen);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void FileCacheHandler::reportOnce(const std::exception_ptr& error)
{
    if (mReported || !error)
        return;
    mReported = true;
    gPrintExceptionCritical(error);
}

void FileCacheHandler::reportOnce(const QString& text)
{
    if (mReported)
        return;
    mReported = true;
    gPrintException(text);
}
