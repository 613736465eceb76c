/*
 * Repaints an image with the strokes of an OilSimulator. OilEffect turns its animated values into
 * pixel sizes for one frame and freezes them in an OilEffectCaller. Both of the caller's passes go
 * through paint, which seeds, sets up and steps the simulator; the GPU pass adds a read-back
 * before and an upload after it. The margin is worked out twice, in pixels for the caller and in
 * scene units for the effect.
 */
#include "oileffect.h"

#include "Animators/newproperty.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "OilImpl/oilsimulator.h"
#include "gpurendertools.h"
#include "simplemath.h"

#include <cmath>

QMargins oilEffectMargin(const double a, const double b)
{
    // The default stroke length 2.3 and largest brush 64 give ceil(147.2) = 148.
    const int m = int(std::ceil(a * b));
    return QMargins(m, m, m, m);
}

// The brush size in values already includes the resolution, and so does this margin: at resolution
// 0.5 the default brush is 32 pixels and the margin ceil(73.6) = 74.
OilEffectCaller::OilEffectCaller(const HardwareSupport hwSupport, const OilPaintingValues& values,
                                 const std::optional<quint32> seed)
    : RasterEffectCaller(hwSupport, false,
                         oilEffectMargin(values.strokeLength, values.maxBrushSize)),
      mValues(values), mSeed(seed)
{
}

int OilEffectCaller::cpuThreads(int, int) const
{
    // processCpu takes no notice of the piece it is given and paints the whole source, so the work
    // must not be split.
    return 1;
}

void OilEffectCaller::setUp(OilSimulator& simulator) const
{
    // a higher accuracy asks for closer colours
    const int threshold = int((1 - 0.7 * mValues.accuracy) * 100);
    // The threshold runs from 100 at accuracy 0 down to 30 at accuracy 1.
    simulator.similarColorThresholds = {threshold, threshold, threshold};
    simulator.smallerBrushSize = float(mValues.minBrushSize);
    simulator.biggerBrushSize = float(mValues.maxBrushSize);
    simulator.relativeTraceLength = float(mValues.strokeLength);
    simulator.bristleThickness = float(mValues.bristleThickness);
    simulator.bristleDensity = float(mValues.bristleDensity);
    // 16 pixels at full resolution, 8 at half, so the shortest trace keeps its size relative to
    // the picture.
    simulator.minTraceLength = float(16 * mValues.resolution);
}

void OilEffectCaller::paint(const QImage& image, QImage& painted)
{
    // Reset before anything can throw, so a failed painting does not report the strokes of the one
    // before.
    mStrokesPainted = 0;
    // before the simulator sizes its arrays by the image
    checkImageSide(image.width(), image.height());
    // Seeding has to happen on the painting thread and before the simulator exists, so that its
    // random draws repeat from the first one on.
    if (mSeed)
        gSeedRandOnThisThread(*mSeed);
    OilSimulator simulator(&painted, false, false);
    setUp(simulator);
    simulator.setImage(image, true);
    // maxStrokes limits the updates, and the simulator may finish sooner. The stroke count is
    // therefore taken from the simulator afterwards, not from i.
    for (int i = 0; i < mValues.maxStrokes && !simulator.isFinished(); i++)
        simulator.update(false);
    mStrokesPainted = int(simulator.tracesPainted());
}

void OilEffectCaller::processCpu(CpuRenderTools& tools, const CpuRenderData&)
{
    // Without strokes the destination stays as it came, transparent.
    if (mValues.maxStrokes <= 0)
        return;
    paint(tools.fSrcBtmp, tools.fDstBtmp);
}

void OilEffectCaller::processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools)
{
    tools.switchToOpenGL(gl);
    kTextureFrameBuffer& target = tools.requestTargetFbo();
    if (mValues.maxStrokes <= 0) {
        // transparent, as the CPU pass leaves it
        target.bind(gl);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    } else {
        // Painted on this thread's CPU from one read-back and uploaded once: the
        // searches read the painting after every stroke, which on the GPU would be a
        // read-back each.
        const QImage image = tools.getSrcTexture().bitmapSnapshot(gl);
        QImage painted(image.size(), QImage::Format_ARGB32_Premultiplied);
        paint(image, painted);
        // Writes straight into the target's texture, so this branch needs no framebuffer bound and
        // no draw.
        target.fTexture.setPixels(gl, painted);
    }
    // Needed after both branches: it makes the painting, or the cleared target, the source of what
    // follows.
    tools.swapTextures();
}

OilEffect::OilEffect()
    : RasterEffect("oil painting", HardwareSupport::cpuPreffered, true, RasterEffectType::OIL),
      mBrushSize(SelfRef::sCreate<QPointFAnimator>(QPointF(16, 64), QPointF(4, 4),
                                                   QPointF(999.999, 999.999), QPointF(1, 1), "min",
                                                   "max", "brush size")),
      mAccuracy(SelfRef::sCreate<QrealAnimator>(0.7, 0, 1, 0.01, "accuracy")),
      // Older files hold only the brush size and the accuracy.
      mStrokeLength(SelfRef::sCreate<NewProperty<QrealAnimator, sFullRecordVersion>>(
          2.3, 0.2, 5, 0.01, "stroke length")),
      mMaxStrokes(SelfRef::sCreate<NewProperty<QrealAnimator, sFullRecordVersion>>(
          100, 0, 9999.999, 1, "max strokes")),
      mBristleThickness(SelfRef::sCreate<NewProperty<QrealAnimator, sFullRecordVersion>>(
          0.2, 0, 1, 0.01, "bristle thickness")),
      mBristleDensity(SelfRef::sCreate<NewProperty<QrealAnimator, sFullRecordVersion>>(
          0.7, 0, 1, 0.01, "bristle density"))
{
    ca_addChild(mBrushSize);
    ca_addChild(mAccuracy);
    ca_addChild(mStrokeLength);
    ca_addChild(mMaxStrokes);
    ca_addChild(mBristleThickness);
    ca_addChild(mBristleDensity);
    // the margin follows the largest brush and the stroke length
    connect(mBrushSize->getYAnimator(), &QrealAnimator::effectiveValueChanged, this,
            &RasterEffect::forcedMarginChanged);
    connect(mStrokeLength.get(), &QrealAnimator::effectiveValueChanged, this,
            &RasterEffect::forcedMarginChanged);
}

stdsptr<RasterEffectCaller> OilEffect::getEffectCaller(const qreal relFrame, const qreal resolution,
                                                       const qreal, BoxRenderData*) const
{
    // x is the smallest brush and y the largest.
    const QPointF size = mBrushSize->getEffectiveValue(relFrame);
    OilPaintingValues values;
    values.minBrushSize = size.x() * resolution;
    values.maxBrushSize = size.y() * resolution;
    values.accuracy = mAccuracy->getEffectiveValue(relFrame);
    values.strokeLength = mStrokeLength->getEffectiveValue(relFrame);
    values.resolution = resolution;
    // A value below 0.5 rounds to 0 strokes, and the result is then transparent rather than the
    // unpainted image.
    values.maxStrokes = qRound(mMaxStrokes->getEffectiveValue(relFrame));
    values.bristleThickness = mBristleThickness->getEffectiveValue(relFrame) * resolution;
    // as many bristles a brush at any resolution
    values.bristleDensity = mBristleDensity->getEffectiveValue(relFrame) / resolution;
    return StdSelfRef::sCreate<OilEffectCaller>(instanceHwSupport(), values, mSeed);
}

QMargins OilEffect::getMargin() const
{
    // Takes no resolution, unlike the caller's margin, though the formula is the same.
    return oilEffectMargin(mStrokeLength->getEffectiveValue(), mBrushSize->getEffectiveValue().y());
}
