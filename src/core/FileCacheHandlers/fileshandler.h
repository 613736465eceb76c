#ifndef FILESHANDLER_H
#define FILESHANDLER_H

#include "filecachehandler.h"

#include <QList>

// The registry of the project's external files: one handler per path and type, owned
// here. Whoever holds the one instance (the main window; the tests' top level) makes it.
class FilesHandler : public QObject
{
    Q_OBJECT
public:
    FilesHandler();
    ~FilesHandler() override;
    Q_DISABLE_COPY(FilesHandler)

    static FilesHandler* sInstance;

    // The registered T for the path, made and registered on first request; null when
    // setting up the new handler failed, which is reported. Paths compare exactly, and
    // a handler of another type for the same path is never returned.
    template <class T> T* getFileHandler(const QString& path);
    template <class T> T* findFileHandler(const QString& path) const;

    // false when the handler is not registered
    bool removeFileHandler(const QSharedPointer<FileCacheHandler>& handler);
    // every handler leaves, each announced
    void clear();

    const QList<QSharedPointer<FileCacheHandler>>& handlers() const { return mHandlers; }
signals:
    void addedCacheHandler(FileCacheHandler* handler);
    void removedCacheHandler(FileCacheHandler* handler);

private:
    // false, with the failure reported, when the new handler cannot take the path
    static bool sSetUp(FileCacheHandler* handler, const QString& path);
    void add(const QSharedPointer<FileCacheHandler>& handler);

    QList<QSharedPointer<FileCacheHandler>> mHandlers;
    // the registry this one stood in for, back in place when this one goes
    FilesHandler* mPrevious;
};

template <class T> T* FilesHandler::findFileHandler(const QString& path) const
{
    for (const auto& handler : mHandlers) {
        if (handler->path() != path)
            continue;
        if (const auto typed = qobject_cast<T*>(handler.get()))
            return typed;
    }
    return nullptr;
}

template <class T> T* FilesHandler::getFileHandler(const QString& path)
{
    if (const auto found = findFileHandler<T>(path))
        return found;
    const auto handler = SelfRef::sCreate<T>();
    if (!sSetUp(handler.get(), path))
        return nullptr;
    add(handler);
    return handler.get();
}

#endif // FILESHANDLER_H
