#ifndef FILLTESTRENDERDATA_H
#define FILLTESTRENDERDATA_H

#include "Boxes/boxrenderdata.h"
#include "Graphics/kcanvas.h"
#include "skia/skqtconversions.h"
#include "testbox.h"

// Render data that fills its rectangle with one colour, set up the way a box
// at the top of a large scene would be.
class FillTestRenderData : public BoxRenderData
{
public:
    FillTestRenderData(const QRectF& rect, const QColor& color, BoundingBox* box = nullptr)
        : BoxRenderData(box), mRect(rect), mColor(color)
    {
        fOpacity = 100;
        fMaxBoundsRect = QRect(-5000, -5000, 20000, 20000);
    }

    void drawSk(kCanvas* canvas) override { canvas->drawRect(toSkRect(mRect), kPaint(mColor)); }
    void updateRelBoundingRect() override { fRelBoundingRect = mRect; }

private:
    const QRectF mRect;
    const QColor mColor;
};

// A box whose render data fills a 10 x 10 square in red.
class FillBox : public TestBox
{
public:
    explicit FillBox(const QString& name) : TestBox(name) {}
    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        return StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 10, 10), Qt::red, this);
    }
};

#endif // FILLTESTRENDERDATA_H
