#ifndef PLUGINFOLDERLOADER_H
#define PLUGINFOLDERLOADER_H

#include "settlewatch.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

class QFileSystemWatcher;

// Loads the plug-in libraries of one folder, at once and as they arrive. Only regular
// files directly in the folder named "*.so" or "*.so.N..." are libraries; each is taken by
// its canonical path, so a link is judged by its target. A library in a folder anyone may
// write to, writable by anyone, or owned by another user (root excepted) is refused.
// A loaded path is never loaded again; a failed one is tried again once it changes, and
// each failure is reported once per version of the file. A file that arrives while the
// folder is watched is loaded once its size and time have held for a second, so a copy
// in progress is not read half-written. A library must say it is of the folder's kind
// through its entry point "kPluginKind", so that a library of another kind is never called
// through the wrong types.
class PluginFolderLoader : public QObject
{
    Q_OBJECT
public:
    // load throws on failure; word names the kind in reports ("PathEffect").
    PluginFolderLoader(const QString& folder, const QString& word,
                       const std::function<void(const QString& path)>& load,
                       QObject* parent = nullptr);

    // Creates the folder when missing and loads what is there.
    void scan();
    // Loads what arrives from now on.
    void watch();

    static bool sIsLibraryName(const QString& fileName);

    static constexpr int sSettleMs = 1000;

private:
    void folderChanged();
    // Loads when the file passes every check; reports a failure once per version.
    void tryLoad(const QString& entryPath);
    // Empty when the library may be loaded, else why not.
    QString refusal(const QString& canonicalPath) const;
    // Throws when the library names another kind or none; one that cannot be loaded is
    // left to the load, which says why.
    void checkKind(const QString& canonicalPath) const;

    const QString mFolder;
    const QString mWord;
    const std::function<void(const QString&)> mLoad;
    QSet<QString> mLoaded;
    QHash<QString, SettleWatch::Version> mFailed;
    QFileSystemWatcher* mWatcher = nullptr;
    SettleWatch mSettle;
};

#endif // PLUGINFOLDERLOADER_H
