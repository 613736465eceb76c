/*
 * Repaints an image as a series of brush strokes, each kept only if it brings the painting closer
 * to the image. setImage() comes first and prepares the canvases and the index of badly painted
 * pixels. Each update() then either picks a new stroke or goes on with the current one: the index
 * is refreshed around the last stroke, random strokes are tried from badly painted pixels, and the
 * first that passes all tests is painted. When too many tries fail, the brush shrinks, and at its
 * smallest size the painting is finished.
 */
#include "oilsimulator.h"

#include "Graphics/kcanvas.h"
#include "simplemath.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

// The limits ending in IN_TRAJECTORY judge the bare path, before a brush is set on it; those from
// MIN_INSIDE_FRACTION to MAX_WELL_PAINTED_DESTRUCTION_FRACTION judge the colours under the
// bristles.
const float OilSimulator::MAX_VISITS_FRACTION_IN_TRAJECTORY = 0.35f;
const float OilSimulator::MAX_COLOR_STDEV_IN_TRAJECTORY = 45;
const float OilSimulator::MIN_INSIDE_FRACTION_IN_TRAJECTORY = 0.4f;
const float OilSimulator::MAX_SIMILAR_COLOR_FRACTION_IN_TRAJECTORY = 0.6f;
const float OilSimulator::MIN_INSIDE_FRACTION = 0.7f;
const float OilSimulator::MAX_SIMILAR_COLOR_FRACTION = 0.8f;
const float OilSimulator::MAX_PAINTED_FRACTION = 0.65f;
const float OilSimulator::MIN_COLOR_IMPROVEMENT_FACTOR = 0.6f;
const float OilSimulator::BIG_WELL_PAINTED_IMPROVEMENT_FRACTION = 0.3f;
const float OilSimulator::MIN_BAD_PAINTED_REDUCTION_FRACTION = 0.45f;
const float OilSimulator::MAX_WELL_PAINTED_DESTRUCTION_FRACTION = 0.4f;
const float OilSimulator::TRACE_SPEED = 2;
const uint32_t OilSimulator::MAX_INVALID_TRACES = 250;
const uint32_t OilSimulator::MAX_INVALID_TRACES_FOR_SMALLER_SIZE = 350;
const unsigned OilSimulator::BACKGROUND_COLOR = 0;

namespace {

QRgb rawAt(const QImage& image, const int x, const int y)
{
    // Reads the bytes as 32-bit pixels without a bounds check, so callers test isInside() or loop
    // within the image first.
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

bool isInside(const QImage& image, const int x, const int y)
{
    return x >= 0 && x < image.width() && y >= 0 && y < image.height();
}

// every channel differs by less than its threshold
bool similar(const QRgb a, const QRgb b, const std::vector<int>& thresholds)
{
    // The comparison is strict: a threshold of 10 accepts a difference of 9 but not 10, and a
    // threshold of 0 accepts nothing.
    return std::abs(qRed(a) - qRed(b)) < thresholds[0] &&
           std::abs(qGreen(a) - qGreen(b)) < thresholds[1] &&
           std::abs(qBlue(a) - qBlue(b)) < thresholds[2];
}

// the trajectory points the analyses look at: past the brush's start, not faint
template <typename Fn> void forJudgedPoints(const OilTrace& trace, const Fn& fn)
{
    const auto& points = trace.getTrajectoryPositions();
    const auto& alphas = trace.getTrajectoryAphas();
    for (std::size_t i = OilBrush::POSITIONS_FOR_AVERAGE; i < points.size(); i++) {
        if (alphas[i] >= OilTrace::MIN_ALPHA)
            fn(static_cast<int>(points[i].x), static_cast<int>(points[i].y));
    }
}

} // namespace

// Strokes go into the caller's image through this pointer, so that image must stay alive while the
// simulator is in use. The trace given here is a placeholder that getNewTrace() replaces before
// anything is painted.
OilSimulator::OilSimulator(QImage* const paintedPixels, const bool useCanvasBuffer,
                           const bool verbose)
    : useCanvasBuffer(useCanvasBuffer), verbose(verbose), paintedPixels(paintedPixels),
      trace(kPoint(0, 0), 20, 2)
{
}

OilSimulator::~OilSimulator() = default;

const QImage& OilSimulator::comparedPixels() const
{
    // The index, the path test and the bristle colours all read the painting through this one
    // choice, so they judge the same pixels.
    return useCanvasBuffer ? canvasBufferPixels : *paintedPixels;
}

void OilSimulator::setImage(const QImage& newImage, const bool clearPainting)
{
    image = newImage;
    const int w = image.width();
    const int h = image.height();
    if (clearPainting || w != canvasWidth || h != canvasHeight) {
        canvas.reset();
        // Filling does not resize, so the caller's image must already cover the new image's width
        // and height; the scans read it at the same coordinates.
        paintedPixels->fill(BACKGROUND_COLOR);
        canvas = std::make_unique<kCanvas>(paintedPixels);
        canvasWidth = w;
        canvasHeight = h;
        if (useCanvasBuffer) {
            // The old canvas was made on canvasBufferPixels, so it goes before that image is
            // replaced.
            canvasBuffer.reset();
            canvasBufferPixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            canvasBufferPixels.fill(BACKGROUND_COLOR);
            canvasBuffer = std::make_unique<kCanvas>(&canvasBufferPixels);
        }
        visitedPixels.assign(std::size_t(w) * std::size_t(h), 0);
        badColumns.assign(std::size_t(std::max(0, h)), {});
        // The tree counts from 1, hence one slot more than there are rows: row y is entered at
        // slot y + 1.
        rowCountTree.assign(std::size_t(std::max(0, h)) + 1, 0);
        nBadPaintedPixels = 0;
        firstSlot = 0;
    }
    // the owner may have changed the painting since
    rescanAll = true;
    // an empty image has nowhere to start a stroke
    finished = w <= 0 || h <= 0;
    obtainNewTrace = true;
    traceStep = 0;
    // Zero also tells updateVisitedPixels() to clear the visits instead of marking those of a
    // stroke from before this call.
    nTraces = 0;
    // Starting from the larger of the two keeps the size from ever being below smallerBrushSize,
    // where neither limit in getNewTrace() would apply and its loop could go on without end.
    averageBrushSize = std::max(biggerBrushSize, smallerBrushSize);
}

void OilSimulator::update(const bool paintStepByStep)
{
    if (finished)
        return;
    // Runs only between strokes. In step mode the calls that follow paint one step each, and the
    // next search waits until traceStep reaches the stroke's last step.
    if (obtainNewTrace) {
        updatePixelArrays();
        getNewTrace();
        if (finished)
            return;
    }
    if (paintStepByStep) {
        paintTraceStep();
        if (traceStep != trace.getNSteps())
            return;
    } else {
        paintTrace();
    }
    obtainNewTrace = true;
}

void OilSimulator::updatePixelArrays()
{
    // Both the visits and the rescan below read the last stroke from trace, so this has to run
    // before getNewTrace() overwrites it.
    updateVisitedPixels();
    if (rescanAll) {
        rescanRows(0, image.height() - 1, 0, image.width() - 1);
        rescanAll = false;
    } else {
        // what the last stroke painted: its heads, the bristles trailing them and
        // the lines' width
        float left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (const auto& heads : trace.getBristlePositions()) {
            for (const kPoint& head : heads) {
                left = std::min(left, head.x);
                top = std::min(top, head.y);
                right = std::max(right, head.x);
                bottom = std::max(bottom, head.y);
            }
        }
        // This comes to 15 + 5 + 2 = 22 pixels on each side of the heads.
        const float margin = OilBrush::MAX_BRISTLE_LENGTH + OilBrush::MAX_BRISTLE_THICKNESS + 2;
        // Without any heads, right stays at -1 and left at the image's width, so nothing is
        // rescanned.
        if (right >= left)
            rescanRows(int(std::floor(top - margin)), int(std::ceil(bottom + margin)),
                       int(std::floor(left - margin)), int(std::ceil(right + margin)));
    }
    // Remembered for the time when no bad pixel is left: getNewTrace() then starts its tries here.
    if (nBadPaintedPixels > 0)
        firstSlot = badPixelAt(0);
}

bool OilSimulator::isBadlyPainted(const QRgb imagePixel, const QRgb paintedPixel) const
{
    const QRgb background = BACKGROUND_COLOR;
    // Sharing a single channel with the background is enough to count as bad, whatever the image
    // holds there.
    return qRed(paintedPixel) == qRed(background) || qGreen(paintedPixel) == qGreen(background) ||
           qBlue(paintedPixel) == qBlue(background) ||
           !similar(imagePixel, paintedPixel, similarColorThresholds);
}

// Brings the index up to date for one rectangle, both ends included and clipped to the image. Each
// row's sorted columns, the total and the row tree change together, since badPixelAt() relies on
// all three agreeing.
void OilSimulator::rescanRows(int first, int last, int left, int right)
{
    first = std::max(first, 0);
    last = std::min(last, image.height() - 1);
    left = std::max(left, 0);
    right = std::min(right, image.width() - 1);
    if (first > last || left > right)
        return;
    const QImage& painted = comparedPixels();
    std::vector<int> found;
    for (int y = first; y <= last; y++) {
        const auto paintedLine = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        const auto imageLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        found.clear();
        for (int x = left; x <= right; x++) {
            if (isBadlyPainted(imageLine[x], paintedLine[x]))
                found.push_back(x);
        }
        std::vector<int>& columns = badColumns[std::size_t(y)];
        const auto from = std::lower_bound(columns.begin(), columns.end(), left);
        const auto to = std::upper_bound(from, columns.end(), right);
        // Taken before the edit, which invalidates both iterators. With columns 2, 5, 9, a range
        // of 4 to 8 and 6, 7 found, delta is 2 - 1 = 1 and the row becomes 2, 6, 7, 9.
        const int delta = int(found.size()) - int(to - from);
        columns.insert(columns.erase(from, to), found.begin(), found.end());
        nBadPaintedPixels = uint32_t(int(nBadPaintedPixels) + delta);
        // Adding the lowest set bit visits each slot whose sum includes this row: row 4 updates
        // slots 5, 6, 8, 16 and so on. A rescan thus costs a few additions per row instead of a
        // new sum over all rows.
        for (std::size_t i = std::size_t(y) + 1; i < rowCountTree.size(); i += i & (~i + 1))
            rowCountTree[i] = uint32_t(int(rowCountTree[i]) + delta);
    }
}

// Finds the k-th bad pixel in reading order, for k below nBadPaintedPixels, by halving steps
// through the row tree. With 2, 0 and 3 bad pixels in three rows, k = 2 skips the first two rows
// together, leaves k = 0 and returns the first bad column of row 2. The <= is what passes over
// empty rows.
uint32_t OilSimulator::badPixelAt(uint32_t k) const
{
    const std::size_t rows = rowCountTree.size() - 1;
    std::size_t step = 1;
    while (step * 2 <= rows)
        step *= 2;
    std::size_t row = 0;
    for (; step > 0; step /= 2) {
        if (row + step <= rows && rowCountTree[row + step] <= k) {
            row += step;
            k -= rowCountTree[row];
        }
    }
    return uint32_t(row) * uint32_t(image.width()) + uint32_t(badColumns[row][k]);
}

std::vector<uint32_t> OilSimulator::badPixels() const
{
    std::vector<uint32_t> result;
    for (uint32_t k = 0; k < nBadPaintedPixels; k++)
        result.push_back(badPixelAt(k));
    return result;
}

// Gives the same list in the same order as badPixels() but straight from the pixels, so the two
// can be compared. After a stroke they may differ until updatePixelArrays() has run.
std::vector<uint32_t> OilSimulator::badPixelsByFullScan() const
{
    std::vector<uint32_t> result;
    const QImage& painted = comparedPixels();
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            if (isBadlyPainted(rawAt(image, x, y), rawAt(painted, x, y)))
                result.push_back(uint32_t(y * image.width() + x));
    return result;
}

void OilSimulator::updateVisitedPixels()
{
    if (nTraces == 0) {
        std::fill(visitedPixels.begin(), visitedPixels.end(), 0);
        return;
    }
    const auto& heads = trace.getBristlePositions();
    const auto& alphas = trace.getTrajectoryAphas();
    for (std::size_t s = 0; s < heads.size(); s++) {
        // Faint steps leave no visit, matching forJudgedPoints(), which skips them when it counts
        // visits.
        if (alphas[s] < OilTrace::MIN_ALPHA)
            continue;
        for (const kPoint& head : heads[s]) {
            const int x = static_cast<int>(head.x);
            const int y = static_cast<int>(head.y);
            if (isInside(image, x, y))
                visitedPixels[std::size_t(x) + std::size_t(y) * std::size_t(image.width())] = 1;
        }
    }
}

// Each outer pass draws one brush size and length; the inner loop then tries starting points until
// a path passes. It ends with a stroke ready to paint or with finished set.
void OilSimulator::getNewTrace()
{
    uint32_t invalidTrajectories = 0;
    uint32_t invalidTraces = 0;
    const uint32_t w = static_cast<uint32_t>(image.width());
    while (true) {
        if (averageBrushSize == smallerBrushSize &&
            invalidTraces > MAX_INVALID_TRACES_FOR_SMALLER_SIZE) {
            finished = true;
            if (verbose)
                qDebug() << "Total number of painted traces: " << nTraces;
            return;
        }
        if (averageBrushSize > smallerBrushSize && invalidTraces > MAX_INVALID_TRACES) {
            // Takes the stronger of dividing and subtracting 2: with a decrement of 1.5, size 30
            // becomes 20 and size 5 becomes 3. The outer max yields smallerBrushSize itself in the
            // end, which the equality test above needs.
            averageBrushSize =
                std::max(smallerBrushSize,
                         std::min(averageBrushSize / brushSizeDecrement, averageBrushSize - 2));
            if (verbose)
                qDebug() << "traces = " << nTraces
                         << ", new average brush size = " << averageBrushSize;
            // Smaller brushes may go again where larger ones have been.
            std::fill(visitedPixels.begin(), visitedPixels.end(), 0);
            invalidTrajectories = 0;
            invalidTraces = 0;
        }
        const float brushSize =
            std::max(gSkRandF(0.95f, 1.05f) * averageBrushSize, smallerBrushSize);
        const float length =
            std::max(gSkRandF(0.9f, 1.1f) * (brushSize * relativeTraceLength), minTraceLength);
        const auto nSteps = static_cast<unsigned>(length / TRACE_SPEED);
        while (true) {
            // After 499 failed paths in a row the count stays at 499, so each further outer pass
            // comes straight back here and adds one invalid trace, until the brush shrinks or the
            // search ends.
            if (invalidTrajectories % 500 == 499) {
                invalidTraces++;
                break;
            }
            const uint32_t n = nBadPaintedPixels;
            uint32_t k = 0;
            if (n > 0) {
                k = static_cast<uint32_t>(std::floor(gSkRandF(0, float(n))));
                // Covers a draw that comes out as n itself, one past the last bad pixel.
                k = std::min(k, n - 1);
            }
            const uint32_t v = n > 0 ? badPixelAt(k) : firstSlot;
            // Undoes the row * width + column packing: at width 100, 305 is column 5, row 3.
            trace = OilTrace(kPoint(float(v % w), float(v / w)), nSteps, TRACE_SPEED);
            // These tests need only the path, so most of the work on bristle colours is spared for
            // paths that fail them.
            if (alreadyVisitedTrajectory() || !validTrajectory()) {
                invalidTrajectories++;
                continue;
            }
            trace.setBrushSize(brushSize, bristleThickness, bristleDensity);
            trace.calculateAverageColor(image);
            // Fills the per-bristle colours that traceImprovesPainting() compares, so it has to
            // come before that call.
            trace.calculateBristleColors(comparedPixels(), BACKGROUND_COLOR);
            if (traceImprovesPainting()) {
                obtainNewTrace = false;
                traceStep = 0;
                nTraces++;
                return;
            }
            invalidTraces++;
            invalidTrajectories = 0;
            break;
        }
    }
}

bool OilSimulator::alreadyVisitedTrajectory() const
{
    int inside = 0;
    int visited = 0;
    forJudgedPoints(trace, [&](const int x, const int y) {
        if (!isInside(image, x, y))
            return;
        inside++;
        if (visitedPixels[std::size_t(x) + std::size_t(y) * std::size_t(image.width())])
            visited++;
    });
    // Of 10 points inside the image, 3 visited ones pass and 4 are too many, the limit being 3.5.
    return float(visited) > MAX_VISITS_FRACTION_IN_TRAJECTORY * float(inside);
}

bool OilSimulator::validTrajectory() const
{
    const QImage& painted = comparedPixels();
    int inside = 0;
    int outside = 0;
    int similarCount = 0;
    float sum[3] = {0, 0, 0};
    float squares[3] = {0, 0, 0};
    forJudgedPoints(trace, [&](const int x, const int y) {
        if (!isInside(image, x, y)) {
            outside++;
            return;
        }
        inside++;
        // Colours are compared without their alpha scaling, so that partly transparent pixels are
        // judged by their real colour.
        const QRgb c = qUnpremultiply(rawAt(image, x, y));
        const QRgb p = qUnpremultiply(rawAt(painted, x, y));
        if (p != BACKGROUND_COLOR && similar(c, p, similarColorThresholds))
            similarCount++;
        const float channels[3] = {float(qRed(c)), float(qGreen(c)), float(qBlue(c))};
        for (int i = 0; i < 3; i++) {
            sum[i] += channels[i];
            squares[i] += channels[i] * channels[i];
        }
    });
    const float maxVariance =
        float(double(MAX_COLOR_STDEV_IN_TRAJECTORY) * double(MAX_COLOR_STDEV_IN_TRAJECTORY));
    for (int i = 0; i < 3; i++) {
        // Sample variance from running sums, which spares a second pass over the points. One point
        // or none counts as 0, avoiding a division by zero. The limit is 45 * 45 = 2025 for each
        // channel.
        const float variance =
            inside > 1 ? (squares[i] - sum[i] * sum[i] / float(inside)) / float(inside - 1) : 0;
        if (!(variance < maxVariance))
            return false;
    }
    return float(inside) >= MIN_INSIDE_FRACTION_IN_TRAJECTORY * float(inside + outside) &&
           float(similarCount) <= MAX_SIMILAR_COLOR_FRACTION_IN_TRAJECTORY * float(inside);
}

bool OilSimulator::traceImprovesPainting() const
{
    const auto& imageColors = trace.getBristleImageColors();
    const auto& paintedColors = trace.getBristlePaintedColors();
    const auto& bristleColors = trace.getBristleColors();
    const auto& alphas = trace.getTrajectoryAphas();
    const std::vector<int>& t = similarColorThresholds;
    int outside = 0, inside = 0, painted = 0, wellBefore = 0, wellAfter = 0, destroyed = 0;
    float colorImprovement = 0;
    for (std::size_t s = 0; s < imageColors.size(); s++) {
        if (alphas[s] < OilTrace::MIN_ALPHA || imageColors[s].empty())
            continue;
        for (std::size_t j = 0; j < imageColors[s].size(); j++) {
            const QRgb c = imageColors[s][j];
            // Alpha 0 in the image colour marks a bristle outside the image; in the painted colour
            // below it marks a spot not painted yet.
            if (qAlpha(c) == 0) {
                outside++;
                continue;
            }
            inside++;
            const QRgb p = paintedColors[s][j];
            const QRgb b = bristleColors[s][j];
            const bool isPainted = qAlpha(p) != 0;
            if (isPainted)
                painted++;
            const int before[3] = {std::abs(qRed(c) - qRed(p)), std::abs(qGreen(c) - qGreen(p)),
                                   std::abs(qBlue(c) - qBlue(p))};
            const int after[3] = {std::abs(qRed(c) - qRed(b)), std::abs(qGreen(c) - qGreen(b)),
                                  std::abs(qBlue(c) - qBlue(b))};
            const bool wasWell =
                isPainted && before[0] < t[0] && before[1] < t[1] && before[2] < t[2];
            const bool isWell = after[0] < t[0] && after[1] < t[1] && after[2] < t[2];
            if (wasWell)
                wellBefore++;
            if (isWell)
                wellAfter++;
            else if (wasWell)
                destroyed++;
            // Positive when the stroke is nearer to the image: with image 200, painted 150 and
            // bristle 190, a channel adds 50 - 10 = 40. Unpainted spots have no earlier colour to
            // improve on.
            if (isPainted)
                colorImprovement +=
                    float((before[0] - after[0]) + (before[1] - after[1]) + (before[2] - after[2]));
        }
    }
    const float total = float(inside + outside);
    const float gain = float(wellAfter - wellBefore);
    const float badBefore = float(inside - wellBefore);
    const bool reject = float(inside) < MIN_INSIDE_FRACTION * total ||
                        float(wellBefore) > MAX_SIMILAR_COLOR_FRACTION * float(inside);
    const float meanThreshold = float((t[0] + t[1] + t[2]) / 3.0);
    // With 100 samples inside, 20 good before and 60 after, the gain is 40. That beats the 30 for
    // a big gain and the 36 asked of the 80 bad ones, and up to 16 good ones may be spoilt.
    const bool improves =
        (colorImprovement >= MIN_COLOR_IMPROVEMENT_FACTOR * meanThreshold * float(painted) ||
         gain >= BIG_WELL_PAINTED_IMPROVEMENT_FRACTION * float(inside)) &&
        gain >= MIN_BAD_PAINTED_REDUCTION_FRACTION * badBefore &&
        float(destroyed) <= MAX_WELL_PAINTED_DESTRUCTION_FRACTION * gain;
    // A stroke over mostly bare canvas, under 65 % painted, needs no improvement, but the two
    // rejections still hold.
    return !reject && (improves || float(painted) < MAX_PAINTED_FRACTION * float(inside));
}

void OilSimulator::paintTrace()
{
    // The buffer's canvas exists only with useCanvasBuffer; it is passed along because
    // comparedPixels() then reads the buffer.
    if (canvasBuffer)
        trace.paint(*canvas, *canvasBuffer);
    else
        trace.paint(*canvas);
}

void OilSimulator::paintTraceStep()
{
    if (canvasBuffer)
        trace.paintStep(*canvas, traceStep, *canvasBuffer);
    else
        trace.paintStep(*canvas, traceStep);
    // update() compares this count with the stroke's number of steps to see when it is complete.
    traceStep++;
}
