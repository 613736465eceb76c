/*
 * Keeps each data handler in a static list from construction to destruction, and moves one to a
 * new path by dropping its old content, letting the subclass adapt, then signalling.
 */
#include "filedatacachehandler.h"

#include <QFile>

QList<FileDataCacheHandler*> FileDataCacheHandler::sDataHandlers;

FileDataCacheHandler::FileDataCacheHandler()
{
    sDataHandlers << this;
}

FileDataCacheHandler::~FileDataCacheHandler()
{
    sDataHandlers.removeOne(this);
}

void FileDataCacheHandler::setFilePath(const QString& path)
{
    // Set first because afterSourceChanged may read it through getFilePath.
    mFilePath = path;
    mFileMissing = !QFile::exists(path);
    clearCache();
    mFileMissing = !QFile::exists(path);
    afterSourceChanged();
    emit sourceChanged();
}

bool FileDataCacheHandler::sSetUp(FileDataCacheHandler* const handler, const QString& path)
{
    try {
        handler->setFilePath(path);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
        return false;
    }
    return true;
}
