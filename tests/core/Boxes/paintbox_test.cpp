#include "Animators/boxtransformanimator.h"
#include "Boxes/paintbox.h"
#include "Boxes/paintboxrenderdata.h"
#include "CacheHandlers/memorydatahandler.h"
#include "Graphics/kcanvas.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "core/Paint/painttestsupport.h"
#include "document.h"
#include "support/kelotest.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

class PaintBoxTest : public ::testing::Test
{
protected:
    PaintBoxTest()
    {
        scene->setCanvasSize(300, 200);
        scene->addContained(box);
        document.addVisibleScene(scene);
    }
    ~PaintBoxTest() override { scheduler.waitTillFinished(); }

    ASKey* addKey(int frame, const QImage& picture, const QPoint& pos = QPoint())
    {
        const auto key = StdSelfRef::sCreate<ASKey>(frame, box->getSurface());
        key->dSurface().loadPixmap(picture);
        key->dSurface().move(pos.x(), pos.y());
        box->getSurface()->anim_appendKey(key);
        return key.get();
    }
    // a render data of the box at relFrame, set up as the scene sets it up
    std::shared_ptr<PaintBoxRenderData> setUp(qreal relFrame)
    {
        const auto data = std::static_pointer_cast<PaintBoxRenderData>(box->createRenderData());
        box->setupRenderData(relFrame, QMatrix(), data.get(), scene);
        return data;
    }

    MemoryDataHandler memory;
    TaskScheduler scheduler{1};
    Document document{scheduler};
    Canvas* scene = document.createNewScene();
    qsptr<PaintBox> box = SelfRef::sCreate<PaintBox>();
};

} // namespace

TEST_F(PaintBoxTest, ANewBoxRendersItsEmptyBaseSurface)
{
    EXPECT_EQ(box->getBoxType(), kBoxType::paint);
    EXPECT_EQ(box->prp_getName(), "Paint Box");
    EXPECT_EQ(box->toPaintBox(), box.get());
    EXPECT_FALSE(box->getSurface()->anim_hasKeys());
    const auto data = setUp(0);
    data->aboutToProcess(Hardware::cpu);
    EXPECT_TRUE(data->fImage.isNull());
    EXPECT_EQ(data->fRelBoundingRect, QRectF(0, 0, 0, 0));
}

TEST_F(PaintBoxTest, TheRenderCoversTheWholeTileGridOfTheFrameDrawn)
{
    const QImage red = [] {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }();
    const QImage blue = [] {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        return image;
    }();
    addKey(-1, blue);
    addKey(4, red, QPoint(-64, 0));
    box->getSurface()->getSurface(4)->tilesData().requestTile(1, 0);
    addKey(5, blue);
    const struct
    {
        qreal relFrame;
        QRgb colour;
        QRectF rect;
    } cases[] = {
        {4.7, qRgb(255, 0, 0), QRectF(-64, 0, 192, 64)},
        {-0.5, qRgb(0, 0, 255), QRectF(0, 0, 64, 64)},
    };
    for (const auto& c : cases) {
        const auto data = setUp(c.relFrame);
        data->aboutToProcess(Hardware::cpu);
        ASSERT_EQ(data->getState(), kTaskBase::FINISHED) << "drawn directly";
        EXPECT_EQ(data->fRelBoundingRect, c.rect) << c.relFrame;
        const QPoint inside = QPoint(5, 5) - c.rect.topLeft().toPoint() +
                              (c.relFrame > 4 ? QPoint(-64, 0) : QPoint());
        EXPECT_EQ(data->fRenderedImage.pixel(inside), c.colour) << c.relFrame;
    }
}

TEST_F(PaintBoxTest, DrawnDirectlyOrOnTheCpuTheBoxLooksTheSame)
{
    addKey(0, painttest::pattern(90, 50, 3), QPoint(-20, 10));
    box->moveByRel({30, 12});
    const auto drawnOnParent = [this](bool rasterize) {
        const auto data = setUp(0);
        data->fForceRasterize = rasterize;
        data->fFilterQuality = kFilterQuality::none;
        data->aboutToProcess(Hardware::cpu);
        if (rasterize)
            data->process();
        QImage parent(300, 200, QImage::Format_ARGB32_Premultiplied);
        parent.fill(Qt::transparent);
        kCanvas canvas(&parent);
        data->drawOnParentLayer(&canvas);
        return parent;
    };
    EXPECT_EQ(drawnOnParent(false), drawnOnParent(true));
}

TEST_F(PaintBoxTest, AFrameOnDiskIsLoadedAndRenderedInPlace)
{
    // a shown scene would render on its own and bring the frame back before the test looks
    document.removeVisibleScene(scene);
    ASKey* const key = addKey(0, painttest::pattern(40, 40, 1));
    const QImage expected = key->dSurface().tilesData().toBitmap(QMargins());
    key->dSurface().free_RAM_k();
    ASSERT_TRUE(kelotest::waitUntil([key] { return key->dSurface().storesDataInTmpFile(); }));
    const auto data = setUp(0);
    EXPECT_TRUE(data->fImage.isNull()) << "waits for the load";
    // queued, the render runs only once the frame is back
    data->queTask();
    scheduler.waitTillFinished();
    ASSERT_TRUE(kelotest::waitUntil([&data] { return data->getState() == kTaskBase::FINISHED; }));
    EXPECT_TRUE(key->dSurface().storesDataInMemory());
    EXPECT_EQ(data->fImage.convertToFormat(expected.format()), expected);
}

// A frame larger than a render shows - a picture of 4,160 px a side, its left half red, its
// right half blue - is taken only where the render's bounds reach, and at the detail it is
// drawn at: at full size a part of the scene's size, scaled down a picture a sixteenth as wide;
// drawn directly or on the CPU, each shows its halves where they are.
TEST_F(PaintBoxTest, AFrameLargerThanTheRenderShowsIsTakenOnlyAsFarAndAsFineAsDrawn)
{
    constexpr int kSide = 4160;
    static_assert(qint64(kSide) * kSide > AnimatedSurface::sMaxWholeFramePixels, "a large frame");
    {
        QImage halves(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        halves.fill(Qt::blue);
        QPainter(&halves).fillRect(0, 0, kSide / 2, kSide, Qt::red);
        addKey(0, halves);
    }
    // render pixels are scene pixels
    scene->setResolution(1);
    const struct
    {
        const char* name;
        // where the box is and its scale
        QPointF at;
        qreal scale;
        int level;
        // scene pixels in the red half and in the blue
        QPoint red, blue;
    } cases[] = {
        {"at full size, the halves' edge in the scene", {-2000, -1000}, 1, 1, {79, 20}, {80, 190}},
        {"a twentieth of its size", {0, 0}, 0.05, 16, {50, 100}, {150, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->getBoxTransformAnimator()->setPosition(c.at.x(), c.at.y());
        box->getBoxTransformAnimator()->setScale(c.scale, c.scale);
        for (const bool rasterize : {false, true}) {
            SCOPED_TRACE(rasterize ? "on the CPU" : "directly");
            const auto data = setUp(0);
            data->fForceRasterize = rasterize;
            data->aboutToProcess(Hardware::cpu);
            if (rasterize)
                data->process();
            EXPECT_EQ(data->fImageScale, c.level);
            // no more than the scene and half of it on each side
            EXPECT_LE(qint64(data->fImage.width()) * data->fImage.height(), qint64(600) * 400);
            QImage parent(300, 200, QImage::Format_ARGB32_Premultiplied);
            parent.fill(Qt::transparent);
            kCanvas canvas(&parent);
            data->drawOnParentLayer(&canvas);
            EXPECT_EQ(parent.pixel(c.red), qRgb(255, 0, 0));
            EXPECT_EQ(parent.pixel(c.blue), qRgb(0, 0, 255));
        }
    }
}
