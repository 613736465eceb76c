#ifndef PENBRUSH_H
#define PENBRUSH_H

#include "Paint/simplebrushwrapper.h"

#include <QFile>

#include <mypaint-brush.h>

#include <cmath>
#include <memory>

namespace benchutil {

// classic/pen of the installed 1.0 collection at a radius, loaded as the brush loader loads it;
// null when it is not installed
inline std::shared_ptr<SimpleBrushWrapper> pen(const float radius)
{
    QFile file(KELO_BRUSHES_DIR "/classic/pen.myb");
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    MyPaintBrush* const brush = mypaint_brush_new();
    mypaint_brush_from_string(brush, bytes.constData());
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(radius));
    return StdSelfRef::sCreate<SimpleBrushWrapper>("classic", "pen", brush, bytes);
}

} // namespace benchutil

#endif // PENBRUSH_H
