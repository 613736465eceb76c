/*
 * Loads the ".gre" and ".frag" pairs of a folder and reacts to later changes there. scan() loads
 * what it finds directly, while the watcher's signals go through arrive() into mSettle, which
 * calls settled() once a path is quiet. settled() then reloads the shader if mShaders knows the
 * path, or else attempts a first load. Failures are printed and not passed on, and failed pairs
 * stay in mFailed so that their files are watched too.
 */
#include "shadereffectsfolder.h"

#include "exceptions.h"
#include "shadereffectcreator.h"
#include "shadereffectdefinition.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// Shared by all folders and read through a function at the time of use, so a new value also
// reaches folders that already exist.
int gSettleMs = 1000;

QSet<QString> entriesOf(const QString& folder)
{
    const auto list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot);
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

ShaderEffectsFolder::ShaderEffectsFolder(const QString& folder, const Load& load,
                                         const Reload& reload, QObject* parent)
    : QObject(parent), mFolder(QDir::cleanPath(folder)), mLoad(load), mReload(reload),
      // a deleted shader is handed over too, so that its loss is reported
      mSettle([] { return gSettleMs; }, [this](const QString& path) { settled(path); },
              SettleWatch::Removed::handedOver)
{
}

void ShaderEffectsFolder::sSetSettleMs(const int ms)
{
    // Zero and negative values become 1.
    gSettleMs = qMax(1, ms);
}

int ShaderEffectsFolder::sSettleMs()
{
    return gSettleMs;
}

void ShaderEffectsFolder::scan()
{
    QDir().mkpath(mFolder);
    mEntries = entriesOf(mFolder);
    QStringList names(mEntries.begin(), mEntries.end());
    // A set has no fixed order, so sorting makes the load order repeatable.
    names.sort();
    for (const auto& name : names) {
        const QFileInfo info(mFolder + "/" + name);
        // Only the ".gre" entry starts a load, so a pair such as a.gre and a.frag is tried once.
        if (info.isFile() && info.suffix() == "gre" &&
            QFileInfo(gShaderPathFor(info.filePath())).isFile())
            tryLoad(info.filePath());
    }
}

void ShaderEffectsFolder::watch()
{
    if (mWatcher)
        return;
    mEntries = entriesOf(mFolder);
    mWatcher = new QFileSystemWatcher(this);
    mWatcher->addPath(mFolder);
    connect(mWatcher, &QFileSystemWatcher::directoryChanged, this,
            &ShaderEffectsFolder::folderChanged);
    connect(mWatcher, &QFileSystemWatcher::fileChanged, this, &ShaderEffectsFolder::fileChanged);
    // watchPath does nothing while there is no watcher, so the files met by an earlier scan() are
    // added now.
    for (auto it = mShaders.cbegin(); it != mShaders.cend(); ++it)
        watchPath(it.key());
    for (auto it = mFailed.cbegin(); it != mFailed.cend(); ++it)
        watchPath(it.key());
}

void ShaderEffectsFolder::watchPath(const QString& path)
{
    // A missing file cannot be watched, and the check of the watcher's list avoids adding a path
    // twice.
    if (mWatcher && QFileInfo::exists(path) && !mWatcher->files().contains(path))
        mWatcher->addPath(path);
}

QString ShaderEffectsFolder::candidateFor(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    if (info.suffix() == "gre")
        return QFileInfo(gShaderPathFor(path)).isFile() ? path : QString();
    if (info.suffix() == "frag") {
        // The complete base name drops just the last suffix, so a.b.frag looks for a.b.gre.
        const QString gre = info.path() + "/" + info.completeBaseName() + ".gre";
        return QFileInfo(gre).isFile() ? gre : QString();
    }
    return QString();
}

void ShaderEffectsFolder::tryLoad(const QString& grePath)
{
    if (mLoaded.contains(grePath))
        return;
    const QString fragPath = gShaderPathFor(grePath);
    try {
        std::shared_ptr<ShaderEffectCreator> creator;
        try {
            creator = mLoad(grePath);
        } catch (...) {
            RuntimeThrow("Error while loading ShaderEffect from '" + grePath + "'");
        }
        // A null creator counts as neither loaded nor failed, so a later arrival of either file
        // may try again.
        if (!creator)
            return;
        mLoaded << grePath;
        mFailed.remove(grePath);
        mFailed.remove(fragPath);
        // Only the raw pointer is kept, so load must leave the creator with another owner that
        // outlives this entry.
        mShaders.insert(fragPath, creator.get());
        watchPath(fragPath);
    } catch (const std::exception& e) {
        // Both files lead to the same ".gre", so correcting either one brings a new attempt.
        mFailed.insert(grePath, grePath);
        mFailed.insert(fragPath, grePath);
        watchPath(grePath);
        watchPath(fragPath);
        gPrintExceptionCritical(e);
    }
}

void ShaderEffectsFolder::reload(ShaderEffectCreator* const creator, const QString& fragPath)
{
    // A failure ends here and the entry in mShaders stays, so the next change of the file tries
    // again.
    try {
        mReload(creator, fragPath);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void ShaderEffectsFolder::folderChanged()
{
    // The signal does not say what changed, so the new listing is compared with the last one. If
    // a.gre was known and a.frag is new, a.frag completes the pair and arrives.
    const QSet<QString> now = entriesOf(mFolder);
    QStringList added;
    for (const auto& name : now) {
        if (!mEntries.contains(name))
            added << name;
    }
    mEntries = now;
    added.sort();
    // a sub-folder or another file is simply not a candidate: it skips itself only
    for (const auto& name : added) {
        const QString path = mFolder + "/" + name;
        if (!candidateFor(path).isEmpty())
            arrive(path);
    }
    // A watched file replaced by a rename drops out of the watcher: back in, and read
    // once it holds still.
    const QStringList watched = mWatcher->files();
    for (auto it = mShaders.cbegin(); it != mShaders.cend(); ++it) {
        if (!watched.contains(it.key()) && QFileInfo::exists(it.key()))
            arrive(it.key());
    }
    // Files of failed definitions can be replaced by a rename as well, and without this a
    // corrected one could go unnoticed.
    for (auto it = mFailed.cbegin(); it != mFailed.cend(); ++it) {
        if (!watched.contains(it.key()) && QFileInfo::exists(it.key()))
            arrive(it.key());
    }
}

void ShaderEffectsFolder::fileChanged(const QString& path)
{
    arrive(path);
}

void ShaderEffectsFolder::arrive(const QString& path)
{
    // Watched before the wait begins, so further writes to the file are noticed during it.
    watchPath(path);
    mSettle.arrive(path);
}

void ShaderEffectsFolder::settled(const QString& path)
{
    // The file may have been replaced while it settled, which would have dropped it from the
    // watcher.
    watchPath(path);
    if (const auto creator = mShaders.value(path)) {
        // a deleted one fails to load and is reported; the effect keeps its shader
        reload(creator, path);
    } else {
        // Covers new files and those of failed definitions. For the ".gre" of a loaded one,
        // tryLoad returns at once, so editing it has no effect here.
        const QString gre = candidateFor(path);
        if (!gre.isEmpty())
            tryLoad(gre);
    }
}
