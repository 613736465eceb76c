#ifndef FILEDATACACHEHANDLER_H
#define FILEDATACACHEHANDLER_H

#include "smartPointers/selfref.h"

#include <QList>

// The decoded content of one external file, shared by every file handler that needs
// the path decoded the same way. Each lives in one static list while it exists; the
// file handlers that use it own it. GUI thread only.
class FileDataCacheHandler : public SelfRef
{
    Q_OBJECT
public:
    ~FileDataCacheHandler() override;

    virtual void afterSourceChanged() = 0;
    virtual void clearCache() = 0;

    const QString& getFilePath() const { return mFilePath; }
    bool fileMissing() const { return mFileMissing; }
    void setFilePath(const QString& path);

    // The first living handler of the path whose type is T, or null.
    template <class T> static T* sGetDataHandler(const QString& path);
    // A new T for the path, owned by the caller; null, with the failure reported, when
    // it cannot take the path.
    template <class T> static QSharedPointer<T> sCreateDataHandler(const QString& path);
    // The path's T, made when there is none.
    template <class T> static QSharedPointer<T> sGetOrCreateDataHandler(const QString& path);
signals:
    void sourceChanged();

protected:
    FileDataCacheHandler();

private:
    static bool sSetUp(FileDataCacheHandler* handler, const QString& path);
    static QList<FileDataCacheHandler*> sDataHandlers;

    bool mFileMissing = false;
    QString mFilePath;
};

template <class T> T* FileDataCacheHandler::sGetDataHandler(const QString& path)
{
    for (const auto handler : qAsConst(sDataHandlers)) {
        if (handler->getFilePath() != path)
            continue;
        if (const auto typed = qobject_cast<T*>(handler))
            return typed;
    }
    return nullptr;
}

template <class T> QSharedPointer<T> FileDataCacheHandler::sCreateDataHandler(const QString& path)
{
    const auto handler = SelfRef::sCreate<T>();
    if (!sSetUp(handler.get(), path))
        return nullptr;
    return handler;
}

template <class T>
QSharedPointer<T> FileDataCacheHandler::sGetOrCreateDataHandler(const QString& path)
{
    if (const auto found = sGetDataHandler<T>(path))
        return found->template ref<T>();
    return sCreateDataHandler<T>(path);
}

#endif // FILEDATACACHEHANDLER_H
