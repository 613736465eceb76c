#ifndef PATHSHAPES_H
#define PATHSHAPES_H

#include "Animators/qrealanimator.h"
#include "Boxes/pathbox.h"
#include "RasterEffects/rastereffect.h"
#include "RasterEffects/rastereffectcaller.h"

// A square from (0, 0) of animated "size" that counts how often its path is asked
// for; as a ring it has a hole from 2 to size - 2.
class CountingSquare : public PathBox
{
public:
    using PathBox::getRelativePath;
    CountingSquare()
        : PathBox("square", kBoxType::vectorPath),
          mSize(SelfRef::sCreate<QrealAnimator>(10, 0, 1000, 1, "size"))
    {
        insertShapeChild(mSize);
        connect(mSize.get(), &Property::prp_currentFrameChanged, this, &PathBox::setPathsOutdated);
    }

    kPath getRelativePath(const qreal relFrame) const override
    {
        fCalls++;
        const float size = static_cast<float>(mSize->getEffectiveValue(relFrame));
        kPath path;
        path.addRect(kRect(0, 0, size, size));
        if (fRing)
            path.addRect(kRect(2, 2, size - 2, size - 2), kPath::Direction::counterClockwise);
        return path;
    }
    bool differenceInEditPathBetweenFrames(const int frame1, const int frame2) const override
    {
        return mSize->prp_differencesBetweenRelFrames(frame1, frame2);
    }

    QrealAnimator* size() const { return mSize.get(); }

    mutable int fCalls = 0;
    bool fRing = false;

private:
    const qsptr<QrealAnimator> mSize;
};

// A raster effect that leaves the image as it was: it only forces a bitmap.
class KeepImage : public RasterEffectCaller
{
public:
    KeepImage() : RasterEffectCaller(HardwareSupport::cpuOnly, false, QMargins()) {}
    bool srcDstSeparation() const override { return false; }
};

class KeepImageEffect : public RasterEffect
{
public:
    KeepImageEffect() : RasterEffect("keep", HardwareSupport::cpuOnly, false, RasterEffectType(0))
    {
    }
    stdsptr<RasterEffectCaller> getEffectCaller(qreal, qreal, qreal, BoxRenderData*) const override
    {
        return StdSelfRef::sCreate<KeepImage>();
    }
};

#endif // PATHSHAPES_H
