#ifndef PATHEFFECTSTASK_H
#define PATHEFFECTSTASK_H

#include "Graphics/kstrokestyle.h"
#include "Private/Tasks/kcputask.h"
#include "patheffectcaller.h"
#include "smartPointers/stdpointer.h"

#include <QList>

#include <memory>
#include <mutex>

class BoxRenderData;

// The paths of a shape at one frame that path effects rewrite, and the stroke that
// turns the outline base into the outline. A shape's render data holds them.
struct ShapePaths
{
    kPath fPath;
    kPath fFillPath;
    kPath fOutlineBasePath;
    kPath fOutlinePath;
    kStrokeStyle fStroker;
};

// A box's storage for the outline its path effects' tasks make: what a released render
// data leaves behind is written over by the box's next task, so a frame's outline needs
// no fresh memory. Only storage held by nothing else is kept, so a path still referenced
// elsewhere is never written over.
class SparePaths
{
public:
    // any thread: a render data may be released on a worker
    void keep(kPath& outline);
    // the kept storage, or an empty path
    kPath take();

private:
    // the one state that a releasing worker and the GUI thread both touch
    std::mutex mMutex;
    kPath mOutline;
};

// Runs a shape's four chains of path effect callers for one frame on a CPU worker,
// on copies of its paths, and hands the results back to the render data on the GUI
// thread before the render data itself is processed. The render data is not kept alive.
class PathEffectsTask : public kCpuTask
{
public:
    // paths lives in data; the lists are taken over, in chain order; a remade outline
    // is written into spareOutline's storage
    PathEffectsTask(BoxRenderData* data, ShapePaths& paths, PathEffectCallerList&& base,
                    PathEffectCallerList&& fill, PathEffectCallerList&& outlineBase,
                    PathEffectCallerList&& outline, kPath&& spareOutline = kPath());

    void process() override;

    const ShapePaths& paths() const { return mPaths; }

protected:
    void afterProcessing() override;

private:
    const StdPointer<BoxRenderData> mData;
    ShapePaths* const mTarget;
    ShapePaths mPaths;
    kPath mSpareOutline;
    PathEffectCallerList mBase;
    PathEffectCallerList mFill;
    PathEffectCallerList mOutlineBase;
    PathEffectCallerList mOutline;
};

#endif // PATHEFFECTSTASK_H
