/*
 * Defines two interface globals; the pixmap pointer starts out null.
 */
#include "uiglobals.h"

QFont OS_FONT;
QPixmap* ALPHA_MESH_PIX = nullptr;
