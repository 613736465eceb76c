#ifndef SHADEREFFECTSFOLDER_H
#define SHADEREFFECTSFOLDER_H

#include "settlewatch.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QFileSystemWatcher;
class ShaderEffectCreator;

// Loads the shader effect definitions of one folder, at once and as they arrive, and
// follows the ".frag" of each loaded one. A definition is a ".gre" file (suffix in lower
// case) with the ".frag" of the same complete base name beside it; it loads when the
// second of the two is there. A file that arrives or changes while the folder is watched
// is taken once its size and time have held still for a while, so a file being written is
// not read half-done. A ".frag" that an editor replaces by renaming a new file over it is
// watched again after each change. A loaded path is not loaded again; a failed one is
// tried again when either of its files changes. Every failure is reported. GUI thread.
class ShaderEffectsFolder : public QObject
{
    Q_OBJECT
public:
    // Both throw on failure and are called with nothing current; the caller's functions
    // make their GL context current themselves. load returns the registered creator.
    using Load = std::function<std::shared_ptr<ShaderEffectCreator>(const QString& grePath)>;
    using Reload = std::function<void(ShaderEffectCreator* creator, const QString& fragPath)>;

    ShaderEffectsFolder(const QString& folder, const Load& load, const Reload& reload,
                        QObject* parent = nullptr);

    // Creates the folder when missing and loads the definitions there.
    void scan();
    // Follows new files and the loaded shaders from now on.
    void watch();

    const QStringList& loadedGrePaths() const { return mLoaded; }

    // how long a file must hold still before it is read
    static void sSetSettleMs(int ms);
    static int sSettleMs();

private:
    // the ".gre" a new or changed entry completes, or empty
    QString candidateFor(const QString& path) const;
    void tryLoad(const QString& grePath);
    void reload(ShaderEffectCreator* creator, const QString& fragPath);
    void folderChanged();
    void fileChanged(const QString& path);
    void arrive(const QString& path);
    void settled(const QString& path);
    void watchPath(const QString& path);

    const QString mFolder;
    const Load mLoad;
    const Reload mReload;
    QStringList mLoaded;
    // the ".frag" of each loaded definition
    QHash<QString, ShaderEffectCreator*> mShaders;
    // the two files of each failed definition, to the ".gre"
    QHash<QString, QString> mFailed;
    QSet<QString> mEntries;
    QFileSystemWatcher* mWatcher = nullptr;
    SettleWatch mSettle;
};

#endif // SHADEREFFECTSFOLDER_H
