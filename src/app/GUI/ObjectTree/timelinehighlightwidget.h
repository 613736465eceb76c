#ifndef TIMELINEHIGHLIGHTWIDGET_H
#define TIMELINEHIGHLIGHTWIDGET_H

#include <QWidget>

// A translucent overlay of the timeline's rows: every other row shaded and the hovered row
// highlighted, as the settings choose. The overlays of the tree list and of the keys view
// are partners, so a row hovered in one shows in both. GUI thread only.
class TimelineHighlightWidget : public QWidget
{
public:
    // track: follow the pointer itself; the list's overlay is told its row by the list
    TimelineHighlightWidget(bool track, QWidget* parent);

    void setOther(TimelineHighlightWidget* other) { mOther = other; }
    // -1 for none; passed on to the partners that do not show the row yet
    void setHoveredRow(int row);
    int hoveredRow() const { return mHoveredRow; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

private:
    int mHoveredRow = -1;
    TimelineHighlightWidget* mOther = nullptr;
};

#endif // TIMELINEHIGHLIGHTWIDGET_H
