#ifndef SLOTBOX_H
#define SLOTBOX_H

#include "Boxes/boundingbox.h"
#include "Boxes/boxrenderdata.h"
#include "Graphics/kcanvas.h"
#include "skia/skqtconversions.h"

#include <QImage>

// Boxes that reveal the order they are drawn in. Every box covers one row and
// one column of a small square, each box its own slot with its own colour: the
// pixel at (column a, row b) is covered by the boxes of slots a and b only and
// shows whichever was drawn later.
namespace slots {

constexpr int sSize = 8;

inline QRgb colorOf(int slot)
{
    return qRgb(20 * (slot + 1), 0, 0);
}

inline int slotOf(QRgb pixel)
{
    return qAlpha(pixel) == 0 ? -1 : qRed(pixel) / 20 - 1;
}

class CrossRenderData : public BoxRenderData
{
public:
    CrossRenderData(BoundingBox* box, int slot) : BoxRenderData(box), mSlot(slot) {}

    void drawSk(kCanvas* canvas) override
    {
        const kPaint paint{QColor(colorOf(mSlot))};
        canvas->drawRect(toSkRect(QRectF(0, mSlot, sSize, 1)), paint);
        canvas->drawRect(toSkRect(QRectF(mSlot, 0, 1, sSize)), paint);
    }
    void updateRelBoundingRect() override { fRelBoundingRect = QRectF(0, 0, sSize, sSize); }

private:
    const int mSlot;
};

class SlotBox : public BoundingBox
{
public:
    SlotBox(const QString& name, int slot) : BoundingBox(name, kBoxType::rectangle), fSlot(slot) {}

    std::shared_ptr<BoxRenderData> createRenderData() override
    {
        return StdSelfRef::sCreate<CrossRenderData>(this, fSlot);
    }

    // renders the box at its place and keeps the image for direct drawing
    void renderNow()
    {
        const auto data = createRenderData();
        data->fOpacity = 100;
        data->fMaxBoundsRect = QRect(-1000, -1000, 2000, 2000);
        data->dataSet();
        data->process();
        renderDataFinished(data.get());
    }

    const int fSlot;
};

// the slots from the bottom up in the order a square drawn by them shows; a slot
// not drawn at all is left out
inline QList<int> drawnOrder(const QImage& image)
{
    QList<int> drawn;
    for (int slot = 0; slot < sSize; slot++) {
        if (slotOf(image.pixel(slot, slot)) == slot)
            drawn << slot;
    }
    // a box drawn after another wins the pixels the two share
    std::sort(drawn.begin(), drawn.end(),
              [&image](int a, int b) { return slotOf(image.pixel(a, b)) == b; });
    return drawn;
}

} // namespace slots

#endif // SLOTBOX_H
