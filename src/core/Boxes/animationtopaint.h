#ifndef ANIMATIONTOPAINT_H
#define ANIMATIONTOPAINT_H

#include "Private/Tasks/complextask.h"

#include <QPointer>

#include <functional>

class AnimationBox;
class AnimationFrameHandler;

// Copies frames of an animation box, one scene frame after another, into keys of a paint
// box's surface; each step waits for its frame's load. Reports its progress as
// "Video to Paint".
class AnimationToPaint : public ComplexTask
{
public:
    using CopyFrame = std::function<void(int sourceFrame, int absFrame)>;

    AnimationToPaint(AnimationBox* box, int firstAbsFrame, int lastAbsFrame, int increment,
                     const CopyFrame& copy);

    void nextStep() override;

private:
    const int mFirstFrame;
    const int mFirstRelFrame;
    const int mIncrement;
    const QPointer<AnimationBox> mBox;
    const QPointer<AnimationFrameHandler> mSource;
    const CopyFrame mCopy;
    int mStep = 0;
};

#endif // ANIMATIONTOPAINT_H
