#ifndef SCENEFIXTURE_H
#define SCENEFIXTURE_H

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <gtest/gtest.h>

// A small shown scene whose background's red changes over frames 0 to 20 and
// stays put before and after, so frames 1 to 19 each render alone, frames from
// 20 on share one render and frames up to 0 another.
class SceneFixture : public ::testing::Test
{
protected:
    SceneFixture()
    {
        scene = document.createNewScene();
        scene->setCanvasSize(40, 30);
        const auto red = scene->getBgColorAnimator()->getVal1Animator();
        for (const auto& [frame, value] : {std::pair{0, 0.}, {10, 1.}, {20, 0.5}})
            red->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, red));
        document.addVisibleScene(scene);
        scheduler.waitTillFinished();
    }

    // moves the scene and lets the document's pass render what it needs
    void showFrame(int frame)
    {
        scene->anim_setAbsFrame(frame);
        document.actionFinished();
        scheduler.waitTillFinished();
    }

    SceneFrameContainer* cachedAt(int frame)
    {
        return static_cast<SceneFrameContainer*>(
            scene->getSceneFramesHandler().getContainerAtFrame(frame));
    }

    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = nullptr;
};

#endif // SCENEFIXTURE_H
