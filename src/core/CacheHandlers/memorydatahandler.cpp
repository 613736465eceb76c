/*
 * Keeps containers in a linked list ordered by use, with a map from each container to its list
 * node. Additions and removals update both, and the stored iterators stay valid while other nodes
 * come and go. New and reused containers go to the back, and takeFirst takes from the front.
 */
#include "memorydatahandler.h"

#include "cachecontainer.h"

MemoryDataHandler* MemoryDataHandler::sInstance = nullptr;

MemoryDataHandler::MemoryDataHandler()
{
    sInstance = this;
}

MemoryDataHandler::~MemoryDataHandler()
{
    // Containers outliving the list must not believe they are still in it.
    for (const auto cont : mContainers)
        cont->mInMemoryManagment = false;
    if (sInstance == this)
        sInstance = nullptr;
}

void MemoryDataHandler::addContainer(CacheContainer* const container)
{
    removeContainer(container);
    mPositions[container] = mContainers.insert(mContainers.end(), container);
}

void MemoryDataHandler::removeContainer(CacheContainer* const container)
{
    const auto it = mPositions.find(container);
    if (it == mPositions.end())
        return;
    // The list node goes first, since its iterator is stored in the map entry erased next.
    mContainers.erase(it->second);
    mPositions.erase(it);
}

void MemoryDataHandler::containerUpdated(CacheContainer* const container)
{
    removeContainer(container);
    addContainer(container);
}

CacheContainer* MemoryDataHandler::takeFirst()
{
    Q_ASSERT(!mContainers.empty());
    CacheContainer* const cont = mContainers.front();
    mContainers.pop_front();
    mPositions.erase(cont);
    // Unlike removeContainer, this also clears the container's own flag, so it does not believe it
    // is still listed.
    cont->mInMemoryManagment = false;
    return cont;
}

bool MemoryDataHandler::contains(CacheContainer* const container) const
{
    return mPositions.find(container) != mPositions.end();
}
