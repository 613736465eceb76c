#include "boxtransformanimator.h"

#include "MovablePoints/boxpathpoint.h"
#include "MovablePoints/pointshandler.h"

BoxTransformAnimator::BoxTransformAnimator()
{
    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    handler->appendPt(StdSelfRef::sCreate<BoxPathPoint>(getPivotAnimator(), this));
    setPointsHandler(handler);
}
