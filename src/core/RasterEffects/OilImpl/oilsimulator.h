#ifndef OILSIMULATOR_H
#define OILSIMULATOR_H

#include "oiltrace.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

// Repaints an image stroke after stroke on a bitmap that starts transparent: strokes
// start at badly painted pixels and are kept only when they improve the picture;
// when they keep failing the brush gets smaller, and at the smallest the painting
// ends. One update paints at most one stroke.
class OilSimulator
{
public:
    static const float MAX_VISITS_FRACTION_IN_TRAJECTORY;
    static const float MAX_COLOR_STDEV_IN_TRAJECTORY;
    static const float MIN_INSIDE_FRACTION_IN_TRAJECTORY;
    static const float MAX_SIMILAR_COLOR_FRACTION_IN_TRAJECTORY;
    static const float MIN_INSIDE_FRACTION;
    static const float MAX_SIMILAR_COLOR_FRACTION;
    static const float MAX_PAINTED_FRACTION;
    static const float MIN_COLOR_IMPROVEMENT_FACTOR;
    static const float BIG_WELL_PAINTED_IMPROVEMENT_FRACTION;
    static const float MIN_BAD_PAINTED_REDUCTION_FRACTION;
    static const float MAX_WELL_PAINTED_DESTRUCTION_FRACTION;
    static const float TRACE_SPEED;
    static const uint32_t MAX_INVALID_TRACES;
    static const uint32_t MAX_INVALID_TRACES_FOR_SMALLER_SIZE;
    static const unsigned BACKGROUND_COLOR;

    // paintedPixels: premultiplied ARGB32 of the image's size, which the strokes go to
    OilSimulator(QImage* paintedPixels, bool useCanvasBuffer, bool verbose);
    ~OilSimulator();

    void setImage(const QImage& image, bool clearPainting);
    void update(bool paintStepByStep);
    bool isFinished() const { return finished; }

    float averageSize() const { return averageBrushSize; }
    uint32_t tracesPainted() const { return nTraces; }
    uint32_t badPixelCount() const { return nBadPaintedPixels; }

    float bristleThickness = 0.8f;
    float bristleDensity = 1;
    float smallerBrushSize = 4;
    float biggerBrushSize = 4;
    float brushSizeDecrement = 1.3f;
    float relativeTraceLength = 2.3f;
    float minTraceLength = 16;
    std::vector<int> similarColorThresholds{40, 40, 40};

private:
    void updatePixelArrays();
    void updateVisitedPixels();
    void getNewTrace();
    bool alreadyVisitedTrajectory() const;
    bool validTrajectory() const;
    bool traceImprovesPainting() const;
    void paintTrace();
    void paintTraceStep();
    const QImage& comparedPixels() const;

    bool useCanvasBuffer;
    bool verbose;
    QImage* paintedPixels;
    QImage image;
    std::unique_ptr<kCanvas> canvas;
    int canvasWidth = 0;
    int canvasHeight = 0;
    QImage canvasBufferPixels;
    std::unique_ptr<kCanvas> canvasBuffer;
    std::vector<unsigned char> visitedPixels;
    std::vector<uint32_t> badPaintedPixels;
    uint32_t nBadPaintedPixels = 0;
    float averageBrushSize = smallerBrushSize;
    bool finished = true;
    bool obtainNewTrace = false;
    OilTrace trace;
    uint32_t traceStep = 0;
    uint32_t nTraces = 0;
};

#endif // OILSIMULATOR_H
