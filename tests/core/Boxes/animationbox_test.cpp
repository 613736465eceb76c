#include "Boxes/animationbox.h"

#include "Animators/frameremapping.h"
#include "Animators/qrealkey.h"
#include "FileCacheHandlers/animationframehandler.h"
#include "Timeline/fixedlenanimationrect.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "typemenu.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {

// A source of some frames that are never loaded.
class TestFrames : public AnimationFrameHandler
{
public:
    // The count is fixed for the life of a handler, so a test that needs another length installs a
    // new one.
    explicit TestFrames(int count) : mCount(count) {}

    ImageCacheContainer* getFrameAtFrame(int) override { return nullptr; }
    ImageCacheContainer* getFrameAtOrBeforeFrame(int) override { return nullptr; }
    kTask* scheduleFrameLoad(int) override { return nullptr; }
    int getFrameCount() const override { return mCount; }
    // Counts the calls instead of loading anything, so a test can tell that the menu's Reload
    // reached the source.
    void reload() override { reloads++; }

    int reloads = 0;

private:
    const int mCount;
};

class TestAnimationBox : public AnimationBox
{
public:
    TestAnimationBox() : AnimationBox("animation", kBoxType::imageSequence) {}
    void changeSourceFile() override {}

    void setFrames(int count)
    {
        // The handler goes in first, so that animationDataChanged() already meets the new frame
        // count. Calling this again replaces the handler, and its reload count starts from 0.
        setAnimationFramesHandler(SelfRef::sCreate<TestFrames>(count));
        animationDataChanged();
    }
    // This is the length of the animation itself, apart from the visible range that
    // getFrameDuration() measures. The two differ once remapping is on.
    int animationLength() const { return getAnimationDurationRect()->getAnimationFrameDuration(); }
};

class AnimationBoxes : public ::testing::Test
{
protected:
    AnimationBoxes() { scene->addContained(box); }

    qsptr<TestAnimationBox> makeBox(int frames, int animationStart = 0)
    {
        const auto made = SelfRef::sCreate<TestAnimationBox>();
        scene->addContained(made);
        // The start is set before the frames arrive, so 10 frames with a start of 4 cover frames 4
        // to 13.
        made->getAnimationDurationRect()->setMinAnimRelFrame(animationStart);
        made->setFrames(frames);
        return made;
    }

    QAction* findAction(QMenu& menu, const QString& text)
    {
        // Looks at the entries directly in this menu, not in submenus, and gives null if none has
        // the text.
        for (const auto action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    Document document;
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<TestAnimationBox> box = SelfRef::sCreate<TestAnimationBox>();
};

TEST_F(AnimationBoxes, MapsRelativeFramesThroughTheStretch)
{
    const struct
    {
        qreal stretch;
        int frames;
        qreal relFrame;
        // The source frame expected on screen, always within 0 and frames - 1.
        int shown;
        // Source frames times the size of the stretch, rounded, and at least 1: 9 frames at 0.5
        // give 4.5 and so 5.
        int length;
    } cases[] = {
        {1, 10, 0, 0, 10},
        {1, 10, 9, 9, 10},
        {1, 10, 9.5, 9, 10},
        {1, 10, -3, 0, 10},
        {2, 10, 3, 2, 20},
        {-1, 10, 0, 9, 10},
        {-1, 10, 9, 0, 10},
        {0.5, 9, 4, 8, 5},
        // a length that rounds to no frame is one
        {0, 10, 0, 9, 1},
        {0, 10, 25, 9, 1},
        {0.1, 3, 0, 0, 1},
        {0.1, 3, 1, 2, 1},
        // a stretch as small as a file may hold: far frames lie past int
        {1e-6, 3, 0, 0, 1},
        {1e-6, 3, 2148, 2, 1},
        {1e-6, 3, -2148, 0, 1},
        {-1e-6, 3, 2148, 0, 1},
        {-1e-6, 3, -2148, 2, 1},
    };
    // The source frame is the relative frame divided by the stretch, rounded and held to the
    // source: 3 / 2 = 1.5 shows frame 2, and 9.5 at stretch 1 stops at 9. A negative stretch plays
    // backwards, so frame 0 shows the last one. At 1e-6, frame 2148 becomes 2148000000, more than
    // an int holds, and must still end at frame 2.
    for (const auto& c : cases) {
        box->setFrames(c.frames);
        box->setStretch(c.stretch);
        EXPECT_EQ(box->getAnimationFrameForRelFrame(c.relFrame), c.shown)
            << "stretch " << c.stretch << " at " << c.relFrame;
        EXPECT_EQ(box->animationLength(), c.length) << "stretch " << c.stretch;
    }
}

TEST_F(AnimationBoxes, RemappingKeysThePlainPlaybackAndEmptiesTheAnimationRange)
{
    const auto moved = makeBox(10, 4);
    // Read before remapping is switched on, to show afterwards that the visible range did not
    // shrink along with the animation range.
    const int visible = moved->getAnimationDurationRect()->getFrameDuration();
    moved->enableFrameRemappingAction();
    IntFrameRemapping* const remap = moved->getFrameRemapping();
    ASSERT_TRUE(remap->enabled());
    // The keys sit on the first and last frame of the moved animation, 4 and 13, with the source
    // frames 0 and 9, so playback looks the same as before.
    EXPECT_EQ(remap->anim_getKeyAtRelFrame<QrealKey>(4)->getValue(), 0);
    EXPECT_EQ(remap->anim_getKeyAtRelFrame<QrealKey>(13)->getValue(), 9);
    EXPECT_EQ(moved->animationLength(), 0);
    EXPECT_EQ(moved->getAnimationDurationRect()->getFrameDuration(), visible);

    // values beyond the source show its ends
    remap->anim_setRecording(false);
    // With recording off, the value set here counts for the frame asked about. The source has
    // frames 0 to 9, so 12.4 shows 9 and -3 shows 0.
    for (const auto& [value, shown] : {std::pair{12.4, 9}, {-3., 0}}) {
        remap->setCurrentBaseValue(value);
        EXPECT_EQ(moved->getAnimationFrameForRelFrame(0), shown) << value;
    }
}

TEST_F(AnimationBoxes, FramesOutsideTheAnimationLookAlike)
{
    box->setFrames(10);
    // The animation covers frames 0 to 9 and the visible range now runs on to 19. Frame 5 is like
    // no other, while 10 to 19 share one picture.
    box->getAnimationDurationRect()->setMaxRelFrame(19);
    EXPECT_EQ(box->prp_getIdenticalRelRange(5), (iValueRange{5, 5}));
    EXPECT_EQ(box->prp_getIdenticalRelRange(15), (iValueRange{10, 19}));

    const auto plain = [&](int relFrame) {
        // Naming the class in the call skips the box's own override, which gives the plain answer
        // to compare with.
        return box->kBoxOrSound::prp_getIdenticalRelRange(relFrame);
    };
    box->enableFrameRemappingAction();
    // Remapping empties the animation range, so there is no part after the end to join up and the
    // plain answer holds.
    EXPECT_EQ(box->prp_getIdenticalRelRange(15), plain(15));
    box->disableFrameRemappingAction();
    // A hidden box falls back to the plain answer too, even for a frame inside the animation.
    box->hide();
    EXPECT_EQ(box->prp_getIdenticalRelRange(5), plain(5));
}

TEST_F(AnimationBoxes, StretchDialogShowsPercentAndSetsEverySelectedBox)
{
    box->setFrames(10);
    box->setStretch(1.5);
    // The entry acts on the selected boxes, so the box has to be selected before the menu is used.
    box->selectionChangeTriggered(false);
    QStringList asked;
    // The hook answers in place of the dialog, noting what it was asked and replying -200 percent.
    // It refers to the local list, so the former hook is put back before the test ends.
    const auto old =
        ModalHooks::sSetIntHook([&](QWidget*, const QString& title, const QString& label,
                                    int& value, int min, int max, int step) {
            asked << QString("%1|%2|%3|%4|%5|%6")
                         .arg(title, label)
                         .arg(value)
                         .arg(min)
                         .arg(max)
                         .arg(step);
            value = -200;
            return true;
        });
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    box->setupCanvasMenu(&menu);
    findAction(qMenu, "Stretch...")->trigger();
    ModalHooks::sSetIntHook(old);
    EXPECT_EQ(asked, QStringList{"Stretch animation|Stretch:|150|-1000|1000|1"});
    // The dialog counts in percent, so 1.5 was offered as 150 and -200 comes back as -2. The
    // length takes the size without the sign: 10 x 2 = 20.
    EXPECT_EQ(box->getStretch(), -2);
    EXPECT_EQ(box->animationLength(), 20);
}

TEST_F(AnimationBoxes, FrameRemappingEntryFollowsTheBoxTheMenuWasBuiltFor)
{
    const auto other = makeBox(10);
    box->setFrames(10);
    box->enableFrameRemappingAction();
    other->enableFrameRemappingAction();
    box->selectionChangeTriggered(false);
    // Passing true adds this box to the selection instead of replacing it, so both are selected
    // when the entry is triggered.
    other->selectionChangeTriggered(true);
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene.get(), nullptr);
    box->setupCanvasMenu(&menu);
    other->setupCanvasMenu(&menu);
    // Both boxes set up the same menu, yet the entry may appear just once. Each match adds 1 to
    // the sum.
    int entries = 0;
    for (const auto action : qMenu.actions())
        entries += action->text() == "Frame Remapping";
    EXPECT_EQ(entries, 1);
    QAction* const remapping = findAction(qMenu, "Frame Remapping");
    EXPECT_TRUE(remapping->isChecked());
    // The entry starts checked, so triggering it unchecks it and turns remapping off for both
    // selected boxes, not just for the one the entry came from.
    remapping->trigger();
    EXPECT_FALSE(box->getFrameRemapping()->enabled());
    EXPECT_FALSE(other->getFrameRemapping()->enabled());

    findAction(qMenu, "Reload")->trigger();
    // The cast holds because setFrames() installed a TestFrames. A count of 1 also shows that the
    // box was not reloaded twice for the two menu setups.
    EXPECT_EQ(static_cast<TestFrames*>(box->getAnimationFramesHandler())->reloads, 1);
}

TEST_F(AnimationBoxes, WithoutASourceNothingRenders)
{
    // This box never had setFrames() called, so it has no handler; lengths and the remapping limit
    // must then be 0 rather than fail.
    EXPECT_FALSE(box->shouldScheduleUpdate());
    EXPECT_EQ(box->animationLength(), 0);
    box->enableFrameRemappingAction();
    EXPECT_EQ(box->getFrameRemapping()->getMaxPossibleValue(), 0);
}

} // namespace
