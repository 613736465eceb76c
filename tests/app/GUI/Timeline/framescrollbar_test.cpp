/*
 * Drives FrameScrollBar with wheel, press, drag and menu input and checks the frame ranges it
 * reports and the pixels it paints. Two forms are covered: a bar whose handle spans a range of at
 * least 20 frames, and one that stands for a single current frame. The range cases share a fixture
 * laid out at 2 px a frame, so pointer positions can be worked out from frames. Within a case the
 * steps build on each other, each starting from the range the last one left.
 */
#include "app/GUI/mousedriver.h"
#include "app/GUI/shellfixture.h"

#include "CacheHandlers/samples.h"
#include "CacheHandlers/soundcachecontainer.h"
#include "GUI/Timeline/framescrollbar.h"
#include "canvas.h"
#include "modalhooks.h"

#include <QMenu>
#include <QSignalSpy>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

using kelotest::MouseDriver;
using kelotest::ShellTest;

TEST(FrameScrollBar, LabelsKeepAboutThreeToAWidth)
{
    struct Case
    {
        int frames;
        int increment;
    };
    // The expected values fit the largest 1, 2 or 5 times a power of ten that is at most a third
    // of the span, and at least 1. A third of 14999 is 4999.67, so 5000 is just too much and 2000
    // is taken, while 20000 gets 5000.
    for (const Case c : {Case{100, 20}, Case{7, 2}, Case{2, 1}, Case{20000, 5000},
                         Case{14999, 2000}, Case{30, 10}}) {
        FrameScrollBar bar(20, 200, true, true);
        bar.setDisplayedFrameRange({0, c.frames});
        EXPECT_EQ(bar.labelIncrement(), c.increment) << c.frames;
    }
}

// A range bar of frames 0 to 200 over 2h + 400 px: 2 px a frame.
class RangeBarTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        bar = std::make_unique<FrameScrollBar>(20, 200, true, true);
        bar->setDisplayedFrameRange({0, 200});
        bar->setViewedFrameRange({0, 20});
        showExposed(bar.get(), {40 + 400, 20});
    }
    void TearDown() override
    {
        bar.reset();
        ShellTest::TearDown();
    }
    // the x of a frame
    int x(qreal frame) const { return qRound(10 + frame * 2); }

    // Held by pointer so that TearDown can destroy the bar before the shell is taken down.
    std::unique_ptr<FrameScrollBar> bar;
};

TEST_F(RangeBarTest, TheWheelZoomsInFifteenPercentStepsWithinTheSpanLimits)
{
    MouseDriver mouse(bar.get());
    struct Step
    {
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        FrameRange viewed;
    };
    // Each step starts from the previous result. Fifteen percent of 20 frames is 3, so one step
    // down widens the span to 23 and one up brings back 20. With Ctrl the span stays and the range
    // slides by one frame.
    const Step steps[] = {
        {{0, -120}, Qt::NoModifier, {0, 23}},
        {{0, 120}, Qt::NoModifier, {0, 20}},
        // the minimum span holds
        {{0, 120}, Qt::NoModifier, {0, 20}},
        {{0, -120}, Qt::ControlModifier, {1, 21}},
        // a sideways step does nothing
        {{120, 0}, Qt::NoModifier, {1, 21}},
    };
    QSignalSpy triggered(bar.get(), &FrameScrollBar::triggeredFrameRangeChange);
    for (const Step& s : steps) {
        mouse.wheel({100, 10}, s.angle, s.modifiers);
        EXPECT_EQ(bar->getViewedRange(), s.viewed) << s.angle.y() << s.modifiers;
    }
    // Five steps but four signals: the sideways one is silent, while the one held at the minimum
    // span still emits.
    EXPECT_EQ(triggered.count(), 4);
}

TEST_F(RangeBarTest, AClickOutsideTheHandleCentresItAndADragMovesIt)
{
    MouseDriver mouse(bar.get());
    // Frame 100 lies outside the handle at 0 to 20, so the span of 20 is centred on it: 90 to 110.
    mouse.press({x(100), 10});
    EXPECT_EQ(bar->getViewedRange(), (FrameRange{90, 110}));
    mouse.move({x(110), 10});
    EXPECT_EQ(bar->getViewedRange(), (FrameRange{100, 120}));
    // clamped at the end of the range
    mouse.move({x(400), 10});
    // The pointer is 300 frames from the press, but the span of 20 is kept and stops with its end
    // at 200.
    EXPECT_EQ(bar->getViewedRange(), (FrameRange{180, 200}));
    mouse.release({x(400), 10});
    // a press inside only starts a drag
    mouse.press({x(185), 10});
    // Centring on frame 185 would have given 175 to 195; inside the handle the range stays put.
    EXPECT_EQ(bar->getViewedRange(), (FrameRange{180, 200}));
    mouse.release({x(185), 10});
}

TEST_F(RangeBarTest, AnEmptyOrReversedRangeTakesNoInputAndDrawsOnlyItsBackground)
{
    struct Case
    {
        FrameRange range;
        int width;
    };
    // A reversed range, a range whose span max - min is 0, and a widget of 30 px, narrower than
    // the 40 px its margins take.
    for (const Case c : {Case{{40, 39}, 440}, Case{{40, 40}, 440}, Case{{0, 200}, 30}}) {
        bar->setDisplayedFrameRange(c.range);
        bar->setFixedWidth(c.width);
        // Read after the range and width are set, so that only a change made by the input counts.
        const FrameRange before = bar->getViewedRange();
        QSignalSpy triggered(bar.get(), &FrameScrollBar::triggeredFrameRangeChange);
        MouseDriver mouse(bar.get());
        mouse.press({c.width - 5, 10});
        mouse.move({5, 10});
        mouse.release({5, 10});
        mouse.wheel({10, 10}, {0, -120});
        EXPECT_TRUE(triggered.isEmpty()) << c.range.min << " " << c.range.max;
        EXPECT_EQ(bar->getViewedRange(), before);
        // Samples the middle line every 7 px; a handle or a label crossing a sample would differ
        // from the background.
        const QImage image = bar->grab().toImage();
        for (int px = 0; px < image.width(); px += 7)
            ASSERT_EQ(image.pixelColor(px, 10), QColor(25, 25, 25)) << px;
    }
}

TEST_F(RangeBarTest, TheMenuSwitchesClampingAndTheLabelKind)
{
    QString choice;
    // The hook answers in place of the user: it returns the entry whose text equals choice. As
    // choice is captured by reference, assigning it before each click steers the next menu, and
    // the hook has to be put back before choice goes out of scope.
    const auto old = ModalHooks::sSetMenuHook([&choice](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* const action : menu->actions()) {
            if (action->text() == choice)
                return action;
        }
        return nullptr;
    });
    MouseDriver mouse(bar.get());
    for (const char* const entry : {"Clamp", "Display Time"}) {
        choice = entry;
        mouse.click({x(50), 10}, Qt::RightButton);
    }
    ModalHooks::sSetMenuHook(old);
    EXPECT_FALSE(bar->clamps());
    EXPECT_TRUE(bar->displaysTime());
    // Frame -30 lies before the displayed range and is kept only because clamping is now off.
    bar->setFirstViewedFrame(-30);
    EXPECT_EQ(bar->getFirstViewedFrame(), -30);
}

TEST(FrameScrollBar, TheCurrentFrameStepsOneFramePerWheelStep)
{
    FrameScrollBar bar(1, 1, false, false);
    bar.resize(440, 20);
    bar.setDisplayedFrameRange({0, 100});
    bar.setFirstViewedFrame(12);
    MouseDriver mouse(&bar);
    mouse.wheel({10, 10}, {0, -120});
    EXPECT_EQ(bar.getFirstViewedFrame(), 13);
    mouse.wheel({10, 10}, {0, 120});
    mouse.wheel({10, 10}, {0, 120});
    EXPECT_EQ(bar.getFirstViewedFrame(), 11);
}

// The current-frame bar shows the scene's cached sound in its bottom third, one second over
// the scene's frame rate in frames: frames 0 to 100 at 4 px a frame, frame f from x = 4f + 10.
TEST_F(ShellTest, TheFrameBarShowsTheCachedSecondsInItsBottomThird)
{
    Canvas* const scene = newScene();
    scene->setFps(24);
    scene->setFrameRange({0, 100});
    // One second of samples, 44100 to 88199, stored below as second 1. At 24 frames a second it
    // covers frames 24 to 47.
    const auto second =
        Samples::sCreateSilent({44100, 88199}, 44100, AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO);
    HddCachableCacheHandler* const sound = scene->getSoundCacheHandler();
    ASSERT_TRUE(sound->addContainer(
        StdSelfRef::sCreate<SoundCacheContainer>(second, iValueRange{1, 1}, sound)));
    FrameScrollBar bar(1, 1, false, false);
    bar.setDisplayedFrameRange({0, 100});
    bar.setCurrentCanvas(scene);
    showExposed(&bar, {2 * 20 + 101 * 4, 20});
    const QImage shown = kelotest::picture(&bar);
    const QRgb background = qRgb(25, 25, 25);
    // Two pixels past a frame's left edge, which is the middle of its 4 px.
    const auto x = [](const int frame) { return 4 * frame + 12; };
    // Both frames lie inside 24 to 47. In a bar 20 px high the bottom third begins between y 13
    // and 14, so 15 and 19 are in it and 5 is above.
    for (const int frame : {30, 45}) {
        for (const int y : {15, 19}) {
            const QColor cached = shown.pixelColor(x(frame), y);
            EXPECT_GT(cached.green(), cached.red() + 30) << frame << " " << y;
        }
        EXPECT_EQ(shown.pixel(x(frame), 5), background) << "above the sound, frame " << frame;
    }
    // Frames 22 and 49 sit just outside the cached 24 to 47 and pin down both ends.
    for (const int frame : {10, 22, 49, 70})
        EXPECT_EQ(shown.pixel(x(frame), 19), background) << "not cached, frame " << frame;
    sound->clearContainers();
}

} // namespace
