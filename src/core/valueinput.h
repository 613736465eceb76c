#ifndef VALUEINPUT_H
#define VALUEINPUT_H

#include "Graphics/kfont.h"

#include <QString>

class kCanvas;
class QPainter;

// Which transform a keyboard transform or its label is about.
enum class TransformMode : int
{
    move = 0,
    scale = 1,
    rotate = 2,
    // no transform runs; a scene's state only
    none = 3
};

// The number typed during a keyboard move, scale or rotate, and the label that shows the
// running transform at the bottom of a view.
class ValueInput
{
public:
    ValueInput();

    // Edits the typed text for one key; false for a key it does not use.
    bool handleTransormationInputKeyEvent(int key);
    void updateInputValue();
    void clearAndDisableInput();
    QString getText() const;

    void draw(kCanvas* canvas, int y);
    void draw(QPainter* painter, int y);

    kFont font;
    TransformMode mode = TransformMode::move;
    // 0 x only, 1 y only, 2 both
    int axis = 2;
    QString text;
    double value = 0;
    double shownX = 0;
    double shownY = 0;
    // A typed value is active and overrides the mouse.
    bool inputEnabled = false;
    // The label names the transform without axes.
    bool oneDimensional = false;
};

#endif // VALUEINPUT_H
