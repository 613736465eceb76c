#ifndef CURRENTGRADIENTWIDGET_H
#define CURRENTGRADIENTWIDGET_H

#include "GUI/ColorWidgets/glwidget.h"
#include "conncontext.h"
#include "smartPointers/selfref.h"

#include <QPointer>
#include <QVector>

class ColorAnimator;
class Gradient;
class Property;

// The colour stops of one gradient side by side, one cell each: a click selects the stop
// the colour editor edits, a drag reorders the stops as one undo step, and a context menu
// adds and deletes stops.
class CurrentGradientWidget : public GLWidget
{
    Q_OBJECT
public:
    explicit CurrentGradientWidget(QWidget* parent = nullptr);

    void setCurrentGradient(Gradient* gradient);
    void setCurrentColorId(int id);
    ColorAnimator* getCurrentColorAnimator() const;
    int getColorIdAtX(int x) const;

    void colorLeftPress(int x);
    void colorRightPress(int x, const QPoint& globalPos);
    void updateCurrentColorId();

signals:
    void selectedColorChanged(ColorAnimator*);
    // an edit is over; the holder of the document ends the action
    void editFinished();
    // a drag changed a value; the holder of the document redraws the scenes
    void editChanging();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintGL() override;

private:
    int stopCount() const;
    void reorderTo(int x);
    void finishReorder();
    void restoreOrder(const QVector<qsptr<Property>>& order);

    bool mReordering = false;
    bool mPressPending = true;
    int mHoveredX = 0;
    ConnContext mGradientConn;
    QPointer<Gradient> mGradient;
    QPointer<ColorAnimator> mCurrentColor;
    int mCurrentColorId = 0;
    // the order a drag started from
    QVector<qsptr<Property>> mSavedOrder;
};

#endif // CURRENTGRADIENTWIDGET_H
