#ifndef FILECACHEHANDLER_H
#define FILECACHEHANDLER_H

#include "smartPointers/selfref.h"

#include <exception>

// The handler of one external file or folder, registered once per path and type in the
// FilesHandler. Boxes and sounds count as its users while they sit in a scene.
class FileCacheHandler : public SelfRef
{
    Q_OBJECT
    friend class FileHandlerObjRefBase;

public:
    // rebuilds what the handler derives from its path
    virtual void reload() = 0;
    // lets the user choose another source
    virtual void replace() = 0;

    const QString& path() const { return mPath; }
    bool fileMissing() const { return mFileMissing; }
    int userCount() const { return mUserCount; }

    // An equal path does nothing; otherwise reloads, then tells of the new path.
    void setPath(const QString& path);
    void updateFileMissing();
    void setMissing(bool missing) { mFileMissing = missing; }
    void reloadAction();
    // Asks first while the file has users; false when the user cancelled.
    bool deleteAction();
    // Tells the user of a failure of the file the first time only, so that a file many
    // boxes show is reported once; a reload or a new path may report again.
    void reportOnce(const std::exception_ptr& error);
    void reportOnce(const QString& text);
signals:
    void pathChanged(const QString& path);
    void reloaded();
    // carries a strong reference, so the handler outlives every receiver
    void deleteApproved(QSharedPointer<FileCacheHandler> handler);

protected:
    FileCacheHandler() = default;

    // A replacement the user chose: taken when it exists and accepts takes it; a failure
    // to take it is reported.
    void replaceWith(const QString& chosen, bool (*accepts)(const QString& path));

private:
    bool mFileMissing = false;
    QString mPath;
    int mUserCount = 0;
    bool mReported = false;
};

#endif // FILECACHEHANDLER_H
