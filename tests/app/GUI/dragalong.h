#ifndef DRAGALONG_H
#define DRAGALONG_H

#include "mousedriver.h"

#include <QVector>

namespace kelotest {

// A press, moves and a release along a widget's middle row, the left button held throughout.
inline void dragAlong(QWidget* widget, const QVector<int>& xs)
{
    MouseDriver mouse(widget);
    const int y = widget->height() / 2;
    mouse.press({xs.first(), y});
    for (int i = 1; i < xs.count(); i++)
        mouse.move({xs.at(i), y});
    mouse.release({xs.last(), y});
}

} // namespace kelotest

#endif // DRAGALONG_H
