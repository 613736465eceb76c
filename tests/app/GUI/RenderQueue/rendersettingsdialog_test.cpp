/*
 * Checks how the render settings dialog derives a job's size, frame range and rate from its scene,
 * and how the summary widget words them. Each dialog test builds a job, opens a dialog on it
 * without showing it, sets boxes directly and reads the result back. The scenes live in the
 * document the whole process shares, so the fixture makes them before each test and removes them
 * after it.
 */
#include "GUI/RenderQueue/rendersettingsdialog.h"
#include "GUI/RenderQueue/rendersettingsdisplaywidget.h"

#include "Render/renderinstancesettings.h"
#include "canvas.h"
#include "document.h"
#include "processobjects.h"
#include "support/apptestmain.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class RenderSettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two scenes differ in size, range and rate, so a value read from the dialog tells
        // which scene it came from.
        scene = newScene("Wide", 1920, 1080, {0, 100}, 24);
        other = newScene("Small", 800, 600, {200, 300}, 30);
    }
    void TearDown() override
    {
        // Scenes left behind would stay in the shared document, and later tests pick a scene by
        // its name. The job and dialog are locals of the test body, so they are gone by now.
        for (Canvas* s : {scene, other})
            document().removeScene(s->ref<Canvas>());
    }
    static Document& document() { return kelotest::processObjects().document(); }
    static Canvas* newScene(const QString& name, int w, int h, const iValueRange& range, qreal fps)
    {
        Canvas* const s = document().createNewScene();
        s->prp_setName(name);
        s->setCanvasSize(w, h);
        s->setFrameRange(range);
        s->setFps(fps);
        return s;
    }

    Canvas* scene = nullptr;
    Canvas* other = nullptr;
};

// One dialog serves all cases, so each edit starts from the sizes the one before it left. Width
// 1280 of 1920 gives 66.67% and height 720; height 1081 of 1080 gives 100.09% and width 1921.8,
// rounded to 1922. The results must come from the scene's size, not from the boxes' last values.
TEST_F(RenderSettingsDialogTest, SizeBoxesFollowEachOther)
{
    RenderInstanceSettings job(scene);
    RenderSettingsDialog dialog(job);
    const struct
    {
        const char* typed;
        double resolution;
        int width;
        int height;
    } cases[] = {
        {"resolution", 50, 960, 540}, {"width", 66.67, 1280, 720}, {"height", 100.09, 1922, 1081}};
    for (const auto& c : cases) {
        const QString typed = c.typed;
        if (typed == "resolution")
            dialog.resolutionBox()->setValue(c.resolution);
        else if (typed == "width")
            dialog.widthBox()->setValue(c.width);
        else
            dialog.heightBox()->setValue(c.height);
        EXPECT_NEAR(dialog.resolutionBox()->value(), c.resolution, 0.005) << c.typed;
        EXPECT_EQ(dialog.widthBox()->value(), c.width) << c.typed;
        EXPECT_EQ(dialog.heightBox()->value(), c.height) << c.typed;
    }
}

TEST_F(RenderSettingsDialogTest, AnotherSceneBringsItsSizeRangeAndRate)
{
    RenderInstanceSettings job(scene);
    RenderSettingsDialog dialog(job);
    dialog.resolutionBox()->setValue(50);
    // The 50% set before carries over to the new scene: 800 x 600 becomes 400 x 300.
    dialog.sceneBox()->setCurrentText("Small");
    EXPECT_EQ(dialog.getCurrentScene(), other);
    const RenderSettings s = dialog.getSettings();
    EXPECT_EQ(s.videoWidth, 400);
    EXPECT_EQ(s.videoHeight, 300);
    EXPECT_EQ(s.minFrame, 200);
    EXPECT_EQ(s.maxFrame, 300);
    EXPECT_EQ(s.baseFps, 30.0);
    EXPECT_EQ(s.videoFps, 30.0);
    // Brings back the scene and the full resolution too, hence a width of 1920 and not 960.
    dialog.restoreInitialSettings();
    EXPECT_EQ(dialog.getCurrentScene(), scene);
    EXPECT_EQ(dialog.getSettings().minFrame, 0);
    EXPECT_EQ(dialog.getSettings().videoWidth, 1920);
}

TEST_F(RenderSettingsDialogTest, JobWithoutSceneKeepsNoneAndItsRate)
{
    RenderInstanceSettings job;
    // With no scene to take a rate from, the dialog must leave the job's own 12 as it is.
    job.getRenderSettings().videoFps = 12;
    RenderSettingsDialog dialog(job);
    EXPECT_EQ(dialog.getCurrentScene(), nullptr);
    EXPECT_EQ(dialog.getSettings().videoFps, 12.0);
}

TEST_F(RenderSettingsDialogTest, SizeTheOutputCannotHoldIsShown)
{
    RenderInstanceSettings job(scene);
    OutputSettings output;
    output.outputFormat = av_guess_format("mp4", nullptr, nullptr);
    output.videoEnabled = true;
    output.videoCodec = avcodec_find_encoder_by_name("libx264");
    output.videoPixelFormat = AV_PIX_FMT_YUV420P;
    job.setOutputSettings(output);
    // Resized before the dialog is built; both sides are even, so full size gives no warning. Half
    // of it is 501 x 251, odd both ways, which yuv420p cannot hold as it halves its colour planes
    // in each direction.
    scene->setCanvasSize(1002, 502);
    RenderSettingsDialog dialog(job);
    EXPECT_EQ(dialog.warningText(), "");
    dialog.resolutionBox()->setValue(50);
    EXPECT_EQ(dialog.warningText(),
              "Video size 501 x 251 does not suit yuv420p: width and height must be even");
}

TEST_F(RenderSettingsDialogTest, SummaryShowsTheSettings)
{
    RenderSettingsDisplayWidget summary;
    RenderSettings s;
    // A fraction here, while the dialog's box takes percent: 0.5 is shown as 50.00%.
    s.resolution = 0.5;
    s.videoWidth = 960;
    s.videoHeight = 540;
    s.minFrame = 0;
    s.maxFrame = 99;
    s.videoFps = 24;
    summary.setRenderSettings(scene, s);
    EXPECT_EQ(summary.texts(),
              QStringList({"<b>Scene:</b> Wide", "<b>Frame range:</b> 0 - 99",
                           "<b>Resolution:</b> 50.00%    960 x 540", "<b>Fps:</b> 24.00fps"}));
    summary.setRenderSettings(nullptr, s);
    EXPECT_EQ(summary.texts().first(), "<b>Scene:</b> -none-");
}

} // namespace
