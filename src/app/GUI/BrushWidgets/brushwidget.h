#ifndef BRUSHWIDGET_H
#define BRUSHWIDGET_H

#include <QPointer>
#include <QWidget>

class BrushContexedWrapper;

// The 64 x 64 tile of one brush: its preview (its name when it has none) with the bookmark
// and selection marks.
// A left press selects the brush, a right press bookmarks or unbookmarks it.
class BrushWidget : public QWidget
{
    Q_OBJECT
public:
    BrushWidget(BrushContexedWrapper* brushCWrapper, QWidget* parent = nullptr);

    BrushContexedWrapper* getBrushWrapper() const;

signals:
    void selected(BrushContexedWrapper*);
    void triggered(BrushContexedWrapper*);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEvent*) override;
    void leaveEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    // the tile may outlive its brush entry
    QPointer<BrushContexedWrapper> mBrushCWrapper;
    bool mHovered = false;
};

#endif // BRUSHWIDGET_H
