#ifndef OILTRACE_H
#define OILTRACE_H

#include "oilbrush.h"

#include <QImage>

#include <cstdint>
#include <vector>

// One stroke: a smooth random trajectory, the brush moved along it and, per step
// and bristle, where the head lies, the image and painted colours under it and the
// colour it paints with. Colours are unpremultiplied 32-bit ARGB.
class OilTrace
{
public:
    static const float MIX_STRENGTH;
    static const uint32_t TYPICAL_MIX_STARTING_STEP;
    static const float BRIGHTNESS_RELATIVE_CHANGE;
    static const unsigned char MIN_ALPHA;
    static const float NOISE_FACTOR;

    // No fewer than one step, however short the stroke asked for.
    OilTrace(const kPoint& startPosition, unsigned nSteps, float speed);
    OilTrace(const std::vector<kPoint>& positions, const std::vector<unsigned char>& alphas);

    void setBrushSize(float brushSize, float thicknessFactor, float density);
    void setAverageColor(const unsigned& color);

    unsigned getNSteps() const { return static_cast<unsigned>(trajectoryPositions.size()); }
    const std::vector<kPoint>& getTrajectoryPositions() const { return trajectoryPositions; }
    const std::vector<unsigned char>& getTrajectoryAphas() const { return trajectoryAlphas; }
    const unsigned& getAverageColor() const { return averageColor; }
    unsigned getNBristles() const { return brush.getNBristles(); }
    const std::vector<std::vector<kPoint>>& getBristlePositions() const { return bristlePositions; }
    const std::vector<std::vector<unsigned>>& getBristleImageColors() const
    {
        return bristleImageColors;
    }
    const std::vector<std::vector<unsigned>>& getBristlePaintedColors() const
    {
        return bristlePaintedColors;
    }
    const std::vector<std::vector<unsigned>>& getBristleColors() const { return bristleColors; }

    void calculateBristlePositions();
    void calculateBristleImageColors(const QImage& image);
    void calculateAverageColor(const QImage& image);
    void calculateBristlePaintedColors(const QImage& paintedPixels,
                                       const unsigned& backgroundColor);
    void calculateBristleColors(const QImage& paintedPixels, const unsigned& backgroundColor);

    void paint(kCanvas& canvas);
    void paint(kCanvas& canvas, kCanvas& canvasBuffer);
    void paintStep(kCanvas& canvas, unsigned step);
    void paintStep(kCanvas& canvas, unsigned step, kCanvas& canvasBuffer);

private:
    void paintAll(kCanvas& canvas, kCanvas* canvasBuffer);
    void paintStepOf(kCanvas& canvas, unsigned step, kCanvas* canvasBuffer);
    void paintOneStep(kCanvas& canvas, unsigned step, kCanvas* canvasBuffer);
    // the colours under the heads, 0 outside the image
    std::vector<std::vector<unsigned>> colorsUnderHeads(const QImage& image) const;

    std::vector<kPoint> trajectoryPositions;
    std::vector<unsigned char> trajectoryAlphas;
    unsigned averageColor = 0;
    OilBrush brush;
    std::vector<std::vector<kPoint>> bristlePositions;
    std::vector<std::vector<unsigned>> bristleImageColors;
    std::vector<std::vector<unsigned>> bristlePaintedColors;
    std::vector<std::vector<unsigned>> bristleColors;
};

#endif // OILTRACE_H
