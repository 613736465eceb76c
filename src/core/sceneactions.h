#ifndef SCENEACTIONS_H
#define SCENEACTIONS_H

#include "framerange.h"

#include <QSize>

class Canvas;

// A scene's size, rate and frame range set as a user's edit: one undo entry when the value
// changes. The scene's own setter runs either way.
namespace SceneActions {
void setCanvasSize(Canvas& scene, const QSize& size);
void setFps(Canvas& scene, qreal fps);
void setFrameRange(Canvas& scene, const iValueRange& range);
} // namespace SceneActions

#endif // SCENEACTIONS_H
