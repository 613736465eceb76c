#ifndef EXTERNALPAINTAPPHANDLER_H
#define EXTERNALPAINTAPPHANDLER_H

#include "smartPointers/stdpointer.h"

#include <QObject>
#include <QPoint>
#include <QSharedPointer>
#include <QTimer>

#include <exception>
#include <map>
#include <utility>

class AnimatedSurface;
class DrawableAutoTiledSurface;
class QFileSystemWatcher;
class QImage;
class QTemporaryDir;
class QTemporaryFile;

// Edits one painted frame in an outside paint program: the frame goes to an OpenRaster
// file in a private folder, the program starts on it (never through a shell), and each
// time the program saves the file, the picture comes back into the same surface as one
// undoable step. At most one handler edits a surface; it dies with its animated surface.
class ExternalPaintAppHandler : public QObject
{
    Q_OBJECT
public:
    enum App
    {
        Gimp = 0,
        MyPaint = 1,
        Krita = 2
    };

    explicit ExternalPaintAppHandler(App app);
    ~ExternalPaintAppHandler() override;

    // Writes the current frame and starts the program on it. A program that cannot be
    // found or started is reported and the handler goes, leaving no file.
    void setupFor(AnimatedSurface* surface, const QString& name);

    QString appName() const;
    // runs the program with "--version" (up to 3 s); false, reported, when it does not work
    bool checkAppValid() const;
    const QString& filePath() const { return mFilePath; }
    const QString& name() const { return mName; }
    DrawableAutoTiledSurface* editSurface() const { return mEditSurface.get(); }

    // the box name as the file and layer name: letters, digits, "_" and "-" only, at most
    // 64 characters, "Paint" when nothing is left
    static QString sFileName(const QString& boxName);
    // The program and its arguments from the setting: the whole setting when it names an
    // executable file (found on PATH or as a path), else its first word as a command line;
    // empty when the program cannot be found.
    static QStringList sCommand(const QString& setting);
    static ExternalPaintAppHandler* sHandlerFor(DrawableAutoTiledSurface* surface);
    // the folder the exchange files live in, made on first use
    static QString sExchangeDir();

signals:
    // a saved file came back into the surface
    void reloaded();

private:
    void setEditSurface(DrawableAutoTiledSurface* surface);
    void addToInstanceMap();
    void removeFromInstanceMap();
    // watches the file again when one is at the path; false when there is none
    bool reassingTmpFile();
    static void sCreateTmpDir();
    static void sCreateFileWatcher();
    // writes the file and starts the program, once the surface is in memory
    void writeAndStart();
    void startProcess(const QStringList& command);
    void setupSuccess();
    void fileChanged(const QString& path);
    void tryReload();
    // puts the read picture into the surface, once it is in memory
    void apply(const QImage& image, const QPoint& position, bool pivotFound);
    QString failureText(const QString& opening) const;

    const App mApp;
    const QString mExecutable;
    QString mName;
    QPoint mOffset;
    QString mFilePath;
    QSharedPointer<QTemporaryFile> mFile;
    AnimatedSurface* mSurface = nullptr;
    StdPointer<DrawableAutoTiledSurface> mEditSurface;
    // a file that could not be read is read again at its next change, and reported only
    // once it held still for a second unreadable
    QTimer mSettle;
    bool mFailureReported = false;
    // the file's time and size when last read, or as written for the program
    std::pair<qint64, qint64> mReadStamp{-1, -1};
    bool mRegistered = false;

    static std::map<DrawableAutoTiledSurface*, ExternalPaintAppHandler*> sInstances;
    static QSharedPointer<QTemporaryDir> sTmpDir;
    static QSharedPointer<QFileSystemWatcher> sFileWatcher;
};

#endif // EXTERNALPAINTAPPHANDLER_H
