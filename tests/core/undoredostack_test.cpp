/*
 * Drives the undo stack through a fixture whose callback stands in for a scene that shows one
 * frame. Recorded entries stay pending until newCollection() closes them into one set, and undo()
 * and redo() then work on whole sets. Each function made by record() writes a line to the shared
 * log, so the tests can tell which entries ran and in what order. Names, signals, guards and
 * failing functions are checked on the same stack.
 */
#include "undoredostack.h"

#include "support/kelotest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

struct StackFixture : public ::testing::Test
{
    // frame the scene shows; -1 means the scene is not the active one
    int shownFrame = 0;
    // While false, the callback below returns false and leaves shownFrame alone, so an undo is not
    // held up by a frame change.
    bool active = true;
    UndoRedoStack stack{[this](int frame) {
        // Returning true tells the stack that the frame had to change; it then keeps the set for
        // the next undo() or redo() call.
        if (!active || frame == shownFrame)
            return false;
        shownFrame = frame;
        return true;
    }};
    QStringList log;

    void record(const QString& name, const QString& tag)
    {
        stack.addUndoRedo(
            name, [this, tag]() { log << "undo " + tag; }, [this, tag]() { log << "redo " + tag; });
    }
};

TEST_F(StackFixture, KeepsTheLast51Sets)
{
    for (int i = 0; i < 60; i++) {
        record(QString("Action %1").arg(i), QString::number(i));
        EXPECT_TRUE(stack.newCollection());
    }
    // Sets 0 to 59 went in and 51 stay, so 0 to 8 were dropped and 9 is the oldest that can still
    // be undone.
    EXPECT_EQ(stack.undoSetCount(), 51);
    int undone = 0;
    while (stack.canUndo()) {
        stack.undo();
        undone++;
    }
    EXPECT_EQ(undone, 51);
    EXPECT_EQ(log.first(), "undo 59");
    EXPECT_EQ(log.last(), "undo 9");
}

TEST_F(StackFixture, EmptySetIsDroppedSilently)
{
    record("A", "a");
    stack.newCollection();
    stack.undo();
    ASSERT_TRUE(stack.canRedo());
    int canRedo = 0;
    QObject::connect(&stack, &UndoRedoStack::canRedoChanged, [&](bool) { canRedo++; });
    // A name without an entry makes no set: newCollection() returns false, keeps the redo history
    // and clears the name, so it cannot end up on the next set.
    stack.pushName("Nothing");
    EXPECT_FALSE(stack.newCollection());
    EXPECT_EQ(canRedo, 0);
    EXPECT_TRUE(stack.canRedo());
    EXPECT_TRUE(stack.pendingName().isEmpty());
}

TEST_F(StackFixture, UndoAtAnotherFrameFirstShowsTheFrame)
{
    stack.setFrame(10);
    record("Move", "m");
    stack.newCollection();
    shownFrame = 20;
    stack.undo();
    EXPECT_EQ(shownFrame, 10);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(stack.canUndo());
    stack.undo();
    EXPECT_EQ(log, QStringList{"undo m"});

    // redo goes back to frame 10 first as well
    shownFrame = 3;
    stack.redo();
    EXPECT_EQ(shownFrame, 10);
    EXPECT_EQ(log.count(), 1);
    stack.redo();
    EXPECT_EQ(log.last(), "redo m");
}

TEST_F(StackFixture, InactiveSceneUndoesAtOnce)
{
    active = false;
    stack.setFrame(10);
    record("Move", "m");
    stack.newCollection();
    shownFrame = 20;
    stack.undo();
    EXPECT_EQ(shownFrame, 20);
    EXPECT_EQ(log, QStringList{"undo m"});
}

TEST_F(StackFixture, FirstNameOfASetWins)
{
    stack.pushName("Rename");
    stack.pushName("Later");
    record("opacity Change", "1");
    stack.newCollection();
    EXPECT_EQ(stack.undoText(), "Undo Rename");

    record("opacity Change", "2");
    record("KeyFrame Change", "3");
    // Ignored, because the first entry has already named the pending set.
    stack.pushName("Too late");
    stack.newCollection();
    EXPECT_EQ(stack.undoText(), "Undo opacity Change");
    stack.undo();
    EXPECT_EQ(stack.redoText(), "Redo opacity Change");
    EXPECT_EQ(stack.undoText(), "Undo Rename");
    // entries of a set are undone last to first and redone first to last
    EXPECT_EQ(log, (QStringList{"undo 3", "undo 2"}));
    stack.redo();
    EXPECT_EQ(log.mid(2), (QStringList{"redo 2", "redo 3"}));
    // The bare word means that nothing is left to redo.
    EXPECT_EQ(stack.redoText(), "Redo");
}

TEST_F(StackFixture, SignalsComeInOrderAndOnlyOnChange)
{
    QStringList order;
    QObject::connect(&stack, &UndoRedoStack::canUndoChanged,
                     [&](bool b) { order << QString("canUndo %1").arg(b); });
    QObject::connect(&stack, &UndoRedoStack::canRedoChanged,
                     [&](bool b) { order << QString("canRedo %1").arg(b); });
    QObject::connect(&stack, &UndoRedoStack::undoTextChanged,
                     [&](const QString& t) { order << t; });
    QObject::connect(&stack, &UndoRedoStack::redoTextChanged,
                     [&](const QString& t) { order << t; });
    record("A", "a");
    stack.newCollection();
    EXPECT_EQ(order, (QStringList{"canUndo 1", "Undo A", "Redo"}));
    order.clear();
    stack.undo();
    // Both flags are announced before both texts.
    EXPECT_EQ(order, (QStringList{"canUndo 0", "canRedo 1", "Undo", "Redo A"}));
    order.clear();
    // a new action after an undo drops the redo history
    record("B", "b");
    stack.newCollection();
    EXPECT_EQ(order, (QStringList{"canUndo 1", "canRedo 0", "Undo B", "Redo"}));
}

TEST_F(StackFixture, NothingIsRecordedWhileUndoOrRedoRuns)
{
    // Each function tries to record while the stack is running it. Accepting that would leave a
    // pending entry, and the last newCollection() would return true.
    stack.addUndoRedo(
        "A", [this]() { record("Inner", "i"); }, [this]() { record("Inner", "i"); });
    stack.newCollection();
    stack.undo();
    EXPECT_FALSE(stack.recording());
    stack.redo();
    EXPECT_FALSE(stack.recording());
    EXPECT_FALSE(stack.newCollection());
}

TEST_F(StackFixture, NestedGuardsBlockUntilBothAreGone)
{
    {
        auto outer = stack.blockUndoRedo();
        {
            auto inner = stack.blockUndoRedo();
            // A is refused under both guards and B under the outer one alone. The final text names
            // C, which shows that neither was kept, as the first entry would have named the set.
            record("A", "a");
        }
        record("B", "b");
        EXPECT_FALSE(stack.recording());
    }
    record("C", "c");
    EXPECT_TRUE(stack.recording());
    stack.newCollection();
    EXPECT_EQ(stack.undoText(), "Undo C");
}

TEST_F(StackFixture, MissingFunctionsFail)
{
    EXPECT_THAT(kelotest::failureOf([&] { stack.addUndoRedo("A", nullptr, [] {}); }),
                testing::HasSubstr("Missing undo function."));
    EXPECT_THAT(kelotest::failureOf([&] {
                    stack.addUndoRedo(
                        "A", [] {}, nullptr);
                }),
                testing::HasSubstr("Missing redo function."));
    EXPECT_FALSE(stack.recording());
}

TEST_F(StackFixture, FailingEntryLeavesTheSetOffBothLists)
{
    stack.addUndoRedo(
        "A", []() { throw std::runtime_error("x"); }, []() {});
    stack.newCollection();
    // The exception reaches the caller, and the set is neither put back for another undo nor
    // offered for redo. The stack must also lift its block on the way out, or later actions would
    // not be recorded.
    EXPECT_THROW(stack.undo(), std::runtime_error);
    EXPECT_FALSE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());
    EXPECT_FALSE(stack.blocked());
}

} // namespace
