#include "paintbox.h"

#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/ktask.h"
#include "paintboxrenderdata.h"

#include <cmath>

PaintBox::PaintBox()
    : BoundingBox("Paint Box", kBoxType::paint), mSurface(SelfRef::sCreate<AnimatedSurface>())
{
    ca_addChild(mSurface);
}

std::shared_ptr<BoxRenderData> PaintBox::createRenderData()
{
    return BoxRenderData::sCreate<PaintBoxRenderData>(renderDataSpare(), this);
}

void PaintBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                               BoxRenderData* const data, Canvas* const scene)
{
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    const auto paintData = static_cast<PaintBoxRenderData*>(data);
    const int frame = int(std::floor(relFrame));
    // a frame on disk: the render waits for its load and takes the image then
    if (const auto load = mSurface->getFrameImage(frame, paintData->fImage))
        load->addDependent(data);
    paintData->fSurface = mSurface.get();
    paintData->fFrameSurface = mSurface->getSurface(frame)->ref<DrawableAutoTiledSurface>();
}
