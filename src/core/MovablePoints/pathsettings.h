#ifndef PATHSETTINGS_H
#define PATHSETTINGS_H

#include <QColor>

// The user's colours and sizes of path handles, or their defaults while no
// settings are loaded.
namespace PathSettings {
QColor nodeColor();
QColor nodeSelectedColor();
double nodeScaling();
QColor dissolvedNodeColor();
QColor dissolvedNodeSelectedColor();
double dissolvedNodeScaling();
QColor controlColor();
QColor controlSelectedColor();
double controlScaling();
} // namespace PathSettings

#endif // PATHSETTINGS_H
