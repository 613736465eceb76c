#ifndef OILEFFECT_H
#define OILEFFECT_H

#include "rastereffect.h"
#include "rastereffectcaller.h"

#include <optional>

class OilSimulator;
class QPointFAnimator;
class QrealAnimator;

// All four sides ceil(a × b): the room a stroke of relative length a and brush size b
// starting at the image's edge needs.
QMargins oilEffectMargin(double a, double b);

// The values of one frame's painting, lengths in pixels.
struct OilPaintingValues
{
    double minBrushSize = 0;
    double maxBrushSize = 0;
    double accuracy = 0;
    double strokeLength = 0;
    double resolution = 1;
    int maxStrokes = 0;
    double bristleThickness = 0;
    double bristleDensity = 0;
};

// Paints the frame's image anew with simulated brush strokes, in one piece: the
// search for the next stroke looks at the whole image. Both passes paint on the CPU,
// so the same seed gives the same bytes on either.
class OilEffectCaller : public RasterEffectCaller
{
public:
    OilEffectCaller(HardwareSupport hwSupport, const OilPaintingValues& values,
                    std::optional<quint32> seed = std::nullopt);

    void processGpu(QOpenGLFunctions_3_3_Core* gl, GpuRenderTools& tools) override;
    void processCpu(CpuRenderTools& tools, const CpuRenderData& data) override;
    int cpuThreads(int available, int area) const override;

    const OilPaintingValues& values() const { return mValues; }
    // Gives the simulator the frame's sizes, thresholds and bristles.
    void setUp(OilSimulator& simulator) const;
    // the strokes of the last painting
    int strokesPainted() const { return mStrokesPainted; }

private:
    // Repaints image stroke by stroke into painted, of the image's size.
    void paint(const QImage& image, QImage& painted);

    const OilPaintingValues mValues;
    const std::optional<quint32> mSeed;
    int mStrokesPainted = 0;
};

// Turns the box's image into a painting of bristle-brush strokes; every render paints
// a new one.
class OilEffect : public RasterEffect
{
    Q_OBJECT
public:
    OilEffect();

    // Never null: the painting has full strength at any influence.
    stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution, qreal influence,
                                                BoxRenderData* data) const override;
    // from the current values, in scene units
    QMargins getMargin() const override;

    // For tests and benchmarks: every painting draws from seed on the thread that paints
    // it, so a frame repeats; unseeded (the default) two paintings differ.
    void setPaintingSeed(std::optional<quint32> seed) { mSeed = seed; }

    // the first file version whose records hold the stroke length and the later values
    static constexpr int sFullRecordVersion = 18;

private:
    const qsptr<QPointFAnimator> mBrushSize;
    const qsptr<QrealAnimator> mAccuracy;
    const qsptr<QrealAnimator> mStrokeLength;
    const qsptr<QrealAnimator> mMaxStrokes;
    const qsptr<QrealAnimator> mBristleThickness;
    const qsptr<QrealAnimator> mBristleDensity;
    std::optional<quint32> mSeed;
};

#endif // OILEFFECT_H
