#ifndef CACHECONTAINER_H
#define CACHECONTAINER_H

#include "smartPointers/stdselfref.h"

#include <QtGlobal>

// Data kept in RAM only to save work later. While not in use it sits in the
// least-recently-used list of MemoryDataHandler, from which the memory handler
// frees it under pressure. GUI thread only.
class CacheContainer : public StdSelfRef
{
    friend class MemoryDataHandler;

public:
    CacheContainer();
    ~CacheContainer() override;

    // Bytes held in memory.
    virtual qint64 getByteCount() = 0;
    // The container holds no data in memory and none on disk; may end its life.
    virtual void noDataLeft_k() = 0;
    // Frees the memory and returns the bytes freed; may end the container's life.
    virtual qint64 free_RAM_k();

    void addToMemoryManagment();
    void removeFromMemoryManagment();
    void updateInMemoryManagment();

    void incInUse();
    void decInUse();

    bool inUse() const { return mInUse > 0; }
    int inUseCount() const { return mInUse; }
    bool inMemoryManagment() const { return mInMemoryManagment; }

private:
    bool mInMemoryManagment = false;
    int mInUse = 0;
};

#endif // CACHECONTAINER_H
