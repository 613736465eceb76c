#ifndef UPDATESTROKESETTINGS_H
#define UPDATESTROKESETTINGS_H

#include "Segments/qcubicsegment1d.h"
#include "updatepaintsettings.h"

#include <QPainter>

#include <memory>

class SimpleBrushWrapper;

// The stroke of a box at one frame: its paint, its width and, for brush strokes,
// a private copy of the brush with the four brush curves at that frame.
class UpdateStrokeSettings : public UpdatePaintSettings
{
public:
    UpdateStrokeSettings() = default;
    UpdateStrokeSettings(double width, const QColor& color, PaintType type,
                         const QPainter::CompositionMode& mode);

    QPainter::CompositionMode fOutlineCompositionMode = QPainter::CompositionMode_Source;
    double fOutlineWidth = 0;
    // the worker paints with this duplicate, never with the brush the settings hold
    std::shared_ptr<SimpleBrushWrapper> fStrokeBrush;
    qCubicSegment1D fTimeCurve;
    qCubicSegment1D fPressureCurve;
    qCubicSegment1D fWidthCurve;
    qCubicSegment1D fSpacingCurve;
};

#endif // UPDATESTROKESETTINGS_H
