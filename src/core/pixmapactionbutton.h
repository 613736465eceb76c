#ifndef PIXMAPACTIONBUTTON_H
#define PIXMAPACTIONBUTTON_H

#include "boxeslistactionbutton.h"

#include <functional>

// A square button showing the pixmap its function gives at each paint, so
// that the picture can follow the state it stands for.
class PixmapActionButton : public BoxesListActionButton
{
    Q_OBJECT
public:
    explicit PixmapActionButton(QWidget* parent = nullptr);

    // a function giving null draws nothing
    void setPixmapFunction(const std::function<const QPixmap*()>& func) { mPixmapFunction = func; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<const QPixmap*()> mPixmapFunction;
};

#endif // PIXMAPACTIONBUTTON_H
