#include "patheffectstask.h"

#include "Boxes/boxrenderdata.h"
#include "Boxes/pathbox.h"

#include <utility>

void SparePaths::keep(kPath& path, kPath& outline)
{
    Storage previous;
    std::lock_guard<std::mutex> lock(mMutex);
    // swapped out, so that what was kept before is freed after the lock is let go
    if (path.ownsStorage()) {
        previous.fPath.swap(mStorage.fPath);
        mStorage.fPath.swap(path);
    }
    if (outline.ownsStorage()) {
        previous.fOutline.swap(mStorage.fOutline);
        mStorage.fOutline.swap(outline);
    }
}

SparePaths::Storage SparePaths::take()
{
    Storage result;
    std::lock_guard<std::mutex> lock(mMutex);
    // member by member: a swap of the whole storage would move each path three times
    result.fPath.swap(mStorage.fPath);
    result.fOutline.swap(mStorage.fOutline);
    return result;
}

PathEffectsTask::PathEffectsTask(BoxRenderData* const data, ShapePaths& paths,
                                 PathEffectCallerList&& base, PathEffectCallerList&& fill,
                                 PathEffectCallerList&& outlineBase, PathEffectCallerList&& outline,
                                 SparePaths::Storage&& spare)
    : mData(data), mTarget(&paths), mPaths(paths), mSpare(std::move(spare)), mBase(std::move(base)),
      mFill(std::move(fill)), mOutlineBase(std::move(outlineBase)), mOutline(std::move(outline))
{
}

void PathEffectsTask::process()
{
    mSpare.fPath = kPath();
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
        mPaths.fOutlinePath.swap(mSpare.fOutline);
        gStrokePath(mPaths.fOutlineBasePath, mPaths.fStroker, mPaths.fOutlinePath);
    }
    gApplyCallers(mOutline, mPaths.fOutlinePath);
    // released where they last ran, sparing the GUI thread the work; the lists'
    // storage goes back to the box
    for (auto* const list : {&mBase, &mFill, &mOutlineBase, &mOutline})
        list->clear();
    mSpare.fOutline = kPath();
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
    const auto box = mData->parentBox();
    if (PathBox* const shape = box ? box->toPathBox() : nullptr)
        shape->keepSpareCallers(mBase, mFill, mOutlineBase, mOutline);
}
