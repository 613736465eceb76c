#ifndef STACKRESIZER_H
#define STACKRESIZER_H

#include "GUI/stackaxis.h"
#include "sizesetter.h"

#include <QPainter>

#include <type_traits>

// The signal every resizer emits, declared once for both axes.
class StackResizerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StackResizerWidget(QWidget* parent) : QWidget(parent) {}

signals:
    // on every release, also when nothing moved
    void finishedChanging();
};

// The drag handle between two neighbouring panes of a widget stack. A drag moves the
// border, keeping every pane at least twice the widget size long; what a pane cannot
// give is pushed on to the next border in the drag direction.
template <class Axis> class StackResizerBase : public StackResizerWidget
{
public:
    explicit StackResizerBase(QWidget* parent) : StackResizerWidget(parent) {}

    // links set by the stack; null at the ends
    void setPrevResizer(StackResizerBase* resizer) { mPrev = resizer; }
    void setNextResizer(StackResizerBase* resizer) { mNext = resizer; }
    void setWidgetBefore(QWidget* widget) { mBefore = widget; }
    void setWidgetAfter(QWidget* widget) { mAfter = widget; }
    StackResizerBase* prevResizer() const { return mPrev; }
    StackResizerBase* nextResizer() const { return mNext; }
    QWidget* widgetBefore() const { return mBefore; }
    QWidget* widgetAfter() const { return mAfter; }

    // moves the border by d pixels, positive down or right
    void displace(const int d)
    {
        const int m = 2 * kSizesUI::widget.get();
        const int before = Axis::length(mBefore);
        const int after = Axis::length(mAfter);
        int e = d;
        if (before + d < m)
            e = m - before;
        else if (after - d < m)
            e = after - m;
        StackResizerBase* const neighbour = d <= 0 ? mPrev : mNext;
        if (e != d && neighbour)
            neighbour->displace(d - e);
        // read again: the neighbour shares one of the two panes
        Axis::setLength(mBefore, Axis::length(mBefore) + e);
        Axis::setLength(mAfter, Axis::length(mAfter) - e);
        Axis::setPos(mAfter, Axis::pos(mAfter) + e);
        Axis::setPos(this, Axis::pos(this) + e);
    }

protected:
    // a line across the handle, 1, 2 or 3 pixels thick, growing towards the near edge
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int start = mPressed ? 3 : mHover ? 4 : 5;
        const int end = Axis::length(this) - 5;
        const int across = Axis::across(this) - 1;
        if (std::is_same<Axis, VerticalStackAxis>::value)
            p.fillRect(QRect(QPoint(0, start), QPoint(across, end)), Qt::black);
        else
            p.fillRect(QRect(QPoint(start, 0), QPoint(end, across)), Qt::black);
    }
    void mousePressEvent(QMouseEvent* const event) override
    {
        mPressed = true;
        mPressPos = Axis::mouse(event);
        update();
    }
    // the handle moves with the drag, so the distance from the grabbed point is the step
    void mouseMoveEvent(QMouseEvent* const event) override
    {
        displace(Axis::mouse(event) - mPressPos);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        mPressed = false;
        update();
        emit finishedChanging();
    }
    void enterEvent(QEvent*) override { setHover(true); }
    void leaveEvent(QEvent*) override { setHover(false); }

private:
    void setHover(const bool hover)
    {
        mHover = hover;
        update();
    }

    bool mHover = false;
    bool mPressed = false;
    int mPressPos = 0;
    StackResizerBase* mPrev = nullptr;
    StackResizerBase* mNext = nullptr;
    QWidget* mBefore = nullptr;
    QWidget* mAfter = nullptr;
};

// Between the panes of a vertical stack: moves along y and changes heights.
class VStackResizer : public StackResizerBase<VerticalStackAxis>
{
    Q_OBJECT
public:
    explicit VStackResizer(QWidget* parent = nullptr) : StackResizerBase(parent) {}
};

// Between the panes of a horizontal stack: moves along x and changes widths.
class HStackResizer : public StackResizerBase<HorizontalStackAxis>
{
    Q_OBJECT
public:
    explicit HStackResizer(QWidget* parent = nullptr) : StackResizerBase(parent) {}
};

#endif // STACKRESIZER_H
