/*
 * Records undoable steps and plays them back. Entries gather in a current set until newCollection
 * closes it and appends it to the undo list; undo and redo then move whole sets between the two
 * lists. While a set runs, a guard raises the block count, so changes made by its functions are
 * not recorded again through addUndoRedo. Changes to the lists end in checkUndoRedoChanged, which
 * emits only the signals whose value differs from the last one sent.
 */
#include "undoredostack.h"

UndoBlockGuard::UndoBlockGuard(UndoRedoStack* stack) : mStack(stack)
{
    // Guards count rather than set a flag, so blocks nest: with two alive the count is 2, and
    // recording resumes when both are gone.
    if (mStack)
        mStack->mBlockCount++;
}

UndoBlockGuard::UndoBlockGuard(UndoBlockGuard&& other) : mStack(other.mStack)
{
    // The emptied guard skips the decrement in its destructor, so one block is not released twice.
    other.mStack = nullptr;
}

UndoBlockGuard::~UndoBlockGuard()
{
    if (mStack)
        mStack->mBlockCount--;
}

UndoRedoStack::UndoRedoStack(const std::function<bool(int)>& frameChangeFunc)
    : mFrameChangeFunc(frameChangeFunc)
{
}

void UndoRedoStack::addUndoRedo(const QString& name, const std::function<void()>& undo,
                                const std::function<void()>& redo)
{
    if (mBlockCount > 0)
        return;
    if (!undo)
        RuntimeThrow("Missing undo function.");
    if (!redo)
        RuntimeThrow("Missing redo function.");
    addToSet(std::make_shared<UndoRedo_priv>(mCurrentFrame, name, undo, redo));
}

void UndoRedoStack::addToSet(const std::shared_ptr<UndoRedo_priv>& entry)
{
    // The first entry opens the set, and its name counts only if none is pending: after
    // pushName("Move"), an entry called "Rotate" starts a set called "Move".
    if (!mCurrentSet) {
        pushName(entry->fName);
        mCurrentSet = std::make_shared<UndoRedoSet>(mCurrentFrame, mPendingName);
    }
    mCurrentSet->addEntry(entry);
}

void UndoRedoStack::pushName(const QString& name)
{
    // what a blocked stack records nothing of must not name the next step either
    if (mBlockCount > 0 || !mPendingName.isEmpty())
        return;
    mPendingName = name;
}

bool UndoRedoStack::newCollection()
{
    bool added = false;
    if (mCurrentSet && !mCurrentSet->isEmpty()) {
        // A new step replaces whatever had been undone, so those sets can no longer be redone.
        mRedoSets.clear();
        // checked before the append: the history keeps 51 sets
        if (mUndoSets.count() > 50)
            mUndoSets.removeFirst();
        mUndoSets.append(mCurrentSet);
        checkUndoRedoChanged();
        added = true;
    }
    mCurrentSet.reset();
    // Cleared even if nothing was recorded, so the name of an action without effect does not pass
    // to the next set.
    mPendingName.clear();
    return added;
}

void UndoRedoStack::undo()
{
    if (mUndoSets.isEmpty())
        return;
    const auto set = mUndoSets.last();
    if (mFrameChangeFunc && mFrameChangeFunc(set->fFrame))
        return;
    mUndoSets.removeLast();
    {
        // The inner scope releases this block before the signals go out.
        const auto guard = blockUndoRedo();
        set->fUndoFunc();
    }
    mRedoSets.append(set);
    checkUndoRedoChanged();
}

void UndoRedoStack::redo()
{
    if (mRedoSets.isEmpty())
        return;
    const auto set = mRedoSets.last();
    if (mFrameChangeFunc && mFrameChangeFunc(set->fFrame))
        return;
    mRedoSets.removeLast();
    {
        const auto guard = blockUndoRedo();
        set->fRedoFunc();
    }
    // No limit is needed here: undo and redo only move sets, and newCollection empties the redo
    // list first, so both lists together hold at most 51.
    mUndoSets.append(set);
    checkUndoRedoChanged();
}

QString UndoRedoStack::undoText() const
{
    if (mUndoSets.isEmpty())
        return "Undo";
    return "Undo " + mUndoSets.last()->fName;
}

QString UndoRedoStack::redoText() const
{
    if (mRedoSets.isEmpty())
        return "Redo";
    return "Redo " + mRedoSets.last()->fName;
}

UndoBlockGuard UndoRedoStack::blockUndoRedo()
{
    return UndoBlockGuard(this);
}

void UndoRedoStack::clear()
{
    // The set being recorded and its pending name stay, so newCollection can still add them
    // afterwards.
    mUndoSets.clear();
    mRedoSets.clear();
    checkUndoRedoChanged();
}

void UndoRedoStack::checkUndoRedoChanged()
{
    checkCanUndoRedoChanged();
    checkUndoRedoTextChanged();
}

void UndoRedoStack::checkCanUndoRedoChanged()
{
    checkCanUndoChanged();
    checkCanRedoChanged();
}

void UndoRedoStack::checkCanUndoChanged()
{
    const bool can = canUndo();
    if (can == mLastCanUndo)
        return;
    // Stored before the signal, so a slot that calls back into the stack compares against the new
    // value.
    mLastCanUndo = can;
    emit canUndoChanged(can);
}

void UndoRedoStack::checkCanRedoChanged()
{
    const bool can = canRedo();
    if (can == mLastCanRedo)
        return;
    mLastCanRedo = can;
    emit canRedoChanged(can);
}

void UndoRedoStack::checkUndoRedoTextChanged()
{
    checkUndoTextChanged();
    checkRedoTextChanged();
}

void UndoRedoStack::checkUndoTextChanged()
{
    const QString text = undoText();
    // The last text starts out empty while undoText gives at least "Undo", so the first check
    // always emits.
    if (text == mLastUndoText)
        return;
    mLastUndoText = text;
    emit undoTextChanged(text);
}

void UndoRedoStack::checkRedoTextChanged()
{
    const QString text = redoText();
    if (text == mLastRedoText)
        return;
    mLastRedoText = text;
    emit redoTextChanged(text);
}
