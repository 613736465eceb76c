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
    const uint owner = info.ownerId();
    return owner != 0 && owner != uint(getuid());
}

} // namespace

PluginFolderLoader::PluginFolderLoader(const QString& folder, const QString& word,
                                       const std::function<void(const QString&)>& load,
                                       QObject* parent)
    : QObject(parent), mFolder(QDir::cleanPath(folder)), mWord(word), mLoad(load)
{
    mClock.start();
    mSettleTimer.setInterval(sSettleMs / 4);
    connect(&mSettleTimer, &QTimer::timeout, this, &PluginFolderLoader::loadSettled);
}

bool PluginFolderLoader::sIsLibraryName(const QString& fileName)
{
    static const QRegularExpression sPattern("^.+\\.so(\\.[0-9]+)*$");
    return sPattern.match(fileName).hasMatch();
}

void PluginFolderLoader::scan()
{
    QDir().mkpath(mFolder);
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
        const QFileInfo target(canonical);
        const Version now{target.size(), target.lastModified()};
        if (mFailed.value(canonical) == now)
            continue;
        if (!mArriving.contains(entry.absoluteFilePath()))
            mArriving.insert(entry.absoluteFilePath(), {now, mClock.elapsed()});
    }
    if (!mArriving.isEmpty() && !mSettleTimer.isActive())
        mSettleTimer.start();
}

void PluginFolderLoader::loadSettled()
{
    const qint64 now = mClock.elapsed();
    for (auto it = mArriving.begin(); it != mArriving.end();) {
        const QFileInfo info(it.key());
        const Version version{info.size(), info.lastModified()};
        if (!info.exists()) {
            it = mArriving.erase(it);
        } else if (!(version == it->version)) {
            *it = {version, now}; // still being written
            ++it;
        } else if (now - it->heldSince < sSettleMs) {
            ++it;
        } else {
            const QString path = it.key();
            it = mArriving.erase(it);
            tryLoad(path);
        }
    }
    if (mArriving.isEmpty())
        mSettleTimer.stop();
}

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
    const Version version{target.size(), target.lastModified()};
    if (mFailed.value(canonical) == version)
        return;
    try {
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
