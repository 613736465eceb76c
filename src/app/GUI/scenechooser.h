#ifndef SCENECHOOSER_H
#define SCENECHOOSER_H

#include <QMenu>

#include <map>

class Canvas;
class Document;

// A menu of the document's scenes, titled with the chosen one ("none" without), that
// follows scenes created, removed and renamed; with "Active" it can follow the
// document's active scene.
class SceneChooser : public QMenu
{
    Q_OBJECT
public:
    SceneChooser(Document& document, bool active, QWidget* parent = nullptr);

    Canvas* getCurrentScene() const { return mCurrentScene; }
    // a scene of the menu, or none for null; a scene not in the menu changes nothing
    void setCurrentScene(Canvas* scene);
    void setCurrentScene(Canvas* scene, QAction* action);

    void addScene(Canvas* scene);
    void removeScene(Canvas* scene);

signals:
    void currentChanged(Canvas* scene);

private:
    void setFollowActive(bool follow);

    Document& mDocument;
    Canvas* mCurrentScene = nullptr;
    // ordered by address, which decides the scene chosen after the current one goes
    std::map<Canvas*, QAction*> mSceneToAction;
    QMetaObject::Connection mActiveConn;
};

#endif // SCENECHOOSER_H
