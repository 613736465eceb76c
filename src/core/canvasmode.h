#ifndef CANVASMODE_H
#define CANVASMODE_H

// The scene's tool mode; stored as 16 bits in files.
enum class CanvasMode : short
{
    boxTransform = 0,
    pointTransform = 1,
    pathCreate = 2,
    drawPath = 3,
    paint = 4,
    circleCreate = 5,
    rectCreate = 6,
    textCreate = 7,
    nullCreate = 8,
    pickFillStroke = 9
};

#endif // CANVASMODE_H
