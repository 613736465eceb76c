/*
 * Finds plug-in libraries in one folder and hands each to the load callback given at construction.
 * scan() calls tryLoad() directly, while a change seen by the watcher reaches it through the
 * settle watch. Two records keyed by canonical path steer both ways: loaded paths are skipped for
 * good, failed ones until their size or time differs. watch() loads nothing itself and does not
 * create the folder, so scan() goes first.
 */
#include "pluginfolderloader.h"

#include "exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLibrary>
#include <QRegularExpression>

#include <unistd.h>

namespace {

bool writableByAnyone(const QFileInfo& info)
{
    return info.permissions() & QFile::WriteOther;
}

bool ownedByAnother(const QFileInfo& info)
{
    // Id 0 is root, whose files pass like those of the user running the program.
    const uint owner = info.ownerId();
    return owner != 0 && owner != uint(getuid());
}

} // namespace

// The folder is cleaned because tryLoad() compares it as text with an entry's absolute parent
// path, so "/a/plugins/" has to become "/a/plugins". For the same reason it must be given as an
// absolute path.
PluginFolderLoader::PluginFolderLoader(const QString& folder, const QString& word,
                                       const std::function<void(const QString&)>& load,
                                       QObject* parent)
    : QObject(parent), mFolder(QDir::cleanPath(folder)), mWord(word), mLoad(load),
      mSettle([] { return sSettleMs; }, [this](const QString& path) { tryLoad(path); })
{
}

bool PluginFolderLoader::sIsLibraryName(const QString& fileName)
{
    // "a.so" and "a.so.1.2" match; ".so" alone and "a.so.bak" do not.
    static const QRegularExpression sPattern("^.+\\.so(\\.[0-9]+)*$");
    return sPattern.match(fileName).hasMatch();
}

void PluginFolderLoader::scan()
{
    QDir().mkpath(mFolder);
    // Sorting by name makes the load order repeatable.
    const auto entries =
        QDir(mFolder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const auto& entry : entries)
        tryLoad(entry.absoluteFilePath());
}

void PluginFolderLoader::watch()
{
    if (mWatcher)
        return;
    mWatcher = new QFileSystemWatcher(this);
    mWatcher->addPath(mFolder);
    connect(mWatcher, &QFileSystemWatcher::directoryChanged, this,
            &PluginFolderLoader::folderChanged);
    // Failed libraries are watched too: rewriting one in place changes no folder entry.
    connect(mWatcher, &QFileSystemWatcher::fileChanged, this, &PluginFolderLoader::folderChanged);
    // Failures from a scan() made before the watcher existed are added here; later ones are added
    // by tryLoad().
    for (auto it = mFailed.cbegin(); it != mFailed.cend(); ++it)
        mWatcher->addPath(it.key());
}

void PluginFolderLoader::folderChanged()
{
    const auto entries =
        QDir(mFolder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const auto& entry : entries) {
        if (!sIsLibraryName(entry.fileName()))
            continue;
        const QString canonical = entry.canonicalFilePath();
        if (canonical.isEmpty() || mLoaded.contains(canonical))
            continue;
        // A path that never failed yields a default Version, whose size of -1 equals that of no
        // existing file, so it goes on to the wait.
        if (mFailed.value(canonical) == SettleWatch::sVersionOf(canonical))
            continue;
        // the wait runs on through changes to other entries
        if (!mSettle.isArriving(entry.absoluteFilePath()))
            mSettle.arrive(entry.absoluteFilePath());
    }
}

// The folder is judged as well as the file, because whoever can write to the folder can replace a
// file whose own permissions are strict.
QString PluginFolderLoader::refusal(const QString& canonicalPath) const
{
    const QFileInfo target(canonicalPath);
    if (!target.isFile())
        return "Not a regular file";
    if (writableByAnyone(target))
        return "The file may be written by anyone";
    if (ownedByAnother(target))
        return "The file belongs to another user";
    const QFileInfo folder(mFolder);
    if (writableByAnyone(folder))
        return "The folder may be written by anyone";
    if (ownedByAnother(folder))
        return "The folder belongs to another user";
    return QString();
}

void PluginFolderLoader::checkKind(const QString& canonicalPath) const
{
    // QLibrary does not unload in its destructor, so a library loaded here is still in memory when
    // mLoad runs.
    QLibrary lib(canonicalPath);
    // the hint the registry loads with, so that the library is loaded once, the same way
    lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!lib.load())
        return;
    using Kind = const char* (*)();
    const auto kind = reinterpret_cast<Kind>(lib.resolve("kPluginKind"));
    const QString notOfKind = "Not a " + mWord + " plug-in";
    if (!kind)
        RuntimeThrow(notOfKind);
    // The entry point is the plug-in's own code, so anything it throws is turned into the same
    // refusal.
    try {
        if (QString::fromUtf8(kind()) == mWord)
            return;
    } catch (...) {
        RuntimeThrow(notOfKind);
    }
    RuntimeThrow(notOfKind);
}

void PluginFolderLoader::tryLoad(const QString& entryPath)
{
    const QFileInfo entry(entryPath);
    // Only what lies directly in the folder, by a library's name.
    if (QDir::cleanPath(entry.absolutePath()) != mFolder || !sIsLibraryName(entry.fileName()))
        return;
    const QString canonical = entry.canonicalFilePath();
    if (canonical.isEmpty() || mLoaded.contains(canonical))
        return;
    const QFileInfo target(canonical);
    if (!target.isFile())
        return;
    // Taken before the load, so that a file rewritten meanwhile differs from the recorded version
    // and gets another try.
    const auto version = SettleWatch::sVersionOf(canonical);
    if (mFailed.value(canonical) == version)
        return;
    try {
        // The inner handler catches exceptions of every type and throws one that names the entry;
        // the outer one records the failure and reports it.
        try {
            const QString why = refusal(canonical);
            if (!why.isEmpty())
                RuntimeThrow(why);
            checkKind(canonical);
            mLoad(canonical);
        } catch (...) {
            RuntimeThrow("Error while loading " + mWord + " from '" + entryPath + "'");
        }
        mLoaded.insert(canonical);
        mFailed.remove(canonical);
    } catch (const std::exception& e) {
        mFailed.insert(canonical, version);
        if (mWatcher)
            mWatcher->addPath(canonical);
        gPrintExceptionCritical(e);
    }
}
