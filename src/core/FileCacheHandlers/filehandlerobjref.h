#ifndef FILEHANDLEROBJREF_H
#define FILEHANDLEROBJREF_H

#include "Boxes/kboxorsound.h"
#include "conncontext.h"
#include "filecachehandler.h"

#include <QPointer>

#include <functional>

// The receiver of a reference's connections, so that destroying the reference drops
// them, and the keeper of the users' count.
class FileHandlerObjRefBase : public QObject
{
protected:
    FileHandlerObjRefBase() = default;

    void increment(FileCacheHandler* handler) const { handler->mUserCount++; }
    void decrement(FileCacheHandler* handler) const { handler->mUserCount--; }
    // whether the owner now has a parent, at every change of its parent
    void followParent(kBoxOrSound* owner, const std::function<void(bool hasParent)>& rule);
};

// A box's or sound's guarded reference to the handler of its file. It counts as one of
// the handler's users exactly while its owner sits in a container, follows the handler
// through the owner's connector, and takes the owner out of the scene, undoably, when
// the user deletes the file from the project. It never owns the handler.
template <class T> class FileHandlerObjRef : private FileHandlerObjRefBase
{
public:
    using Getter = std::function<T*(const QString& path)>;
    using AfterAssigned = std::function<void(T* handler)>;
    using Connector = std::function<void(ConnContext& conns, T* handler)>;

    FileHandlerObjRef(kBoxOrSound* owner, const Getter& getter, const AfterAssigned& afterAssigned,
                      const Connector& connector);
    ~FileHandlerObjRef() override;
    Q_DISABLE_COPY(FileHandlerObjRef)

    // null lets go of the current handler; the hooks run in any case
    void assign(T* handler);
    // Without a handler for it the path is kept, so that a project saved meanwhile
    // still names the file.
    void assignPath(const QString& path);

    T* fileHandler() const { return mHandler.data(); }
    // the handler's path, or the one last assigned once the handler is gone
    QString path() const { return mHandler ? mHandler->path() : mPath; }
    bool counted() const { return mCounted; }

private:
    QObject* context() { return this; }
    void parentChanged(bool hasParent);
    void connectParent(ConnContext& conns);
    void deletionReaction();
    void dropReaction();

    bool mCounted = false;
    QString mPath;
    ConnContext mConns;
    QPointer<T> mHandler;
    kBoxOrSound* const mOwner;
    // destroyed first: the connector, the hook, then the getter
    Getter mGetter;
    AfterAssigned mAfterAssigned;
    Connector mConnector;
};

template <class T>
FileHandlerObjRef<T>::FileHandlerObjRef(kBoxOrSound* const owner, const Getter& getter,
                                        const AfterAssigned& afterAssigned,
                                        const Connector& connector)
    : mOwner(owner), mGetter(getter), mAfterAssigned(afterAssigned), mConnector(connector)
{
    followParent(owner, [this](const bool hasParent) { parentChanged(hasParent); });
}

template <class T> FileHandlerObjRef<T>::~FileHandlerObjRef()
{
    if (mHandler && mCounted)
        decrement(mHandler);
}

template <class T> void FileHandlerObjRef<T>::parentChanged(const bool hasParent)
{
    if (hasParent == mCounted)
        return;
    if (mHandler) {
        if (hasParent)
            increment(mHandler);
        else
            decrement(mHandler);
    }
    mCounted = hasParent;
}

template <class T> void FileHandlerObjRef<T>::assign(T* const handler)
{
    if (mHandler && mCounted)
        decrement(mHandler);
    mHandler = handler;
    mConns.clear();
    if (handler) {
        mPath = handler->path();
        if (mCounted)
            increment(handler);
        if (mConnector)
            mConnector(mConns, handler);
        connectParent(mConns);
        mConns << QObject::connect(handler, &FileCacheHandler::deleteApproved, context(),
                                   [this]() { dropReaction(); });
    } else {
        mPath.clear();
    }
    if (mAfterAssigned)
        mAfterAssigned(handler);
}

template <class T> void FileHandlerObjRef<T>::assignPath(const QString& path)
{
    T* const handler = mGetter(path);
    assign(handler);
    if (!handler)
        mPath = path;
}

template <class T> void FileHandlerObjRef<T>::connectParent(ConnContext& conns)
{
    if (!mHandler)
        return;
    conns << QObject::connect(mHandler, &FileCacheHandler::deleteApproved, context(),
                              [this]() { deletionReaction(); });
}

template <class T> void FileHandlerObjRef<T>::deletionReaction()
{
    const QString restorePath = path();
    // the entries may outlive the owner, and this reference with it
    const QPointer<kBoxOrSound> owner = mOwner;
    UndoRedo ur;
    ur.fUndo = [this, owner, restorePath]() {
        if (owner)
            assignPath(restorePath);
    };
    ur.fRedo = [this, owner]() {
        if (!owner || !mHandler || mHandler->userCount() != 1)
            return;
        const QPointer<T> handler = mHandler;
        dropReaction();
        handler->deleteAction();
    };
    mOwner->prp_addUndoRedo(ur);
    mOwner->removeFromParent_k();
}

template <class T> void FileHandlerObjRef<T>::dropReaction()
{
    if (mHandler && mCounted)
        decrement(mHandler);
    mHandler = nullptr;
    mConns.clear();
    mPath.clear();
    if (mAfterAssigned)
        mAfterAssigned(nullptr);
}

#endif // FILEHANDLEROBJREF_H
