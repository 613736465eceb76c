/*
 * Checks the span in which an object can hand out strong references to itself: from the moment its
 * first shared pointer owns it until its destruction begins. SelfRef is tried with Qt's pointers
 * and StdSelfRef with the standard ones. Some checks sit in the constructors and destructors of
 * the test types, so creating or releasing an object is itself a test step.
 */
#include "smartPointers/selfref.h"
#include "smartPointers/stdselfref.h"

#include <gtest/gtest.h>

namespace {

struct RefInCtor : public SelfRef
{
    // No shared pointer can own the object while its constructor runs, so there is nothing yet to
    // share.
    RefInCtor() { EXPECT_THROW(ref<RefInCtor>(), std::runtime_error); }
};

struct RefInDtor : public SelfRef
{
    // The last strong reference is gone by now; a new one would point to an object half destroyed.
    // The throw has to be caught in here, as one leaving a destructor ends the program.
    ~RefInDtor() override { EXPECT_THROW(ref<RefInDtor>(), std::runtime_error); }
};

struct StdObj : public StdSelfRef
{
    ~StdObj() override
    {
        if (checkInDtor) {
            EXPECT_THROW(ref<StdObj>(), std::runtime_error);
        }
    }
    bool checkInDtor = false;
};

// Gives an empty string when nothing is thrown, so a search for the expected text then fails.
std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

} // namespace

TEST(SelfRef, RefFailsBeforeWrappingAndDuringDestruction)
{
    auto a = SelfRef::sCreate<RefInCtor>();
    auto b = SelfRef::sCreate<RefInDtor>();
    // Drops the only owner, which runs the check in the destructor.
    b.reset();
    // Owned by a plain unique_ptr, so it was never wrapped; the same message covers this case and
    // a deletion under way.
    auto plain = std::make_unique<RefInDtor>();
    const auto msg = messageOf([&] { plain->ref<RefInDtor>(); });
    EXPECT_NE(msg.find("Not initialized, or already deleting"), std::string::npos);
}

TEST(SelfRef, StrongRefKeepsObjectAlive)
{
    auto created = SelfRef::sCreate<RefInCtor>();
    QSharedPointer<RefInCtor> kept = created->ref<RefInCtor>();
    // A QPointer does not own the object and turns null when it is destroyed, which shows when
    // that happens.
    QPointer<RefInCtor> guard = created.data();
    created.reset();
    EXPECT_FALSE(guard.isNull());
    kept.reset();
    EXPECT_TRUE(guard.isNull());
}

TEST(StdSelfRef, SecondIniRefFailsAndKeepsFirstOwner)
{
    auto first = (new StdObj)->iniRef<StdObj>();
    const auto msg = messageOf([&] { first->iniRef<StdObj>(); });
    EXPECT_NE(msg.find("Shared pointer reinitialization"), std::string::npos);
    // The failed call must not have set up a second count, or two counts would each delete the
    // object.
    EXPECT_EQ(first.use_count(), 1);
    auto second = first->ref<StdObj>();
    EXPECT_EQ(second.get(), first.get());
    // Switched on only now, so that the check runs once, when the last of the two owners goes at
    // the end of the test.
    first->checkInDtor = true;
}

TEST(StdSelfRef, RefOnUnwrappedObjectFails)
{
    StdObj local;
    const auto msg = messageOf([&] { local.ref<StdObj>(); });
    EXPECT_NE(msg.find("Not initialized, or already deleting"), std::string::npos);
}

namespace {

struct CountedStdObj : public StdSelfRef
{
    explicit CountedStdObj(int& alive) : mAlive(alive) { mAlive++; }
    ~CountedStdObj() override { mAlive--; }
    int& mAlive;
};

class PrivateStdObj : public StdSelfRef
{
    // Lets sCreate call the private constructor, so the type can be made that way and not directly
    // from outside.
    friend class StdSelfRef;
    explicit PrivateStdObj(int& alive) : mAlive(alive) { mAlive++; }

public:
    ~PrivateStdObj() override { mAlive--; }
    int& mAlive;
};

// the object ends with its last strong reference, whatever guards it still
template <class T> void expectCreatedObjectEndsWithItsOwners()
{
    // Declared before the pointers, since the object's destructor still writes to it.
    int alive = 0;
    auto created = StdSelfRef::sCreate<T>(alive);
    EXPECT_EQ(alive, 1);
    const std::weak_ptr<StdSelfRef> guard = created->weakSelf();
    auto second = created->template ref<T>();
    EXPECT_EQ(second.get(), created.get());
    // The weak guard is not counted; only the two strong references are.
    EXPECT_EQ(created.use_count(), 2);
    created.reset();
    EXPECT_EQ(alive, 1);
    second.reset();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(guard.expired());
}

} // namespace

TEST(StdSelfRef, CreatedObjectEndsWithItsLastOwnerWhileGuarded)
{
    expectCreatedObjectEndsWithItsOwners<CountedStdObj>();
    expectCreatedObjectEndsWithItsOwners<PrivateStdObj>();
}
