#ifndef KELOTEST_SCENESETTINGS_H
#define KELOTEST_SCENESETTINGS_H

class Canvas;

namespace kelotest {

// Expects the settings a project file stores for a scene (size, fps, frame range,
// clipping and current frame) to match; index names the scene in failures.
void expectSameSceneSettings(const Canvas& read, const Canvas& written, int index);

} // namespace kelotest

#endif // KELOTEST_SCENESETTINGS_H
