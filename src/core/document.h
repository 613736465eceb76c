#ifndef DOCUMENT_H
#define DOCUMENT_H

#include "smartPointers/selfref.h"

#include <QObject>

#include <map>
#include <memory>

class Canvas;
class Clipboard;
class PropertyClipboard;
class TaskScheduler;

// The open project: its scenes, the scenes shown in views and the one
// clipboard of the application.
class Document : public QObject
{
    Q_OBJECT
public:
    Document();
    // the scheduler's passes queue the visible scenes' work, and each finished
    // batch updates the scenes
    explicit Document(TaskScheduler& scheduler);
    ~Document() override;

    static Document* sInstance;

    // runs deferred calls, queues the visible scenes' work and closes their undo sets
    void actionFinished();
    void updateScenes();

    Canvas* createNewScene();
    bool removeScene(int index);
    bool removeScene(const qsptr<Canvas>& scene);
    const QList<qsptr<Canvas>>& getScenes() const { return mScenes; }

    // counted per view showing the scene
    void addVisibleScene(Canvas* scene);
    bool removeVisibleScene(Canvas* scene);
    const std::map<Canvas*, int>& getVisibleScenes() const { return mVisibleScenes; }

    void replaceClipboard(const std::shared_ptr<Clipboard>& clipboard);
    Clipboard* getClipboard() const { return mClipboard.get(); }
    PropertyClipboard* getPropertyClipboard() const;
    void clearClipboard() { mClipboard.reset(); }
signals:
    void sceneCreated(Canvas*);
    void sceneRemoved(Canvas*);
    void sceneRemoved(int);
    void documentChanged();

private:
    void queVisibleScenes();

    std::shared_ptr<Clipboard> mClipboard;
    QList<qsptr<Canvas>> mScenes;
    std::map<Canvas*, int> mVisibleScenes;
};

#endif // DOCUMENT_H
