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
    // The badly painted pixels in row order as the searches see them, and as a full
    // scan of the painting finds them now.
    std::vector<uint32_t> badPixels() const;
    std::vector<uint32_t> badPixelsByFullScan() const;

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
    bool isBadlyPainted(QRgb imagePixel, QRgb paintedPixel) const;
    // Rescans the rows first to last, columns left to right, of the list by rows.
    void rescanRows(int first, int last, int left, int right);
    // the index of the k-th badly painted pixel in row order
    uint32_t badPixelAt(uint32_t k) const;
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
    // Per row the columns of its badly painted pixels, in order, and a Fenwick tree
    // of their counts: a stroke rescans only the rows and columns it painted, and the
    // k-th pixel in row order is found in log time, so a painting costs what its
    // strokes cover, not the whole image per stroke.
    std::vector<std::vector<int>> badColumns;
    std::vector<uint32_t> rowCountTree;
    uint32_t nBadPaintedPixels = 0;
    // where a trace starts when no pixel is left badly painted: the first bad pixel of
    // the latest scan that found any (0 before one did)
    uint32_t firstSlot = 0;
    // whether the painting was changed other than by the last stroke
    bool rescanAll = true;
    float averageBrushSize = smallerBrushSize;
    bool finished = true;
    bool obtainNewTrace = false;
    OilTrace trace;
    uint32_t traceStep = 0;
    uint32_t nTraces = 0;
};

#endif // OILSIMULATOR_H
