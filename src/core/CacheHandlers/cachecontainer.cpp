#include "cachecontainer.h"

#include "memorydatahandler.h"

CacheContainer::CacheContainer()
{
    addToMemoryManagment();
}

CacheContainer::~CacheContainer()
{
    // During shut-down the list may already be gone.
    if (MemoryDataHandler::sInstance)
        removeFromMemoryManagment();
}

qint64 CacheContainer::free_RAM_k()
{
    const qint64 bytes = getByteCount();
    noDataLeft_k();
    return bytes;
}

void CacheContainer::addToMemoryManagment()
{
    if (mInMemoryManagment || mInUse > 0)
        return;
    // Without a list yet the container simply stays unlisted until its next update.
    const auto handler = MemoryDataHandler::sInstance;
    if (!handler)
        return;
    handler->addContainer(this);
    mInMemoryManagment = true;
}

void CacheContainer::removeFromMemoryManagment()
{
    if (!mInMemoryManagment)
        return;
    if (const auto handler = MemoryDataHandler::sInstance)
        handler->removeContainer(this);
    mInMemoryManagment = false;
}

void CacheContainer::updateInMemoryManagment()
{
    if (mInMemoryManagment) {
        if (const auto handler = MemoryDataHandler::sInstance) {
            return handler->containerUpdated(this);
        }
        mInMemoryManagment = false;
    }
    addToMemoryManagment();
}

void CacheContainer::incInUse()
{
    mInUse++;
    removeFromMemoryManagment();
}

void CacheContainer::decInUse()
{
    // An unmatched release must not leave the count negative, where the next
    // use would keep the container out of the list for good.
    if (mInUse <= 0)
        return;
    if (--mInUse == 0)
        addToMemoryManagment();
}
