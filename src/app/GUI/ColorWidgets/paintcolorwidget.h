#ifndef PAINTCOLORWIDGET_H
#define PAINTCOLORWIDGET_H

#include "colorsetting.h"

#include <QWidget>

class ColorLabel;
class ColorValueRect;

// The brush colour editor of the painting tools: nine channel strips, a swatch and a picker.
class PaintColorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PaintColorWidget(QWidget* parent = nullptr);

    void setDisplayedColor(const QColor& color);
    void setColorAndEmit(const QColor& color);

    // red to alpha
    ColorValueRect* strip(ColorParameter channel) const;
    ColorLabel* swatch() const { return mColorLabel; }

signals:
    void colorChanged(QColor color);
    // a strip drag or a pick is over; the holder of the document ends the action
    void editFinished();
    // a drag changed a value; the holder of the document redraws the scenes
    void editChanging();

private:
    qreal stripValue(ColorParameter channel) const;
    void startPicking();

    ColorValueRect* mStrips[9];
    ColorLabel* mColorLabel;
};

#endif // PAINTCOLORWIDGET_H
