#ifndef GRAPHSELECTION_H
#define GRAPHSELECTION_H

#include <QColor>

class GraphAnimator;

// The graphs shown beside the object tree, as its rows see them: a row switches its animator
// in or out and marks it with its graph's colour. The keys view implements it, so the tree
// needs nothing of the timeline.
class GraphSelection
{
public:
    virtual bool graphIsSelectedForGraph(GraphAnimator* animator) const = 0;
    // the index among the shown animators, -1 when not shown
    virtual int graphGetAnimatorId(GraphAnimator* animator) const = 0;
    virtual QColor graphAnimatorColor(int id) const = 0;
    virtual void graphAddViewedAnimator(GraphAnimator* animator) = 0;
    virtual void graphRemoveViewedAnimator(GraphAnimator* animator) = 0;

protected:
    ~GraphSelection() = default;
};

#endif // GRAPHSELECTION_H
