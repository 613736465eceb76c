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

// What a box's released render data leave of the paths their path effects' tasks made,
// for the box's next task: the outline's storage, written over by the next outline so a
// frame's outline needs no fresh memory, and the effects' path, freed by the next task on
// its worker, where it was allocated, rather than on the GUI thread. Only storage held by
// nothing else is kept, so a path still referenced elsewhere is never written over.
class SparePaths
{
public:
    struct Storage
    {
        kPath fPath;
        kPath fOutline;
    };

    // any thread: a render data may be released on a worker
    void keep(kPath& path, kPath& outline);
    // what was kept, or empty paths
    Storage take();

private:
    // the one state that a releasing worker and the GUI thread both touch
    std::mutex mMutex;
    Storage mStorage;
};

// Runs a shape's four chains of path effect callers for one frame on a CPU worker,
// on copies of its paths, and hands the results back to the render data on the GUI
// thread before the render data itself is processed, and the emptied lists to its box.
// The render data is not kept alive.
class PathEffectsTask : public kCpuTask
{
public:
    // paths lives in data; the lists are taken over, in chain order; a remade outline
    // is written into spare's outline storage, and spare's path is freed on the worker
    PathEffectsTask(BoxRenderData* data, ShapePaths& paths, PathEffectCallerList&& base,
                    PathEffectCallerList&& fill, PathEffectCallerList&& outlineBase,
                    PathEffectCallerList&& outline, SparePaths::Storage&& spare = {});

    void process() override;

    const ShapePaths& paths() const { return mPaths; }

protected:
    void afterProcessing() override;

private:
    const StdPointer<BoxRenderData> mData;
    ShapePaths* const mTarget;
    ShapePaths mPaths;
    SparePaths::Storage mSpare;
    PathEffectCallerList mBase;
    PathEffectCallerList mFill;
    PathEffectCallerList mOutlineBase;
    PathEffectCallerList mOutline;
};

#endif // PATHEFFECTSTASK_H
