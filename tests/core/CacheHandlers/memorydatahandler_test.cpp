/*
 * Checks the list that decides which cached data is freed first, ordered from least to most
 * recently used. Containers enter the list when they are created while a handler exists, move to
 * the recent end when updated, and leave it when taken, in use or destroyed. The tests read the
 * order by draining the list. Handlers are mostly declared before their containers, so the
 * containers are destroyed first and can still sign off.
 */
#include "CacheHandlers/cachecontainer.h"
#include "CacheHandlers/memorydatahandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A container of fixed size that counts how often it is told its data is gone. Its 100 bytes make
// the amounts freed easy to follow.
struct Cont : public CacheContainer
{
    qint64 getByteCount() override { return mBytes; }
    void noDataLeft_k() override { mNoDataLeft++; }
    qint64 mBytes = 100;
    int mNoDataLeft = 0;
};

// Returns the containers from oldest to most recent. Each take removes one, so the loop ends and
// the handler is left empty.
std::vector<CacheContainer*> drain(MemoryDataHandler& handler)
{
    std::vector<CacheContainer*> result;
    while (!handler.isEmpty())
        result.push_back(handler.takeFirst());
    return result;
}

TEST(MemoryDataHandlerTest, UpdatedContainerMovesToTheRecentEnd)
{
    MemoryDataHandler handler;
    Cont a, b, c;
    EXPECT_EQ(handler.count(), 3);
    // The order goes from a, b, c to b, c, a, so b is taken next.
    handler.containerUpdated(&a);
    EXPECT_EQ(handler.takeFirst(), &b);
    EXPECT_FALSE(b.inMemoryManagment());
    EXPECT_EQ(drain(handler), (std::vector<CacheContainer*>{&c, &a}));
}

TEST(MemoryDataHandlerTest, RemovingAnAbsentContainerChangesNothing)
{
    MemoryDataHandler handler;
    Cont a, b;
    handler.removeContainer(&a);
    handler.removeContainer(&a);
    EXPECT_EQ(drain(handler), (std::vector<CacheContainer*>{&b}));
}

TEST(MemoryDataHandlerTest, UpdatingAnUnlistedContainerAppendsIt)
{
    MemoryDataHandler handler;
    Cont a, b;
    handler.removeContainer(&a);
    // The list holds b alone, then b, a; adding b again moves it behind a.
    handler.containerUpdated(&a);
    handler.addContainer(&b); // already listed: moves, never listed twice
    EXPECT_EQ(drain(handler), (std::vector<CacheContainer*>{&a, &b}));
}

TEST(MemoryDataHandlerTest, TakenContainerRegistersAgain)
{
    MemoryDataHandler handler;
    Cont a, b;
    EXPECT_EQ(handler.takeFirst(), &a);
    EXPECT_FALSE(a.inMemoryManagment());
    a.updateInMemoryManagment();
    EXPECT_TRUE(a.inMemoryManagment());
    EXPECT_EQ(drain(handler), (std::vector<CacheContainer*>{&b, &a}));
}

TEST(MemoryDataHandlerTest, FreeingWalksFromTheOldEnd)
{
    MemoryDataHandler handler;
    std::vector<std::unique_ptr<Cont>> conts;
    for (int i = 0; i < 5; i++)
        conts.push_back(std::make_unique<Cont>());
    conts[0]->updateInMemoryManagment();
    qint64 toFree = 250;
    std::vector<CacheContainer*> freed;
    // The refreshed first container is now last, so the walk starts at the second. What is left to
    // free goes 250, 150, 50, -50: three containers go and two stay.
    while (toFree > 0 && !handler.isEmpty()) {
        const auto cont = handler.takeFirst();
        freed.push_back(cont);
        toFree -= cont->free_RAM_k();
    }
    EXPECT_EQ(freed,
              (std::vector<CacheContainer*>{conts[1].get(), conts[2].get(), conts[3].get()}));
    EXPECT_EQ(conts[1]->mNoDataLeft, 1);
    EXPECT_EQ(handler.count(), 2);
}

TEST(CacheContainerTest, InUseContainersLeaveTheList)
{
    MemoryDataHandler handler;
    Cont a, b;
    a.incInUse();
    a.incInUse();
    EXPECT_FALSE(handler.contains(&a));
    a.updateInMemoryManagment(); // in use: stays out
    EXPECT_FALSE(handler.contains(&a));
    // Uses are counted: after two increments one release still leaves a in use, and the second
    // puts it back.
    a.decInUse();
    EXPECT_FALSE(handler.contains(&a));
    a.decInUse();
    EXPECT_TRUE(handler.contains(&a));
    // An unmatched release neither goes negative nor blocks the next use.
    a.decInUse();
    EXPECT_EQ(a.inUseCount(), 0);
    a.incInUse();
    a.decInUse();
    EXPECT_EQ(drain(handler), (std::vector<CacheContainer*>{&b, &a}));
}

TEST(CacheContainerTest, WorksWithoutTheListAndJoinsItLater)
{
    ASSERT_EQ(MemoryDataHandler::sInstance, nullptr);
    // Declared outside both handlers, so it outlives the first and must cope with there being no
    // list at all.
    Cont early;
    EXPECT_FALSE(early.inMemoryManagment());
    early.incInUse();
    early.decInUse();
    early.updateInMemoryManagment();
    {
        MemoryDataHandler handler;
        // A new handler does not pick up containers that already exist; they join at their next
        // update, while late is listed on creation.
        EXPECT_TRUE(handler.isEmpty());
        early.updateInMemoryManagment();
        EXPECT_TRUE(handler.contains(&early));
        Cont late;
        EXPECT_EQ(handler.count(), 2);
    }
    // The list is gone: the container knows it is no longer listed.
    EXPECT_EQ(MemoryDataHandler::sInstance, nullptr);
    EXPECT_FALSE(early.inMemoryManagment());
    early.updateInMemoryManagment();
    MemoryDataHandler again;
    early.updateInMemoryManagment();
    // This would fail if the container still believed itself listed in the destroyed handler.
    EXPECT_TRUE(again.contains(&early));
}

TEST(CacheContainerTest, DestroyedContainerLeavesTheList)
{
    MemoryDataHandler handler;
    Cont a;
    {
        Cont b;
        EXPECT_EQ(handler.count(), 2);
    }
    EXPECT_EQ(drain(handler), (std::vector<CacheContainer*>{&a}));
}

} // namespace
