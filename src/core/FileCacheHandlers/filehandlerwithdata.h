#ifndef FILEHANDLERWITHDATA_H
#define FILEHANDLERWITHDATA_H

#include "fileshandler.h"

// The registered handler of the path with its data, for an import: a handler that failed
// before is reloaded in case its file came back. Without data it throws the handler's own
// failure, leaving no handler behind that was not there before.
template <class T> T* gFileHandlerWithData(const QString& path, const QString& what)
{
    FilesHandler* const registry = FilesHandler::sInstance;
    if (!registry)
        RuntimeThrow("No file registry to open the " + what + " '" + path + "'");
    const bool known = registry->findFileHandler<T>(path);
    T* const handler = registry->getFileHandler<T>(path);
    if (!handler)
        RuntimeThrow("Could not open the " + what + " '" + path + "'");
    if (known && !handler->getDataHandler())
        handler->reloadAction();
    if (!handler->getDataHandler()) {
        const auto keep = handler->template ref<FileCacheHandler>();
        if (!known)
            registry->removeFileHandler(keep);
        handler->throwLoadError();
    }
    return handler;
}

#endif // FILEHANDLERWITHDATA_H
