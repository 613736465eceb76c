#ifndef WIDGETSTACK_H
#define WIDGETSTACK_H

#include "GUI/stackresizer.h"

#include <QList>
#include <QWidget>

#include <memory>

// Lays its widgets one after another along an axis, each filling the other axis, with a
// resizer on every border. The length is shared out by proportions: a resize keeps every
// widget's share, and a finished drag reads the shares back from the new lengths.
template <class Axis, class Resizer> class WidgetStackBase
{
public:
    explicit WidgetStackBase(QWidget* self) : mThis(self) {}
    // Takes the widgets out first to last and deletes each, so that no destroyed signal
    // reaches a stack that is half gone.
    virtual ~WidgetStackBase()
    {
        while (!mWidgets.isEmpty())
            std::unique_ptr<QWidget>(takeWidget(mWidgets.first()));
    }
    WidgetStackBase(const WidgetStackBase&) = delete;
    WidgetStackBase& operator=(const WidgetStackBase&) = delete;

    // At position id, appended for a negative id; the new widget takes frac of the length
    // of the widget before it (ids 1 and up).
    void insertWidget(int id, QWidget* widget, qreal frac)
    {
        // past the end lies outside the contract: appended
        Q_ASSERT(id <= mWidgets.count());
        const int index = id < 0 || id > mWidgets.count() ? mWidgets.count() : id;
        mWidgets.insert(index, widget);
        widget->setParent(mThis);
        if (id < 1 || mWidgets.count() < 2) {
            Axis::setLength(widget, minimumLength());
        } else {
            QWidget* const prev = mWidgets.at(index - 1);
            const int h = Axis::length(prev);
            const int taken = qRound(h * frac);
            Axis::setLength(widget, taken);
            Axis::setLength(prev, h - taken);
        }
        update();
        widget->show();
        follow(widget);
    }

    // the widget without parent, or null when the stack does not hold it
    QWidget* takeWidget(QWidget* widget)
    {
        if (!mWidgets.removeOne(widget))
            return nullptr;
        QObject::disconnect(widget, nullptr, mThis, nullptr);
        update();
        widget->setParent(nullptr);
        return widget;
    }

    // to takes from's place and length; from is left without parent
    void replaceWidget(QWidget* from, QWidget* to)
    {
        const int index = mWidgets.indexOf(from);
        if (index == -1)
            return;
        mWidgets[index] = to;
        to->setParent(mThis);
        from->setParent(nullptr);
        Axis::setLength(to, Axis::length(from));
        update();
        to->show();
        follow(to);
        QObject::disconnect(from, nullptr, mThis, nullptr);
    }

    // the shares from the current lengths
    void updatePercent()
    {
        const int minimum = minimumLength();
        qreal sum = 0;
        for (QWidget* const widget : mWidgets)
            sum += qMax(Axis::length(widget), minimum);
        mProportions.clear();
        for (QWidget* const widget : mWidgets)
            mProportions << qMax(Axis::length(widget), minimum) / sum;
    }

    void updateResizers()
    {
        const int n = mWidgets.count();
        Resizer* prev = nullptr;
        for (int i = 0; i < n - 1; i++) {
            Resizer* const resizer = i < mResizers.count() ? mResizers.at(i) : newResizer();
            resizer->raise();
            resizer->setWidgetBefore(mWidgets.at(i));
            resizer->setWidgetAfter(mWidgets.at(i + 1));
            Axis::setPos(resizer, Axis::pos(mWidgets.at(i + 1)));
            resizer->setPrevResizer(prev);
            if (prev)
                prev->setNextResizer(resizer);
            prev = resizer;
        }
        if (prev)
            prev->setNextResizer(nullptr);
        // resizers are children of the stack: deleting one is the stack's own business
        while (mResizers.count() > qMax(n - 1, 0))
            delete mResizers.takeLast();
    }

    // lays the widgets out by their shares; the last one absorbs the rounding
    void updateSizesAndPositions()
    {
        if (mWidgets.isEmpty())
            return;
        const int length = Axis::length(mThis);
        const int across = Axis::across(mThis);
        const int minimum = minimumLength();
        int pos = 0;
        for (int i = 0; i < mWidgets.count() - 1; i++) {
            QWidget* const widget = mWidgets.at(i);
            Axis::setPos(widget, pos);
            const int widgetLength = qMax(qRound(length * mProportions.at(i)), minimum);
            Axis::setLength(widget, widgetLength);
            Axis::setAcross(widget, across);
            pos += widgetLength;
            if (i < mResizers.count())
                Axis::setPos(mResizers.at(i), pos - 5);
        }
        QWidget* const last = mWidgets.last();
        Axis::setPos(last, pos);
        Axis::setLength(last, qMax(length - pos, minimum));
        Axis::setAcross(last, across);
    }

    // Shares in widget order, as a layout read back from a project stores them; laid out
    // at once.
    void setProportions(const QList<qreal>& proportions)
    {
        Q_ASSERT(proportions.count() == mWidgets.count());
        mProportions = proportions;
        updateSizesAndPositions();
    }

    const QList<QWidget*>& widgets() const { return mWidgets; }
    const QList<qreal>& proportions() const { return mProportions; }
    const QList<Resizer*>& resizers() const { return mResizers; }

    // twice the widget size on screen; a hidden stack lays out with 1
    int minimumLength() const { return mThis->isVisible() ? 2 * kSizesUI::widget.get() : 1; }

private:
    void update()
    {
        updatePercent();
        updateResizers();
        updateSizesAndPositions();
    }

    // a widget destroyed from outside leaves the stack
    void follow(QWidget* widget)
    {
        QObject::connect(widget, &QObject::destroyed, mThis, [this, widget]() {
            mWidgets.removeOne(widget);
            update();
        });
    }

    Resizer* newResizer()
    {
        const auto resizer = new Resizer(mThis);
        Axis::setLength(resizer, 10);
        Axis::setAcross(resizer, 200 * kSizesUI::widget.get());
        resizer->setWindowFlags(resizer->windowFlags() | Qt::WindowStaysOnTopHint);
        resizer->show();
        resizer->setCursor(Axis::cursor());
        mResizers.append(resizer);
        QObject::connect(resizer, &StackResizerWidget::finishedChanging, mThis,
                         [this]() { updatePercent(); });
        return resizer;
    }

    QWidget* const mThis;
    QList<QWidget*> mWidgets;
    QList<qreal> mProportions;
    QList<Resizer*> mResizers;
};

// Widgets from top to bottom.
class VWidgetStack : public QWidget, public WidgetStackBase<VerticalStackAxis, VStackResizer>
{
    Q_OBJECT
public:
    explicit VWidgetStack(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent*) override;
};

// Widgets from left to right.
class HWidgetStack : public QWidget, public WidgetStackBase<HorizontalStackAxis, HStackResizer>
{
    Q_OBJECT
public:
    explicit HWidgetStack(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent*) override;
};

#endif // WIDGETSTACK_H
