#ifndef PATHEFFECTSTASK_H
#define PATHEFFECTSTASK_H

#include "Graphics/kstrokestyle.h"
#include "Private/Tasks/kcputask.h"
#include "patheffectcaller.h"
#include "smartPointers/stdpointer.h"

#include <QList>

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

// Runs a shape's four chains of path effect callers for one frame on a CPU worker,
// on copies of its paths, and hands the results back to the render data on the GUI
// thread before the render data itself is processed. The render data is not kept alive.
class PathEffectsTask : public kCpuTask
{
public:
    // paths lives in data; the lists are taken over, in chain order
    PathEffectsTask(BoxRenderData* data, ShapePaths& paths, PathEffectCallerList&& base,
                    PathEffectCallerList&& fill, PathEffectCallerList&& outlineBase,
                    PathEffectCallerList&& outline);

    void process() override;

    const ShapePaths& paths() const { return mPaths; }

protected:
    void afterProcessing() override;

private:
    const StdPointer<BoxRenderData> mData;
    ShapePaths* const mTarget;
    ShapePaths mPaths;
    const PathEffectCallerList mBase;
    const PathEffectCallerList mFill;
    const PathEffectCallerList mOutlineBase;
    const PathEffectCallerList mOutline;
};

#endif // PATHEFFECTSTASK_H
