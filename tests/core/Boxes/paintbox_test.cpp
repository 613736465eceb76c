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
