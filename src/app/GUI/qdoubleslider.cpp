/*
 * Implements a number field edited by dragging or typing. A press stores the starting point, the
 * third move begins a drag that reports values, and the release either finishes the drag or,
 * without one, opens the text field. A typed result comes back through valueSet and runs the same
 * started, changed and finished steps as a drag, which subclasses override. The press also marks a
 * smooth change on the shared Actions object, and the ways of ending an edit call
 * finishSmoothChange on it.
 */
#include "qdoubleslider.h"

#include "actions.h"
#include "simplemath.h"
#include "sizesetter.h"

#include <QApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

SliderEdit::SliderEdit(QWidget* const parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet("background-color: rgba(0, 0, 0, 0);color: black;");
    kSizesUI::widget.add(this, [this](const int size) { setFixedHeight(size); });
    // Losing the focus emits editingFinished, which is how Escape, Enter and a press outside all
    // arrive at lineEditingFinished.
    connect(this, &QLineEdit::editingFinished, this, &SliderEdit::lineEditingFinished);
}

void SliderEdit::mousePressEvent(QMouseEvent* const event)
{
    // the field holds the mouse: a press anywhere else ends the typing
    if (!rect().contains(event->pos()))
        clearFocus();
    QLineEdit::mousePressEvent(event);
}

void SliderEdit::keyPressEvent(QKeyEvent* const event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Set before clearFocus, because losing the focus runs lineEditingFinished at once and
        // that reads the flag.
        mCanceled = true;
        clearFocus();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        clearFocus();
        break;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void SliderEdit::showEvent(QShowEvent* const event)
{
    // With the mouse grabbed, presses outside the field arrive here too, which mousePressEvent
    // relies on; hideEvent releases it.
    grabMouse();
    setCursor(Qt::IBeamCursor);
    QLineEdit::showEvent(event);
}

void SliderEdit::hideEvent(QHideEvent* const event)
{
    releaseMouse();
    unsetCursor();
    QLineEdit::hideEvent(event);
}

void SliderEdit::lineEditingFinished()
{
    // a hidden field loses its focus again when hidden: one evaluation only
    if (isHidden())
        return;
    deselect();
    clearFocus();
    // Hidden before the value is sent, so that handlers of valueSet find the field closed and the
    // number is painted again.
    hide();
    bool applied = false;
    if (mCanceled) {
        mCanceled = false;
    } else {
        // a fresh engine each time: nothing typed earlier can linger
        QJSEngine engine;
        // Typing 12/5 sends 2.4. An unknown word gives an error object, not a number, and sends
        // nothing, while 0/0 does count as a number and is dealt with in clamped.
        const QJSValue result = engine.evaluate(text());
        if (result.isNumber()) {
            applied = true;
            emit valueSet(result.toNumber());
        }
    }
    // An applied value has ended the smooth change through endGrab; a canceled or unusable one
    // must end it here, since the press that opened the field began it.
    if (!applied && Actions::sInstance)
        Actions::sInstance->finishSmoothChange();
}

QDoubleSlider::QDoubleSlider(const qreal minVal, const qreal maxVal, const qreal prefferedStep,
                             QWidget* const parent)
    : QWidget(parent), mMinValue(minVal), mMaxValue(maxVal), mPrefferedValueStep(prefferedStep)
{
    mValue = minVal;
    mValueString = valueToText(mValue);
    mLineEdit = new SliderEdit(this);
    mLineEdit->hide();
    connect(mLineEdit, &SliderEdit::valueSet, this, &QDoubleSlider::lineEditValueSet);
    setContentsMargins(0, 0, 0, 0);
    // Registered last, because fitWidthToContent also sets the width of mLineEdit, which must
    // exist by then.
    kSizesUI::widget.add(this, [this](const int size) {
        setFixedHeight(size);
        fitWidthToContent();
    });
}

QDoubleSlider::QDoubleSlider(const QString& name, const qreal minVal, const qreal maxVal,
                             const qreal prefferedStep, QWidget* const parent)
    : QDoubleSlider(minVal, maxVal, prefferedStep, parent)
{
    // The name is only stored; it is painted once setNameVisible(true) is called.
    setName(name);
}

QDoubleSlider::QDoubleSlider(QWidget* const parent) : QDoubleSlider(0, 100, 1, parent) {}

qreal QDoubleSlider::clamped(const qreal value) const
{
    // a typed 0/0 is no value: the minimum
    if (std::isnan(value))
        return mMinValue;
    // The minimum is applied last and so wins in a reversed range: 5 within 10 to 0 gives 10.
    const qreal upper = value < mMaxValue ? value : mMaxValue;
    return upper > mMinValue ? upper : mMinValue;
}

void QDoubleSlider::setValue(const qreal value)
{
    const qreal newValue = clamped(value);
    if (isZero4Dec(newValue - mValue))
        return;
    mValue = newValue;
    mValueString = valueToText(mValue);
    update();
}

void QDoubleSlider::setRange(const qreal minVal, const qreal maxVal)
{
    mMinValue = minVal;
    mMaxValue = maxVal;
    // A value of 80 becomes 50 when the range shrinks to 0 to 50; no signal reports it.
    setValue(clamped(mValue));
    fitWidthToContent();
}

void QDoubleSlider::setNumberDecimals(const int decimals)
{
    mDecimals = decimals;
    fitWidthToContent();
    mValueString = valueToText(mValue);
    update();
}

void QDoubleSlider::setName(const QString& name)
{
    mName = name;
    update();
}

void QDoubleSlider::setNameVisible(const bool visible)
{
    mShowName = visible;
    fitWidthToContent();
}

void QDoubleSlider::setValueSliderVisible(const bool visible)
{
    mShowValueSlider = visible;
    update();
}

void QDoubleSlider::setLeftNeighbour(const bool neighbour)
{
    mLeftNeighbour = neighbour;
    update();
}

void QDoubleSlider::setRightNeighbour(const bool neighbour)
{
    mRightNeighbour = neighbour;
    update();
}

QString QDoubleSlider::valueToText(const qreal value) const
{
    return QString::number(value, 'f', mDecimals);
}

void QDoubleSlider::fitWidthToContent()
{
    const int size = kSizesUI::widget.get();
    const QString prefix = mShowName ? mName + ": " : QString();
    const QFontMetrics metrics(QApplication::font());
    // Either limit can have the longer text, as with -100 to 5, so both are measured.
    const int textWidth = std::max(metrics.horizontalAdvance(prefix + valueToText(mMinValue)),
                                   metrics.horizontalAdvance(prefix + valueToText(mMaxValue)));
    // Adds half a size unit as margin but stops at three units, or six with the name. At a size of
    // 20 without a name, a text of 90 pixels asks for 100 and gets 60.
    const int width = std::min(textWidth + size / 2, (mShowName ? 6 : 3) * size);
    setFixedWidth(width);
    mLineEdit->setFixedWidth(width);
}

// Draws the rounded rectangle on the sides without a neighbour and the square one on the
// side with a neighbour; with both flags the left one counts.
void QDoubleSlider::fillHalves(QPainter* const p, const QRectF& rounded, const QRectF& square)
{
    const int half = width() / 2;
    const QRect left(0, 0, half, height());
    // Takes the remainder, so an odd width loses no pixel: 61 splits into 30 and 31.
    const QRect right(half, 0, width() - half, height());
    if (!mLeftNeighbour && !mRightNeighbour) {
        p->drawRoundedRect(rounded, 5, 5, Qt::AbsoluteSize);
        return;
    }
    const QRect roundedSide = mLeftNeighbour ? right : left;
    const QRect squareSide = mLeftNeighbour ? left : right;
    // Both shapes are drawn whole and clipped to their half, so no outline appears in the middle;
    // restore drops the clip.
    p->save();
    p->setClipRect(roundedSide);
    p->drawRoundedRect(rounded, 5, 5, Qt::AbsoluteSize);
    p->setClipRect(squareSide);
    p->drawRect(square);
    p->restore();
}

void QDoubleSlider::paint(QPainter* const p, const QColor& fill, const QColor& sliderFill,
                          const QColor& stroke, const QColor& text)
{
    const int w = width();
    const int h = height();
    const QRectF r(1, 1, w - 2, h - 2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    fillHalves(p, r, r);
    // While the text field is open it shows the number, so bar and text are left out.
    if (!mLineEdit->isVisible()) {
        if (mShowValueSlider) {
            p->setBrush(sliderFill);
            const qreal span = mMaxValue - mMinValue;
            // an empty range shows no bar
            const qreal fraction = span > 0 ? (mValue - mMinValue) / span : 0;
            // The bar ends three pixels short of the width: in a field of 60 pixels, half the
            // range gives 30 and the maximum 57.
            const qreal bar = std::clamp(fraction * w, 0., std::max(0., w - 3.));
            // A bar shorter than half a size unit is also made lower. At a size of 20, a bar of 4
            // is inset by 3 at the top and at the bottom.
            const qreal inset = std::max(0., (kSizesUI::widget.get() / 2 - bar) * 0.5);
            p->drawRoundedRect(QRectF(1, 1 + inset, bar, h - 2 - 2 * inset), 5, 5,
                               Qt::AbsoluteSize);
        }
        p->setPen(text);
        const QString shown = mShowName ? mName + ": " + mValueString : mValueString;
        p->drawText(QRect(0, 0, w, h), Qt::AlignCenter, shown);
    }
    p->setPen(QPen(stroke, 1.0, Qt::SolidLine));
    p->setBrush(Qt::NoBrush);
    // The square outline reaches one pixel further towards the neighbour: from 0 on the left, or
    // up to w on the right.
    const QRectF square = mLeftNeighbour ? QRectF(0, 1, w - 1, h - 2) : QRectF(1, 1, w - 1, h - 2);
    fillHalves(p, r, square);
    p->restore();
}

void QDoubleSlider::paint(QPainter* const p, const bool enabled)
{
    if (enabled)
        paint(p, QColor(255, 255, 255), QColor(220, 220, 220), Qt::black, Qt::black);
    else
        paint(p, QColor(220, 220, 220), QColor(200, 200, 200), Qt::darkGray, Qt::darkGray);
}

void QDoubleSlider::paint(QPainter* const p)
{
    paint(p, isEnabled());
}

void QDoubleSlider::openContextMenu(const QPoint&) {}

QString QDoubleSlider::getEditText() const
{
    return mValueString;
}

void QDoubleSlider::emitEditingStarted(const qreal value)
{
    emit editingStarted(value);
}

void QDoubleSlider::emitValueChanged(const qreal value)
{
    setValue(value);
    // Sends the stored value, not the argument, so listeners get what the field holds after
    // clamping.
    emit valueEdited(mValue);
}

void QDoubleSlider::endGrab()
{
    releaseMouse();
    releaseKeyboard();
    // A typed value also ends here, without a drag having set an override cursor, hence the check.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (Actions::sInstance)
        Actions::sInstance->finishSmoothChange();
}

void QDoubleSlider::emitEditingFinished(const qreal value)
{
    // Comes before the signal, so that handlers run with mouse and keyboard free.
    endGrab();
    emit editingFinished(value);
}

void QDoubleSlider::emitEditingCanceled()
{
    endGrab();
    emit editFinished();
    // Stays set until the next left press, so further moves and the release of the button still
    // held are ignored.
    mCanceled = true;
    emit editingCanceled();
}

qreal QDoubleSlider::getDragStartValue() const
{
    return mValue;
}

void QDoubleSlider::lineEditValueSet(const qreal value)
{
    // Clamped first, so that all three steps carry the same number: in a range of 0 to 100, typing
    // 150 sends 100 each time.
    const qreal typed = clamped(value);
    emitEditingStarted(typed);
    emitValueChanged(typed);
    emitEditingFinished(typed);
    emit editFinished();
}

void QDoubleSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(&p);
    p.end();
}

void QDoubleSlider::mousePressEvent(QMouseEvent* const event)
{
    if (event->button() == Qt::RightButton) {
        // A right press during a drag cancels it. Once canceled, another right press opens the
        // menu and does not cancel twice.
        if (mDragging && !mCanceled && !mLineEdit->isVisible())
            emitEditingCanceled();
        else
            openContextMenu(event->globalPos());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (Actions::sInstance)
        Actions::sInstance->smoothChange = true;
    mDragging = false;
    mMovesCount = 0;
    mCanceled = false;
    mPressedGlobal = event->globalPos();
    mPressedX = mPressedGlobal.x();
    mDragValue = getDragStartValue();
}

void QDoubleSlider::startDrag()
{
    grabMouse();
    grabKeyboard();
    QApplication::setOverrideCursor(Qt::BlankCursor);
    // The start is announced with the untouched value, before the first change is reported.
    emitEditingStarted(mDragValue);
    mDragging = true;
}

void QDoubleSlider::mouseMoveEvent(QMouseEvent* const event)
{
    if (mCanceled || !(event->buttons() & Qt::LeftButton))
        return;
    // a click with a little jitter stays a click
    if (++mMovesCount <= 2)
        return;
    if (!mDragging)
        startDrag();
    // Measured from the press point, to which the pointer returns after each move: with a step of
    // 1, five pixels to the right add 0.5. The first counted move includes the distance of the two
    // skipped ones.
    const qreal delta = (qRound(event->screenPos().x()) - mPressedX) * 0.1 * mPrefferedValueStep;
    // The sum is kept apart from mValue because setValue drops tiny changes; here they add up
    // until one is taken. Clamping the sum lets a drag back from a limit act at once.
    mDragValue = clamped(mDragValue + delta);
    emitValueChanged(mDragValue);
    // Returning the pointer lets a drag go on where it would otherwise stop at the screen edge.
    QCursor::setPos(mPressedGlobal);
    emit editChanging();
}

void QDoubleSlider::mouseReleaseEvent(QMouseEvent* const event)
{
    if (event->button() != Qt::LeftButton || mCanceled)
        return;
    if (mDragging) {
        mDragging = false;
        emitEditingFinished(mDragValue);
        emit editFinished();
        return;
    }
    // No drag took place, so this is a click. getEditText lets a subclass offer another text than
    // the painted one.
    mLineEdit->setText(getEditText());
    mCanceled = false;
    mLineEdit->show();
    mLineEdit->setFocus(Qt::OtherFocusReason);
    mLineEdit->selectAll();
}
