#ifndef UIGLOBALS_H
#define UIGLOBALS_H

#include <QFont>

class QPixmap;

// Set by the start-up for the whole run; widgets read them and never set them.

// The system font before the interface scaling applies; the sizes are derived from it.
extern QFont OS_FONT;
// The transparency checkerboard, following the widget size; null outside a run.
extern QPixmap* ALPHA_MESH_PIX;

#endif // UIGLOBALS_H
