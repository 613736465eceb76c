#ifndef DURATIONMINMAX_H
#define DURATIONMINMAX_H

#include "timelinemovable.h"

// The first or the last frame of a visibility range.
class DurationMinMax : public TimelineMovable
{
    Q_OBJECT
public:
    DurationMinMax(Type type, Property& owner);

    Qt::CursorShape getHoverCursorShape() const override { return Qt::SplitHCursor; }
};

#endif // DURATIONMINMAX_H
