/*
 * Keeps one checkable action per scene in mSceneToAction and marks the current one by checking and
 * disabling it. Document signals add and remove entries; a click, the followed active scene or the
 * loss of the current scene all end in the two-argument setCurrentScene(), which alone changes
 * mCurrentScene and emits currentChanged.
 */
#include "scenechooser.h"

#include "canvas.h"
#include "document.h"

SceneChooser::SceneChooser(Document& document, const bool active, QWidget* const parent)
    : QMenu("none", parent), mDocument(document)
{
    if (active) {
        QAction* const activeAction = addAction("Active");
        activeAction->setCheckable(true);
        connect(activeAction, &QAction::toggled, this, &SceneChooser::setFollowActive);
        addSeparator();
    }
    for (const auto& scene : document.getScenes())
        addScene(scene.get());
    connect(&document, qOverload<Canvas*>(&Document::sceneRemoved), this,
            &SceneChooser::removeScene);
    connect(&document, &Document::sceneCreated, this, &SceneChooser::addScene);
    // With "Active" present the menu is never empty and so stays enabled even without scenes.
    if (actions().isEmpty())
        setEnabled(false);
}

void SceneChooser::setFollowActive(const bool follow)
{
    // Dropping the old connection first keeps a single one however often the entry is toggled; on
    // the first call there is none and this does nothing.
    disconnect(mActiveConn);
    if (!follow)
        return;
    mActiveConn = connect(&mDocument, &Document::activeSceneSet, this,
                          qOverload<Canvas*>(&SceneChooser::setCurrentScene));
    // The active scene is adopted at once instead of at its next change. Switching following off
    // keeps the current choice.
    setCurrentScene(mDocument.getActiveScene());
}

void SceneChooser::addScene(Canvas* const scene)
{
    if (!scene)
        return;
    if (actions().isEmpty())
        setEnabled(true);
    QAction* const action = addAction(scene->prp_getName());
    action->setCheckable(true);
    // triggered, unlike toggled, is not emitted by setChecked(), so selecting a scene from code
    // does not come back here or finish an action.
    connect(action, &QAction::triggered, this, [this, scene, action]() {
        setCurrentScene(scene, action);
        mDocument.actionFinished();
    });
    // The action is the context object, so the connection ends with the menu entry.
    connect(scene, &Property::prp_nameChanged, action, [this, scene, action](const QString& name) {
        action->setText(name);
        if (scene == mCurrentScene)
            setTitle(name);
    });
    mSceneToAction.emplace(scene, action);
}

void SceneChooser::removeScene(Canvas* const scene)
{
    const auto it = mSceneToAction.find(scene);
    if (it == mSceneToAction.end())
        return;
    // deleting the action also drops its connections to the scene
    delete it->second;
    // The entry must be gone before another scene is chosen, because setCurrentScene() looks up
    // the old scene's action, which has just been deleted.
    mSceneToAction.erase(it);
    if (scene == mCurrentScene) {
        if (mSceneToAction.empty()) {
            setCurrentScene(nullptr, nullptr);
        } else {
            const auto first = mSceneToAction.begin();
            setCurrentScene(first->first, first->second);
        }
    }
    if (actions().isEmpty())
        setEnabled(false);
}

void SceneChooser::setCurrentScene(Canvas* const scene)
{
    if (scene == mCurrentScene)
        return;
    if (!scene)
        return setCurrentScene(nullptr, nullptr);
    const auto it = mSceneToAction.find(scene);
    if (it != mSceneToAction.end())
        setCurrentScene(scene, it->second);
}

void SceneChooser::setCurrentScene(Canvas* const scene, QAction* const action)
{
    if (scene == mCurrentScene)
        return;
    if (action) {
        // The current entry is disabled so that a click cannot uncheck it.
        action->setChecked(true);
        action->setDisabled(true);
    }
    // mCurrentScene still holds the previous scene here. After a removal it is not found and there
    // is no action to release.
    const auto old = mSceneToAction.find(mCurrentScene);
    if (mCurrentScene && old != mSceneToAction.end()) {
        old->second->setChecked(false);
        old->second->setEnabled(true);
    }
    setTitle(scene ? scene->prp_getName() : QString("none"));
    mCurrentScene = scene;
    // Emitted last, so receivers already see the new title and getCurrentScene().
    emit currentChanged(scene);
}
