#ifndef RANGEDRAG_H
#define RANGEDRAG_H

#include <QtGlobal>

class Canvas;
class TimelineMovable;

// A drag of a range's start, end or whole along the frame axis: the scene's selected ranges
// follow the pressed one, which moves on its own when it is not among them. A range moves
// once, whichever of the objects that share it are selected. Made for each
// step; the scene and the range outlive it. GUI thread.
class RangeDrag
{
public:
    RangeDrag(Canvas& scene, TimelineMovable& pressed);

    void start();
    void moveBy(int frames);
    void finish();
    void cancel();

private:
    struct SceneSteps;
    static const SceneSteps& stepsFor(const TimelineMovable& movable);

    Canvas& mScene;
    TimelineMovable& mPressed;
    const SceneSteps& mSteps;
};

#endif // RANGEDRAG_H
