#include "patheffectstask.h"

#include "Boxes/boxrenderdata.h"

void SparePaths::keep(kPath& outline)
{
    if (!outline.ownsStorage())
        return;
    kPath previous;
    std::lock_guard<std::mutex> lock(mMutex);
    previous.swap(mOutline);
    mOutline.swap(outline);
}

kPath SparePaths::take()
{
    kPath result;
    std::lock_guard<std::mutex> lock(mMutex);
    result.swap(mOutline);
    return result;
}

PathEffectsTask::PathEffectsTask(BoxRenderData* const data, ShapePaths& paths,
                                 PathEffectCallerList&& base, PathEffectCallerList&& fill,
                                 PathEffectCallerList&& outlineBase, PathEffectCallerList&& outline,
                                 kPath&& spareOutline)
    : mData(data), mTarget(&paths), mPaths(paths), mSpareOutline(std::move(spareOutline)),
      mBase(std::move(base)), mFill(std::move(fill)), mOutlineBase(std::move(outlineBase)),
      mOutline(std::move(outline))
{
}

void PathEffectsTask::process()
{
    // a derived path is made again when its input changed or its own chain asks for it
    const bool newFill = !mBase.isEmpty() || !mFill.isEmpty();
    const bool newOutline = !mBase.isEmpty() || !mOutlineBase.isEmpty();
    gApplyCallers(mBase, mPaths.fPath);
    if (newFill) {
        mPaths.fFillPath = mPaths.fPath;
        gApplyCallers(mFill, mPaths.fFillPath);
    }
    if (newOutline) {
        mPaths.fOutlineBasePath = mPaths.fPath;
        gApplyCallers(mOutlineBase, mPaths.fOutlineBasePath);
        mPaths.fOutlinePath.swap(mSpareOutline);
        gStrokePath(mPaths.fOutlineBasePath, mPaths.fStroker, mPaths.fOutlinePath);
    }
    gApplyCallers(mOutline, mPaths.fOutlinePath);
    // released where they last ran, sparing the GUI thread the work
    for (auto* const list : {&mBase, &mFill, &mOutlineBase, &mOutline})
        *list = PathEffectCallerList();
}

void PathEffectsTask::afterProcessing()
{
    if (!mData)
        return;
    // moved: the task is done with them, and a share would only cost reference counts
    mTarget->fPath = std::move(mPaths.fPath);
    mTarget->fFillPath = std::move(mPaths.fFillPath);
    mTarget->fOutlineBasePath = std::move(mPaths.fOutlineBasePath);
    mTarget->fOutlinePath = std::move(mPaths.fOutlinePath);
}
