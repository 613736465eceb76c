/*
 * Freezes the screen into an image and reads colours from that image, not from the live display.
 * Moves and left clicks go through pickAt, which sets the current colour that paintEvent shows
 * beside the pointer. A left click with a valid colour sends colorSelected, then editFinished, and
 * the widget closes. Closing deletes it, so a caller must not hold on to the plain pointer.
 */
#include "colorpickingwidget.h"

#include "GUI/outermostwidget.h"
#include "GUI/reported.h"
#include "modalhooks.h"
#include "sizesetter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

ColorPickingWidget::ColorPickingWidget(QScreen* const screen, QWidget* const parent)
    : QWidget(parent)
{
    // Grabbed before showFullScreen, or the picker would be in its own image.
    mScreenshot = ModalHooks::sGrabScreen(screen);
    setCursor(QCursor(QPixmap(":/cursors/cursor_color_picker.png"), 2, 20));
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    showFullScreen();
    setFocus(Qt::OtherFocusReason);
}

ColorPickingWidget* ColorPickingWidget::sPickOnMainScreen(QWidget* const owner,
                                                          const std::function<void(QColor)>& picked)
{
    QWidget* const window = gOutermostWidget(owner);
    // A window without a native handle yet has no screen to give, so the owner's is used.
    QScreen* const screen =
        window && window->windowHandle() ? window->windowHandle()->screen() : owner->screen();
    const auto picker = new ColorPickingWidget(screen, window);
    // with the owner as context: an editor closed while the picker is open gets nothing
    connect(picker, &ColorPickingWidget::colorSelected, owner, picked);
    return picker;
}

void ColorPickingWidget::pickAt(const QPoint& pos)
{
    mCursorX = pos.x();
    mCursorY = pos.y();
    // Outside the image the last colour stays.
    if (mScreenshot.valid(pos))
        mCurrentColor = QColor::fromRgb(mScreenshot.pixel(pos));
    update();
}

void ColorPickingWidget::mousePressEvent(QMouseEvent* const e)
{
    if (e->button() == Qt::LeftButton) {
        // a click before any move picks what lies under it, not the unset colour
        pickAt(e->localPos().toPoint());
        if (mCurrentColor.isValid()) {
            gReported([&] {
                emit colorSelected(mCurrentColor);
                emit editFinished();
            });
        }
        close();
    } else if (e->button() == Qt::RightButton) {
        close();
    }
}

void ColorPickingWidget::mouseMoveEvent(QMouseEvent* const e)
{
    pickAt(e->localPos().toPoint());
}

void ColorPickingWidget::keyPressEvent(QKeyEvent* const e)
{
    // A key still held down from before the opening repeats here and must not close the picker.
    if (e->isAutoRepeat())
        return;
    close();
}

void ColorPickingWidget::focusOutEvent(QFocusEvent* const e)
{
    QWidget::focusOutEvent(e);
    close();
}

void ColorPickingWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, mScreenshot);
    const int s = kSizesUI::widget.get();
    const int x = mCursorX;
    const int y = mCursorY;
    // Largest first, so that each smaller square leaves a frame of 2 pixels: with s = 20 and the
    // pointer at (100, 100), black starts at (136, 76), white at (138, 78) and the colour at (140,
    // 80).
    p.fillRect(x + 2 * s - 4, y - s - 4, s + 8, s + 8, Qt::black);
    p.fillRect(x + 2 * s - 2, y - s - 2, s + 4, s + 4, Qt::white);
    p.fillRect(x + 2 * s, y - s, s, s, mCurrentColor);
}
