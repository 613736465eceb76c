#ifndef FOLLOWEDOUTLINES_H
#define FOLLOWEDOUTLINES_H

#include <QMatrix>

#include <memory>

class OutlinePercent;
class PathBox;

// The measures of the outlines that boxes follow: one per path box, frame and placement,
// however many boxes follow that outline, dropped as soon as the path box changes.
// GUI thread only, like the transform computation that asks for them.
class FollowedOutlines
{
public:
    // Keeps measures of the box from now on. Call before connecting a follower to the box's
    // changes, so that a change drops the measures before any follower asks again.
    static void sWatch(PathBox* box);
    // the box's outline at its relative frame mapped by the matrix, measured; measured anew
    // each time for a box nobody watches
    static std::shared_ptr<const OutlinePercent> sMeasure(PathBox* box, qreal relFrame,
                                                          const QMatrix& matrix);
};

#endif // FOLLOWEDOUTLINES_H
