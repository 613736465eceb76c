/*
 * Checks that pixel buffers of dropped images are kept and handed out again for images of the same
 * or a slightly smaller size. A test makes images, lets them go out of scope so their buffers
 * return to the pool, then compares pixel addresses to see which buffer a new image got. The last
 * test does this through a real scene render, where leftovers of an old frame would show.
 */
#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "CacheHandlers/imagepool.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// wide enough that its pixels go through the pool
constexpr int kWidth = 1024;
constexpr int kHeight = 512;

// The pool is shared by the whole process, so it is emptied before and after each test; otherwise
// buffers kept by one test would change the counts of the next.
class ImagePoolTest : public ::testing::Test
{
protected:
    ImagePoolTest() { ImagePool::sClear(); }
    ~ImagePoolTest() override { ImagePool::sClear(); }
};

} // namespace

TEST_F(ImagePoolTest, ReusesTheLastReleasedBufferOfTheSameSize)
{
    const uchar* released = nullptr;
    {
        QImage image = ImagePool::sMakeImage(kWidth, kHeight);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage copy = image;
        // constBits is used because bits would detach the shared image and give another address.
        // The pointer is later compared, not read through.
        released = image.constBits();
        image = QImage();
        // a copy still holds the pixels
        EXPECT_EQ(ImagePool::sKeptCount(), 0);
    }
    EXPECT_EQ(ImagePool::sKeptCount(), 1);
    EXPECT_EQ(ImagePool::sKeptBytes(), qint64(kWidth) * kHeight * 4);

    // One more row needs 2101248 bytes and the kept buffer has 2097152, so it cannot serve and
    // stays in the pool.
    const QImage otherSize = ImagePool::sMakeImage(kWidth, kHeight + 1);
    EXPECT_NE(otherSize.constBits(), released);
    EXPECT_EQ(ImagePool::sKeptCount(), 1);
    const QImage sameSize = ImagePool::sMakeImage(kWidth, kHeight);
    EXPECT_EQ(sameSize.constBits(), released);
    EXPECT_EQ(ImagePool::sKeptCount(), 0);
}

TEST_F(ImagePoolTest, ASlightlySmallerImageTakesTheSmallestBufferThatFits)
{
    const uchar* larger = nullptr;
    const uchar* largest = nullptr;
    {
        const QImage a = ImagePool::sMakeImage(kWidth, kHeight + 20);
        const QImage b = ImagePool::sMakeImage(kWidth, kHeight + 100);
        larger = a.constBits();
        largest = b.constBits();
    }
    ASSERT_EQ(ImagePool::sKeptCount(), 2);
    // far smaller: neither is taken
    const QImage half = ImagePool::sMakeImage(kWidth, kHeight / 2);
    EXPECT_NE(half.constBits(), larger);
    EXPECT_NE(half.constBits(), largest);
    const QImage fits = ImagePool::sMakeImage(kWidth, kHeight);
    EXPECT_EQ(fits.constBits(), larger);
    EXPECT_EQ(fits.size(), QSize(kWidth, kHeight));
    // This needs 1016 x 602 x 4 = 2446528 bytes and the remaining buffer has 1024 x 612 x 4 =
    // 2506752. The width differs too, so the match goes by bytes and not by equal sides.
    const QImage next = ImagePool::sMakeImage(kWidth - 8, kHeight + 90);
    EXPECT_EQ(next.constBits(), largest);
    EXPECT_EQ(ImagePool::sKeptCount(), 0);
}

TEST_F(ImagePoolTest, LeavesSmallImagesAndBadSizesAlone)
{
    {
        const QImage small = ImagePool::sMakeImage(100, 100);
    }
    EXPECT_EQ(ImagePool::sKeptCount(), 0);
    EXPECT_TRUE(ImagePool::sMakeImage(0, 10).isNull());
    EXPECT_TRUE(ImagePool::sMakeImage(10, -1).isNull());
}

TEST_F(ImagePoolTest, KeepsNoMoreThanItsLimit)
{
    const qint64 bytes = qint64(kWidth) * kHeight * 4;
    // Three images more than fit. All are alive at once, so none can reuse another's buffer, and
    // they are released together when the vector dies.
    const int count = int(ImagePool::sMaxKeptBytes / bytes) + 3;
    {
        std::vector<QImage> images;
        for (int i = 0; i < count; i++)
            images.push_back(ImagePool::sMakeImage(kWidth, kHeight));
    }
    EXPECT_LE(ImagePool::sKeptBytes(), ImagePool::sMaxKeptBytes);
    EXPECT_EQ(ImagePool::sKeptCount(), int(ImagePool::sMaxKeptBytes / bytes));
}

// A frame rendered into the pixels of a dropped frame shows nothing of it.
TEST_F(ImagePoolTest, ARenderInReusedPixelsShowsOnlyItsOwnFrame)
{
    TaskScheduler scheduler(2);
    Document document(scheduler);
    Canvas* const scene = document.createNewScene();
    scene->setCanvasSize(kWidth, kHeight);
    scene->setResolution(1);
    // each frame its own shade, so every frame renders
    const auto red = scene->getBgColorAnimator()->getVal1Animator();
    for (const auto& [frame, value] : {std::pair{0, 0.}, {10, 1.}})
        red->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, red));
    document.addVisibleScene(scene);
    // Waiting for the scheduler comes before reading the scene frame, since the render runs as a
    // task.
    const auto show = [&](const int frame) {
        scene->anim_setAbsFrame(frame);
        document.actionFinished();
        scheduler.waitTillFinished();
        return scene->getSceneFrame()->getImage();
    };
    const uchar* const first = show(0).constBits();
    show(2);
    // the edit drops every frame; the first is not shown, so its pixels are free
    scene->getBgColorAnimator()->getAlphaAnimator()->setCurrentBaseValue(0);
    // Frame 2 is still shown and holds its pixels, so just the buffer of frame 0 is free.
    ASSERT_EQ(ImagePool::sKeptCount(), 1);
    const QImage clear = show(3);
    ASSERT_EQ(clear.constBits(), first);
    for (int y = 0; y < kHeight; y++) {
        const auto line = reinterpret_cast<const QRgb*>(clear.constScanLine(y));
        // With alpha 0 a premultiplied background is all zero bits, so any other value would be
        // left over from frame 0.
        ASSERT_EQ(std::count(line, line + kWidth, QRgb(0)), kWidth) << "row " << y;
    }
}
