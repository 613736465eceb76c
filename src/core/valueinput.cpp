/*
 * Turns key presses into a typed number and draws the label of the running transform. A key edits
 * the text, then updateInputValue derives value and inputEnabled from it. getText shows the typed
 * text while input is active and the shown values otherwise, and both draw overloads lay out that
 * same label on their own kind of surface.
 */
#include "valueinput.h"

#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"
#include "sizesetter.h"
#include "skia/skqtconversions.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLocale>
#include <QPainter>

namespace {

QString number(double v)
{
    // Follows the default locale, so 1.5 may appear as 1,500, whereas typed text keeps its period.
    return QLocale().toString(v, 'f', 3);
}

} // namespace

ValueInput::ValueInput()
    : font(toSkFont(QApplication::font(), QApplication::desktop()->logicalDpiX(), 72))
{
}

bool ValueInput::handleTransormationInputKeyEvent(int key)
{
    if (key == Qt::Key_Minus) {
        // Minus toggles the sign wherever typing stands: "12" becomes "-12", then "12" again.
        if (text.startsWith("-"))
            text.remove("-");
        else
            text.prepend("-");
    } else if (key == Qt::Key_0) {
        text.append("0");
        // A leading zero gets its point at once, so typing 0 and 5 gives "0.5".
        if (text == "0" || text == "-0")
            text.append(".");
    } else if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        text.append(QString::number(key - Qt::Key_0));
    } else if (key == Qt::Key_Comma || key == Qt::Key_Period) {
        if (text.contains("."))
            return true;
        text.append(".");
    } else if (key == Qt::Key_Backspace) {
        text.chop(1);
        // Undoes the automatic point as well: "0." is chopped to "0", which is then cleared as a
        // whole. A sign left alone goes too.
        if (text == "0" || text == "-" || text == "-0")
            text.clear();
    } else {
        return false;
    }
    updateInputValue();
    return true;
}

void ValueInput::updateInputValue()
{
    if (text.isEmpty()) {
        // value keeps its last number, so check inputEnabled before reading it.
        inputEnabled = false;
        return;
    }
    inputEnabled = true;
    // A lone minus flips, as a scale by -1.
    value = text == "-" ? -1 : text.toDouble();
}

void ValueInput::clearAndDisableInput()
{
    axis = 2;
    inputEnabled = false;
    text.clear();
}

QString ValueInput::getText() const
{
    const QString name = mode == TransformMode::move    ? "move"
                         : mode == TransformMode::scale ? "scale"
                                                        : "rotate";
    // Every mode except move and scale, none included, is labelled as a rotation.
    const bool rotating = mode != TransformMode::move && mode != TransformMode::scale;
    const QString axisNames[] = {" x", " y", " x, y"};
    const QString axisName =
        rotating || oneDimensional ? name : name + axisNames[qBound(0, axis, 2)];
    // The bar marks the typing position, as in "move x: 12|".
    if (inputEnabled)
        return axisName + ": " + text + "|";
    if (rotating)
        return "rotate: " + number(shownX);
    if (axis == 0)
        return axisName + ": " + number(shownX);
    if (axis == 1)
        return axisName + ": " + number(shownY);
    return name + " x, y: " + number(shownX) + ", " + number(shownY);
}

void ValueInput::draw(kCanvas* canvas, int y)
{
    const int w = kSizesUI::widget.get();
    const int f = kSizesUI::font.get();
    const QString t = getText();
    const int tw = QApplication::fontMetrics().horizontalAdvance(t);
    kPaint box;
    box.setColor(QColor(225, 225, 225, 255));
    // The text starts half a unit w inside the box, and the extra w in the width leaves the same
    // half unit after it.
    canvas->drawRect(kRect::fromXYWH(2 * w, y, tw + w, w), box);
    kPaint ink;
    ink.setColor(Qt::black);
    ink.setStyle(kPaint::Style::strokeAndFill);
    ink.setStrokeWidth(0.1f);
    canvas->drawPath(font.textToPath(t, 2 * w + w / 2.f, y + w / 2.f + 0.2f * f), ink);
}

void ValueInput::draw(QPainter* painter, int y)
{
    const int w = kSizesUI::widget.get();
    const int f = kSizesUI::font.get();
    painter->setFont(QApplication::font());
    const QString t = getText();
    const int tw = QApplication::fontMetrics().horizontalAdvance(t);
    const QRect rect(2 * w, y, tw + w, w);
    painter->fillRect(rect, QColor(255, 255, 255, 55));
    // QRect::bottom is top + height - 1, hence the + 1.
    const double halfHeight = (rect.bottom() - rect.top() + 1) / 2.;
    // The point sets the baseline, so it lies a fifth of the font size below the middle: with w =
    // 20 and f = 10, at y + 10 + 2.
    painter->drawText(QPoint(qRound(2 * w + w / 2.), qRound(y + halfHeight + 0.2 * f)), t);
}
