/*
 * Paints the strip through the shader program it was given and turns mouse input into a bracketed
 * edit. A press remembers the value and announces the start, moves map the pointer to a value, and
 * a release or right click closes the drag through endDrag. mDragging gates all three handlers, so
 * a move or release without an accepted press does nothing. Signals raised by the mouse handlers
 * are emitted inside gReported, with the closing steps kept outside that call.
 */
#include "colorvaluerect.h"

#include "GUI/reported.h"
#include "actions.h"
#include "colorconversions.h"
#include "colorwidgetshaders.h"

#include <QMouseEvent>

ColorValueRect::ColorValueRect(ColorProgram* const program, QWidget* const parent)
    : ColorWidget(parent), mProgram(program)
{
}

void ColorValueRect::setDisplayedValue(const qreal value)
{
    mVal = value;
    update();
}

void ColorValueRect::setValueAndEmitValueChanged(const qreal value)
{
    // Also stops repeated moves over the same pixel from emitting valueChanged again.
    if (qAbs(value - mVal) < 0.0001)
        return;
    setDisplayedValue(value);
    emit valueChanged(value);
}

void ColorValueRect::setValueFromMousePos(const int x)
{
    // The pointer can leave the widget during a drag, so the quotient is clamped: at width 200, x
    // = 50 gives 0.25, x = -10 gives 0 and x = 230 gives 1.
    const qreal v = static_cast<qreal>(x) / width();
    setValueAndEmitValueChanged(qBound(0., v, 1.));
}

void ColorValueRect::paintGL()
{
    if (!isGLReady())
        return;
    const int w = width();
    const int h = height();
    glViewport(0, 0, w, h);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(mProgram->fID);
    // A negative location means the program has no such uniform, so each colour model is converted
    // and uploaded just for programs that use it.
    if (mProgram->fHSVColorLoc >= 0)
        glUniform3f(mProgram->fHSVColorLoc, mHue, mSaturation, mValue);
    if (mProgram->fRGBColorLoc >= 0) {
        // The locals start as hue, saturation and value because the conversion works in place; the
        // members must stay HSV for the next paint.
        float r = mHue, g = mSaturation, b = mValue;
        hsv_to_rgb_float(r, g, b);
        glUniform3f(mProgram->fRGBColorLoc, r, g, b);
    }
    if (mProgram->fHSLColorLoc >= 0) {
        float hh = mHue, s = mSaturation, l = mValue;
        hsv_to_hsl(hh, s, l);
        glUniform3f(mProgram->fHSLColorLoc, hh, s, l);
    }
    glUniform1f(mProgram->fCurrentValueLoc, static_cast<float>(mVal));
    // Two pixels as a fraction of the width: 0.01 for a strip 200 wide.
    glUniform1f(mProgram->fHandleWidthLoc, 2.f / w);
    glUniform1i(mProgram->fLightHandleLoc, shouldValPointerBeLightHSV(mHue, mSaturation, mValue));
    // Makes square mesh cells a third of the height: at 300 by 30 the cell is 1/30 of the width
    // and 1/3 of the height, 10 pixels each way.
    if (mProgram->fMeshSizeLoc >= 0)
        glUniform2f(mProgram->fMeshSizeLoc, h / (3.f * w), 1.f / 3);
    drawPlainSquare();
}

void ColorValueRect::mousePressEvent(QMouseEvent* const e)
{
    if (e->button() == Qt::RightButton) {
        if (!mDragging)
            return;
        // a right click cancels the drag in progress
        mDragging = false;
        gReported([&] {
            setDisplayedValue(mValueBeforeDrag);
            emit editingCanceled(mValueBeforeDrag);
        });
        endDrag();
        return;
    }
    if (mDragging)
        return;
    mDragging = true;
    // Must be taken before the first setValueFromMousePos, which overwrites mVal with the pressed
    // position.
    mValueBeforeDrag = mVal;
    if (Actions::sInstance)
        Actions::sInstance->smoothChange = true;
    const bool done = gReported([&] {
        emit editingStarted(mVal);
        setValueFromMousePos(qRound(e->localPos().x()));
        emit editChanging();
    });
    if (!done) {
        mDragging = false;
        gReported([&] { emit editingCanceled(mValueBeforeDrag); });
        endDrag();
    }
}

void ColorValueRect::mouseMoveEvent(QMouseEvent* const e)
{
    if (!mDragging)
        return;
    gReported([&] {
        setValueFromMousePos(qRound(e->localPos().x()));
        emit editChanging();
    });
}

void ColorValueRect::mouseReleaseEvent(QMouseEvent* const e)
{
    Q_UNUSED(e)
    // the release of a cancelled drag, or of the right button, ends nothing
    if (!mDragging)
        return;
    // Cleared before the signal goes out, so a mouse event handled inside a slot no longer counts
    // as part of this drag.
    mDragging = false;
    gReported([&] { emit editingFinished(mVal); });
    endDrag();
}

void ColorValueRect::endDrag()
{
    // Smoothing ends before editFinished, so that listeners close the action with the smooth
    // change already finished.
    if (Actions::sInstance)
        Actions::sInstance->finishSmoothChange();
    gReported([this] { emit editFinished(); });
}
