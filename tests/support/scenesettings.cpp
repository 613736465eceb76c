/*
 * Compares two scenes one setting at a time with expectations that do not stop the test, so a
 * single run shows every setting that differs.
 */
#include "scenesettings.h"

#include "canvas.h"

#include <gtest/gtest.h>

namespace kelotest {

void expectSameSceneSettings(const Canvas& read, const Canvas& written, int index)
{
    EXPECT_EQ(read.getCanvasSize(), written.getCanvasSize()) << index;
    EXPECT_EQ(read.getFps(), written.getFps()) << index;
    EXPECT_EQ(read.getFrameRange(), written.getFrameRange()) << index;
    EXPECT_EQ(read.getClipToCanvas(), written.getClipToCanvas()) << index;
    EXPECT_EQ(read.getCurrentFrame(), written.getCurrentFrame()) << index;
}

} // namespace kelotest
