#ifndef KELOTEST_SCENESETTINGS_H
#define KELOTEST_SCENESETTINGS_H

class Canvas;

namespace kelotest {

// A scene's settings record: frame, clip flag, width, height, fps, frame range.
constexpr int kSceneSettingsSize = 4 + 1 + 4 + 4 + 8 + 2 * 4;

// Expects the settings a project file stores for a scene (size, fps, frame range,
// clipping and current frame) to match; index names the scene in failures.
void expectSameSceneSettings(const Canvas& read, const Canvas& written, int index);

} // namespace kelotest

#endif // KELOTEST_SCENESETTINGS_H
