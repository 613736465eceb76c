/*
 * Paints the colour held as hue, saturation and value twice, side by side, once with its alpha and
 * once without, and turns it into a document bookmark through a menu with one entry.
 */
#include "colorlabel.h"

#include "GUI/reported.h"
#include "colorconversions.h"
#include "colorwidgetshaders.h"
#include "document.h"
#include "modalhooks.h"

#include <QMenu>
#include <QMouseEvent>

ColorLabel::ColorLabel(QWidget* const parent) : ColorWidget(parent) {}

void ColorLabel::setAlpha(const qreal alpha)
{
    mAlpha = alpha;
    update();
}

void ColorLabel::paintGL()
{
    if (!isGLReady())
        return;
    const int w = width();
    const int h = height();
    const int half = w / 2;
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(PLAIN_PROGRAM.fID);
    float r = mHue, g = mSaturation, b = mValue;
    hsv_to_rgb_float(r, g, b);
    glViewport(0, 0, half, h);
    glUniform4f(PLAIN_PROGRAM.fRGBAColorLoc, r, g, b, static_cast<float>(mAlpha));
    // Across the half-width viewport h / (1.5 w) matches a third of the height: w = 120 and h = 30
    // give 1/6 of 60 and 1/3 of 30, 10 pixels both ways.
    glUniform2f(PLAIN_PROGRAM.fMeshSizeLoc, h / (1.5f * w), 1.f / 3);
    drawPlainSquare();
    glViewport(half, 0, w - half, h);
    glUniform4f(PLAIN_PROGRAM.fRGBAColorLoc, r, g, b, 1);
    drawPlainSquare();
}

void ColorLabel::mousePressEvent(QMouseEvent* const e)
{
    QMenu menu(this);
    menu.addAction("Bookmark");
    const auto chosen = ModalHooks::sExecMenu(&menu, e->globalPos());
    if (!chosen || !Document::sInstance)
        return;
    // -1 is QColor's hue for a colour that has none, so the lower bound lets it through.
    const auto color = QColor::fromHsvF(qBound(-1.f, mHue, 1.f), mSaturation, mValue, mAlpha);
    gReported([&] { Document::sInstance->addBookmarkColor(color); });
}
