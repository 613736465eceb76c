#ifndef FRAMESTEPPER_H
#define FRAMESTEPPER_H

#include <QPointer>

#include <functional>

class Canvas;
class Document;
class SoundComposition;

// Moves a scene through a range of frames, each time to the next frame not yet in its
// cache, scheduling the sound those frames need and keeping both in the caches' use
// ranges. The file render and the preview each step with one.
// Threading: GUI thread only; the render tasks each move queues run on the scheduler's
// threads and are not waited for.
class FrameStepper
{
public:
    explicit FrameStepper(Document& document);

    // the scene and its sound composition; null for none
    void setCurrentScene(Canvas* scene);
    Canvas* scene() const;
    SoundComposition* sound() const;

    // Moves the scene to the frame and closes the action, which queues its render.
    void setFrameAction(int frame);
    // the scene's frame now, for putting it back
    void saveFrame();
    int savedFrame() const { return mSavedFrame; }
    // Back to the saved frame, shown, with the cache free to drop what was kept for the range.
    void restoreSavedFrame();

    // Steps start after first and end on last.
    void setRange(int first, int last);
    // Moves on to the next frame to render, or ends the range when none is left.
    void nextCurrentRenderFrame();
    // The scheduler calls the step whenever it could take more work and when all work
    // has finished.
    void driveBy(const std::function<void()>& step);
    // No more steps: the end runs once every task queued so far has finished, now if none
    // is left.
    void endAfterAllTasks(const std::function<void()>& end);
    bool rangeDone() const { return mCurrentRenderFrame >= mLastRenderFrame; }
    int firstRenderFrame() const { return mFirstRenderFrame; }
    int currentRenderFrame() const { return mCurrentRenderFrame; }
    int lastRenderFrame() const { return mLastRenderFrame; }

private:
    Document& mDocument;
    QPointer<Canvas> mScene;
    QPointer<SoundComposition> mSound;
    int mFirstRenderFrame = 0;
    int mCurrentRenderFrame = 0;
    int mLastRenderFrame = 0;
    int mSavedFrame = 0;
};

#endif // FRAMESTEPPER_H
