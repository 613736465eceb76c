#ifndef DOCUMENT_H
#define DOCUMENT_H

#include "Graphics/kfont.h"
#include "canvasmode.h"
#include "conncontext.h"
#include "singlewidgettarget.h"

#include <QColor>
#include <QList>

#include <map>
#include <memory>

class BoundingBox;
class kReadStream;
class kWriteStream;
class QDomDocument;
class RuntimeIdToWriteId;
class XklReadBoxesHandler;
class XklZipFileSaver;
class ZipFileLoader;
class BoxesClipboard;
class BrushContexedWrapper;
class Canvas;
class Clipboard;
class KeysClipboard;
class PropertyClipboard;
class TaskScheduler;
class SimpleBrushWrapper;
class SmartPathClipboard;
enum class ClipboardType : short;

// Which path nodes the point tool shows.
enum NodeVisibility : int
{
    dissolvedAndNormal = 0,
    dissolvedOnly = 1,
    normalOnly = 2
};

// What the paint tool does.
enum class PaintMode : int
{
    normal = 0,
    erase = 1,
    lockAlpha = 2,
    colorize = 3,
    move = 4,
    crop = 5
};

// The open project: its scenes, the scenes shown in views and the one they are
// worked in, the one clipboard of the application, bookmarks and tool defaults.
class Document : public SingleWidgetTarget
{
    Q_OBJECT
public:
    Document();
    // the scheduler's passes queue the visible scenes' work, and each finished
    // batch updates the scenes
    explicit Document(TaskScheduler& scheduler);
    ~Document() override;

    static Document* sInstance;

    void SWT_setupAbstraction(SWT_Abstraction* abstraction, const UpdateFuncs& updateFuncs,
                              int visiblePartWidgetId) override;

    // runs deferred calls, queues the visible scenes' work and closes their undo sets
    void actionFinished();
    void updateScenes();

    Canvas* createNewScene();
    bool removeScene(int index);
    bool removeScene(const qsptr<Canvas>& scene);
    const QList<qsptr<Canvas>>& getScenes() const { return mScenes; }
    // the path, the scenes, the clipboard and the bookmarks
    void clear();

    // counted per view showing the scene
    void addVisibleScene(Canvas* scene);
    bool removeVisibleScene(Canvas* scene);
    const std::map<Canvas*, int>& getVisibleScenes() const { return mVisibleScenes; }

    Canvas* getActiveScene() const { return mActiveScene; }
    void setActiveScene(Canvas* scene);
    void clearActiveScene() { setActiveScene(nullptr); }
    int getActiveSceneFrame() const;
    void setActiveSceneFrame(int frame);
    void incActiveSceneFrame() { setActiveSceneFrame(getActiveSceneFrame() + 1); }
    void decActiveSceneFrame() { setActiveSceneFrame(getActiveSceneFrame() - 1); }

    const QString& getPath() const { return mPath; }
    void setPath(const QString& path);
    // the folder of the project file, the home folder for a project never saved
    QString projectDirectory() const;

    CanvasMode getCanvasMode() const { return mCanvasMode; }
    void setCanvasMode(CanvasMode mode);

    void replaceClipboard(const std::shared_ptr<Clipboard>& clipboard);
    Clipboard* getClipboard() const { return mClipboard.get(); }
    // the clipboard when it holds the given kind, else null
    Clipboard* getClipboard(ClipboardType type) const;
    BoxesClipboard* getBoxesClipboard() const;
    KeysClipboard* getKeysClipboard() const;
    PropertyClipboard* getPropertyClipboard() const;
    Clipboard* getDynamicPropsClipboard() const;
    SmartPathClipboard* getSmartPathClipboard() const;
    void clearClipboard() { mClipboard.reset(); }

    const QList<QColor>& getColorBookmarks() const { return mColorBookmarks; }
    void addBookmarkColor(const QColor& color);
    void removeBookmarkColor(const QColor& color);
    const QList<SimpleBrushWrapper*>& getBrushBookmarks() const { return mBrushBookmarks; }
    void addBookmarkBrush(SimpleBrushWrapper* brush);
    void removeBookmarkBrush(SimpleBrushWrapper* brush);

    // a null entry, or one without a brush, leaves no brush
    void setBrush(BrushContexedWrapper* brush);
    SimpleBrushWrapper* getBrush() const { return mBrush; }
    void setBrushColor(const QColor& color);
    const QColor& getBrushColor() const { return mBrushColor; }
    void incBrushRadius();
    void decBrushRadius();
    void setPaintMode(PaintMode mode);
    PaintMode getPaintMode() const { return mPaintMode; }
    void setOnionDisabled(bool disabled);
    bool isOnionVisible() const { return mOnionVisible; }

    // the brush a stroke takes when it becomes brush paint without one; may be null
    SimpleBrushWrapper* getOutlineBrush() const { return mOutlineBrush; }
    void setOutlineBrush(SimpleBrushWrapper* brush) { mOutlineBrush = brush; }

    // the binary document section: bookmarks, then each scene's record
    void writeScenes(kWriteStream& dst) const;
    // the oldest file version whose records hold the scenes
    int klVersionNeeded() const;
    void writeBookmarked(kWriteStream& dst) const;
    // A failed read leaves the document as it was.
    void readScenes(kReadStream& src);
    void readBookmarked(kReadStream& src);
    // files up to version 5 list gradients here; they are read and dropped
    void readGradients(kReadStream& src);

    // "document.xml", then a folder of each scene
    void writeXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                  const RuntimeIdToWriteId& ids) const;
    void writeDoxumentXKL(QDomDocument& doc) const;
    void writeScenesXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                        const RuntimeIdToWriteId& ids) const;
    // creates the scenes the document lists, appending each to scenes
    void readDocumentXKL(ZipFileLoader& fileLoader, QList<Canvas*>& scenes);
    void readDocumentXKL(const QDomDocument& doc, QList<Canvas*>& scenes);
    void readScenesXKL(XklReadBoxesHandler& handler, ZipFileLoader& fileLoader,
                       const QList<Canvas*>& scenes, const RuntimeIdToWriteId& ids);

    // set by the tool bar
    NodeVisibility nodeVisibility = dissolvedAndNormal;
    bool localPivot = true;
    // defaults for new text boxes
    Qt::Alignment textAlignment = Qt::AlignLeft;
    Qt::Alignment textVAlignment = Qt::AlignTop;
    QString fontFamily = "Arial";
    kFontStyle fontStyle;
    qreal fontSize = 72;
    // the freehand path tool
    bool drawPathManual = false;
    int drawPathSmooth = 25;
    qreal drawPathMaxError = 50;
signals:
    void canvasModeSet(CanvasMode);
    void sceneCreated(Canvas*);
    void sceneRemoved(Canvas*);
    void sceneRemoved(int);
    void activeSceneSet(Canvas*);
    void activeSceneFrameSet(int);
    void currentBoxChanged(BoundingBox*);
    void selectedPaintSettingsChanged();
    void brushChanged(BrushContexedWrapper*);
    void brushColorChanged(QColor);
    void brushSizeChanged(float);
    void paintModeChanged(PaintMode);
    void bookmarkColorAdded(QColor);
    void bookmarkColorRemoved(QColor);
    void bookmarkBrushAdded(SimpleBrushWrapper*);
    void bookmarkBrushRemoved(SimpleBrushWrapper*);
    void klFilePathChanged(QString);
    void documentChanged();

private:
    friend class DocumentReadGuard;
    void queVisibleScenes();
    void applyBrushColor();
    void applyPaintMode();
    float brushRadius() const;

    std::shared_ptr<Clipboard> mClipboard;
    QString mPath;
    CanvasMode mCanvasMode = CanvasMode::boxTransform;
    QList<QColor> mColorBookmarks;
    QList<SimpleBrushWrapper*> mBrushBookmarks;
    SimpleBrushWrapper* mOutlineBrush = nullptr;
    QColor mBrushColor;
    SimpleBrushWrapper* mBrush = nullptr;
    bool mOnionVisible = false;
    PaintMode mPaintMode = PaintMode::normal;
    QList<qsptr<Canvas>> mScenes;
    std::map<Canvas*, int> mVisibleScenes;
    ConnContext mActiveSceneConnections;
    Canvas* mActiveScene = nullptr;
    int mReadGuards = 0;
};

// Opened by whoever starts reading a project into the document. Unless the read is
// committed, the guard's end takes it back: the scenes it created go, the bookmarks
// are those before, in their order, the active scene is the one before and the
// deferred work of the given stream and handler is dropped. Nested guards leave the
// document to the outermost one.
class DocumentReadGuard
{
public:
    explicit DocumentReadGuard(Document& document, kReadStream* stream = nullptr,
                               XklReadBoxesHandler* handler = nullptr);
    ~DocumentReadGuard();
    Q_DISABLE_COPY(DocumentReadGuard)

    // the read succeeded: what it made stays
    void commit() { mCommitted = true; }

private:
    void restore();

    Document& mDocument;
    kReadStream* const mStream;
    XklReadBoxesHandler* const mHandler;
    const bool mOutermost;
    bool mCommitted = false;
    const QList<qsptr<Canvas>> mScenes;
    Canvas* const mActiveScene;
    const QList<QColor> mColors;
    const QList<SimpleBrushWrapper*> mBrushes;
};

#endif // DOCUMENT_H
