#ifndef INTERPOLATIONANIMATOR_H
#define INTERPOLATIONANIMATOR_H

#include "graphanimator.h"

// A curve of time: between two keys it remaps a frame to another frame between
// them, following the keys' graph; outside the keys a frame stays as it is.
class InterpolationAnimator : public GraphAnimator
{
    Q_OBJECT
public:
    explicit InterpolationAnimator(const QString& name);

    // a key point stays on its frame; handles go anywhere
    static void sGetValueConstraints(const GraphKey* key, QrealPointType type, qreal& minValue,
                                     qreal& maxValue);
    // the frame remapped by the graph between the keys around relFrame
    static qreal sInterpolatedFrame(const Animator* animator, qreal relFrame);

    void graph_getValueConstraints(GraphKey* key, QrealPointType type, qreal& minValue,
                                   qreal& maxValue) const override;
    std::shared_ptr<Key> anim_createKey() override;
    void anim_addKeyAtRelFrame(int relFrame) override;

    qreal getInterpolatedFrameAtRelFrame(qreal frame) const;
};

#endif // INTERPOLATIONANIMATOR_H
