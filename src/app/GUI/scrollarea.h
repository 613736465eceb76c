#ifndef SCROLLAREA_H
#define SCROLLAREA_H

#include <QScrollArea>

// The vertical scroller of the lists and panels: no frame, no focus, always a vertical bar,
// and its size changes as signals so that a list can fit its rows to them.
class ScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollArea(QWidget* parent = nullptr);

    // the bar clamps
    void scrollBy(int dy);
    // one row per wheel step; a step without vertical motion does nothing
    void callWheelEvent(QWheelEvent* event);

signals:
    void heightChanged(int height);
    void widthChanged(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int mLastHeight = 0;
    int mLastWidth = 0;
};

// A scroll area that takes the focus when clicked.
class BoxScrollArea : public ScrollArea
{
    Q_OBJECT
public:
    explicit BoxScrollArea(QWidget* parent = nullptr);
};

#endif // SCROLLAREA_H
