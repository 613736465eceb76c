/*
 * Passes colour and paint type to the base and keeps width and mode; the brush pointer stays null
 * here.
 */
#include "updatestrokesettings.h"

#include "Paint/simplebrushwrapper.h"

UpdateStrokeSettings::UpdateStrokeSettings(const double width, const QColor& color,
                                           const PaintType type,
                                           const QPainter::CompositionMode& mode)
    : UpdatePaintSettings(color, type), fOutlineCompositionMode(mode), fOutlineWidth(width)
{
}
