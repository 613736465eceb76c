#ifndef FRAMESTEPPER_H
#define FRAMESTEPPER_H

#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class Canvas;
class Document;
class SoundComposition;

// Moves a scene through a range of frames, each time to the next frame not yet in its
// cache, scheduling the sound those frames need and keeping both in the caches' use
// ranges. A frame it passed is done only once it is in the cache: one that is neither there
// nor rendering is asked for again before the steps go on. The file render and the preview
// each step with one.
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
    // The scene is gone, or no longer the document's: a removed scene may live on a while,
    // but nothing steps through it.
    bool sceneLost() const;

    // Moves the scene to the frame and closes the action, which queues its render.
    void setFrameAction(int frame);
    // the scene's frame now, for putting it back
    void saveFrame();
    int savedFrame() const { return mSavedFrame; }
    // Back to the saved frame, shown, with the cache free to drop what was kept for the range.
    void restoreSavedFrame();

    // Steps start after first and end on last.
    void setRange(int first, int last);
    // The range starts with first itself: the scene moves there and its render is asked for.
    // Whatever renders the frames (the scheduler's always-queue mode, the scene among the
    // visible ones) must be set already.
    void renderFrom(int first, int last);
    // Moves on to the next frame to render, or ends the range when none is left; a frame
    // passed and missing is asked for again first, and the step waits for it.
    void nextCurrentRenderFrame();
    // Asks again for the first frame passed that is neither in the cache nor rendering;
    // true when one was and its render is on its way. A frame is asked for again once:
    // missing after that, or when nothing could be queued for it, it is lost.
    bool askAgainForMissedFrame();
    // the first frame passed that could not be rendered
    std::optional<int> lostFrame() const { return mLostFrame; }
    // The frames before frame are done with (the encoder has them): a change of the scene,
    // which drops its cached frames, does not have them rendered again.
    void doneBefore(int frame);
    // The scheduler calls the step whenever it could take more work and when all work
    // has finished.
    void driveBy(const std::function<void()>& step);
    // No more steps: the end runs once, when every task queued so far has finished and every
    // frame passed is in the cache (or lost), now if so.
    void endAfterAllTasks(const std::function<void()>& end);
    bool rangeDone() const { return mCurrentRenderFrame >= mLastRenderFrame; }
    int firstRenderFrame() const { return mFirstRenderFrame; }
    int currentRenderFrame() const { return mCurrentRenderFrame; }
    int lastRenderFrame() const { return mLastRenderFrame; }

private:
    void endWhenAllRendered(const std::function<void()>& end);
    // Moves the scene to the frame, its render queued unless it is cached or on its way.
    void askFor(int frame);
    bool cached(int frame) const;
    // a render of the scene's present state is on its way
    bool rendering(int frame) const;

    Document& mDocument;
    QPointer<Canvas> mScene;
    QPointer<SoundComposition> mSound;
    int mFirstRenderFrame = 0;
    int mCurrentRenderFrame = 0;
    int mLastRenderFrame = 0;
    int mSavedFrame = 0;
    // frames before it are done with
    int mNeededFrom = 0;
    // the frames from mNeededFrom up to it that the steps passed were seen in the cache, or
    // are lost; cached frames stay while the scene keeps its state, as the use range holds them
    int mNextMissing = 0;
    uint mSeenState = 0;
    // the frames asked for again, each with the state of the scene it was asked for in
    QHash<int, uint> mAskedAgain;
    QSet<int> mLost;
    std::optional<int> mLostFrame;
};

#endif // FRAMESTEPPER_H
