#ifndef BENCH_PAINTWATCH_H
#define BENCH_PAINTWATCH_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace benchutil {

// Notes the widget's paint events from its creation on.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QWidget* const widget) : mWidget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintWatcher() override { mWidget->removeEventFilter(this); }

    // waits, handling events, until a paint came after the last reset
    bool wait()
    {
        QElapsedTimer timer;
        timer.start();
        while (!mPainted && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return mPainted;
    }
    void reset() { mPainted = false; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            mPainted = true;
        return false;
    }

private:
    QWidget* const mWidget;
    bool mPainted = false;
};

} // namespace benchutil

#endif // BENCH_PAINTWATCH_H
