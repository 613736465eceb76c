#ifndef MEMORYDATAHANDLER_H
#define MEMORYDATAHANDLER_H

#include <QtGlobal>

#include <list>
#include <unordered_map>

class CacheContainer;

// The process-wide list of cache containers that may be freed, from the least
// recently used (front) to the most recently used (back). GUI thread only.
class MemoryDataHandler
{
public:
    MemoryDataHandler();
    ~MemoryDataHandler();
    MemoryDataHandler(const MemoryDataHandler&) = delete;
    MemoryDataHandler& operator=(const MemoryDataHandler&) = delete;

    static MemoryDataHandler* sInstance;

    // A container already listed moves to the back instead of being listed twice.
    void addContainer(CacheContainer* const container);
    void removeContainer(CacheContainer* const container);
    void containerUpdated(CacheContainer* const container);
    // The list must not be empty.
    CacheContainer* takeFirst();

    bool isEmpty() const { return mContainers.empty(); }
    int count() const { return static_cast<int>(mContainers.size()); }
    bool contains(CacheContainer* const container) const;

private:
    using List = std::list<CacheContainer*>;
    List mContainers;
    // Position of each listed container, so moves and removals do not scan the list.
    std::unordered_map<CacheContainer*, List::iterator> mPositions;
};

#endif // MEMORYDATAHANDLER_H
