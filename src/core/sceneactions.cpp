/*
 * Applies an edit to a scene setting and records it as one undo entry holding the values before
 * and after. The public functions differ only in the entry's name and the getter and setter they
 * pass to setRecorded().
 */
#include "sceneactions.h"

#include "canvas.h"

namespace {

// the change made, then recorded when it changed anything
template <typename T, typename Get, typename Set>
void setRecorded(Canvas& scene, const QString& name, const T& value, Get get, Set set)
{
    const T oldValue = get(scene);
    set(scene, value);
    // Read back instead of reusing value, so that redo restores what the scene really held even if
    // its setter adjusts the input.
    const T newValue = get(scene);
    if (newValue == oldValue)
        return;
    // The undo and redo closures keep this plain pointer, so the scene must outlive its recorded
    // entries.
    Canvas* const target = &scene;
    scene.addUndoRedo(
        name, [target, oldValue, set]() { set(*target, oldValue); },
        [target, newValue, set]() { set(*target, newValue); });
}

} // namespace

void SceneActions::setCanvasSize(Canvas& scene, const QSize& size)
{
    setRecorded(
        scene, "Scene Size", size, [](const Canvas& s) { return s.getCanvasSize(); },
        [](Canvas& s, const QSize& v) { s.setCanvasSize(v.width(), v.height()); });
}

void SceneActions::setFps(Canvas& scene, const qreal fps)
{
    setRecorded(
        scene, "Scene Fps", fps, [](const Canvas& s) { return s.getFps(); },
        [](Canvas& s, const qreal v) { s.setFps(v); });
}

void SceneActions::setFrameRange(Canvas& scene, const iValueRange& range)
{
    setRecorded(
        scene, "Scene Frame Range", range, [](const Canvas& s) { return s.getFrameRange(); },
        [](Canvas& s, const iValueRange& v) { s.setFrameRange(v); });
}
