/*
 * Holds the strong references that keep file handlers registered, announces each arrival and
 * departure, and lets a newer registry stand in for an older one through sInstance.
 */
#include "fileshandler.h"

FilesHandler* FilesHandler::sInstance = nullptr;

FilesHandler::FilesHandler() : mPrevious(sInstance)
{
    sInstance = this;
}

FilesHandler::~FilesHandler()
{
    // Only the current registry hands back; one destroyed while another stands in leaves sInstance
    // alone.
    if (sInstance == this)
        sInstance = mPrevious;
}

bool FilesHandler::sSetUp(FileCacheHandler* const handler, const QString& path)
{
    try {
        handler->setPath(path);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
        return false;
    }
    return true;
}

void FilesHandler::add(const QSharedPointer<FileCacheHandler>& handler)
{
    mHandlers << handler;
    // the first connection: the registry lets go before any reference reacts
    connect(handler.get(), &FileCacheHandler::deleteApproved, this,
            &FilesHandler::removeFileHandler);
    emit addedCacheHandler(handler.get());
}

bool FilesHandler::removeFileHandler(const QSharedPointer<FileCacheHandler>& handler)
{
    const int index = mHandlers.indexOf(handler);
    if (index < 0)
        return false;
    mHandlers.removeAt(index);
    emit removedCacheHandler(handler.get());
    return true;
}

void FilesHandler::clear()
{
    // The copy keeps the loop and each handler valid while removeFileHandler shrinks mHandlers and
    // then emits the handler's pointer.
    const auto handlers = mHandlers;
    for (const auto& handler : handlers)
        removeFileHandler(handler);
}
