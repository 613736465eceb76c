/*
 * Checks that a ConnContext cuts the connections streamed into it, both on clear() and on its own
 * destruction. Each test counts slot calls while renaming a QObject; the names must differ from
 * step to step, because objectNameChanged fires only on a real change.
 */
#include "conncontext.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ConnContext, ClearDisconnectsEverythingAndKeepsEntries)
{
    QObject source;
    int calls = 0;
    ConnContext context;
    context << QObject::connect(&source, &QObject::objectNameChanged, [&]() { ++calls; })
            << QObject::connect(&source, &QObject::objectNameChanged, [&]() { calls += 10; });
    source.setObjectName("first");
    EXPECT_EQ(calls, 11);

    context.clear();
    source.setObjectName("second");
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(context.count(), 2);

    context << QObject::connect(&source, &QObject::objectNameChanged, [&]() { calls += 100; })
            << QObject::connect(&source, &QObject::objectNameChanged, [&]() { calls += 1000; });
    source.setObjectName("third");
    // 1111 is the earlier 11 plus 100 and 1000. The two entries cleared before add nothing, though
    // count() still includes them.
    EXPECT_EQ(calls, 1111);
    context.clear();
    EXPECT_EQ(context.count(), 4);
    source.setObjectName("fourth");
    EXPECT_EQ(calls, 1111);
}

TEST(ConnContext, DestructionDisconnects)
{
    QObject source;
    int calls = 0;
    auto context = std::make_unique<ConnContext>();
    *context << QObject::connect(&source, &QObject::objectNameChanged, [&]() { ++calls; });
    context.reset();
    source.setObjectName("after");
    EXPECT_EQ(calls, 0);

    // An empty context, and one whose source is already gone, go quietly.
    ConnContext empty;
    {
        auto gone = std::make_unique<QObject>();
        ConnContext stale;
        stale << QObject::connect(gone.get(), &QObject::objectNameChanged, [] {});
        // The source dies first, so the destructor of stale meets a connection that Qt has already
        // dropped.
        gone.reset();
    }
}

} // namespace
