#ifndef COLORVALUERECT_H
#define COLORVALUERECT_H

#include "colorwidget.h"

struct ColorProgram;

// A strip of one colour channel from 0 at the left edge to 1 at the right, the other
// channels taken from the displayed colour, with a handle at the value. A press and drag
// set the value; the owner turns the signals into one undoable edit.
class ColorValueRect : public ColorWidget
{
    Q_OBJECT
public:
    ColorValueRect(ColorProgram* program, QWidget* parent = nullptr);

    qreal value() const { return mVal; }
    // shows a value that came from elsewhere; emits nothing
    void setDisplayedValue(qreal value);
    // changes below 0.0001 are no change
    void setValueAndEmitValueChanged(qreal value);
    void setValueFromMousePos(int x);

signals:
    void valueChanged(qreal);
    void editingFinished(qreal);
    void editingStarted(qreal);
    // a right click during a drag: the value is back at the one before the press
    void editingCanceled(qreal);
    // after a drag's finish or cancel; the holder of the document ends the action
    void editFinished();
    // a drag changed the value; the holder of the document redraws the scenes
    void editChanging();

protected:
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void endDrag();

    ColorProgram* const mProgram;
    qreal mVal = 0;
    bool mDragging = false;
    qreal mValueBeforeDrag = 0;
};

#endif // COLORVALUERECT_H
