/*
 * Declares the undo history and the guard that suspends it. Callers record entries with
 * addUndoRedo, close the step with newCollection, and walk through the history with undo and redo.
 * The signals report changes in what can be undone or redone and in the matching texts.
 */
#ifndef UNDOREDOSTACK_H
#define UNDOREDOSTACK_H

#include "smartPointers/selfref.h"
#include "undoredoset.h"

class UndoRedoStack;

// Blocks recording on a stack while it lives.
class UndoBlockGuard
{
public:
    explicit UndoBlockGuard(UndoRedoStack* stack);
    // Movable so that blockUndoRedo can hand one out, but not copyable, as two guards for one
    // increment would decrement twice.
    UndoBlockGuard(UndoBlockGuard&& other);
    UndoBlockGuard(const UndoBlockGuard&) = delete;
    UndoBlockGuard& operator=(const UndoBlockGuard&) = delete;
    ~UndoBlockGuard();

private:
    // Null after a move. The stack must outlive the guard, whose destructor writes to it.
    UndoRedoStack* mStack;
};

// The undo history of one scene: sets of named entries, one set per user action.
class UndoRedoStack : public SelfRef
{
    Q_OBJECT
    friend class UndoBlockGuard;

public:
    // The function gets the frame of the set about to run; true makes undo or redo return with the
    // set still in its list. An empty function skips the check.
    explicit UndoRedoStack(const std::function<bool(int)>& frameChangeFunc);

    // Applies to entries and sets created from now on; a set keeps the frame that was current at
    // its first entry.
    void setFrame(int frame) { mCurrentFrame = frame; }
    int currentFrame() const { return mCurrentFrame; }

    void addUndoRedo(const QString& name, const std::function<void()>& undo,
                     const std::function<void()>& redo);
    void addToSet(const std::shared_ptr<UndoRedo_priv>& entry);
    void pushName(const QString& name);

    // Returns whether a set was added. Without this call, entries of the next action join the same
    // set.
    bool newCollection();
    void undo();
    void redo();

    bool canUndo() const { return !mUndoSets.isEmpty(); }
    bool canRedo() const { return !mRedoSets.isEmpty(); }
    QString undoText() const;
    QString redoText() const;

    UndoBlockGuard blockUndoRedo();
    bool blocked() const { return mBlockCount > 0; }

    void clear();

    int undoSetCount() const { return mUndoSets.count(); }
    int redoSetCount() const { return mRedoSets.count(); }
    QString pendingName() const { return mPendingName; }
    bool recording() const { return mCurrentSet != nullptr; }
    int recordedEntryCount() const { return mCurrentSet ? mCurrentSet->count() : 0; }
signals:
    void canUndoChanged(bool);
    void canRedoChanged(bool);
    void undoTextChanged(const QString&);
    void redoTextChanged(const QString&);

private:
    void checkUndoRedoChanged();
    void checkCanUndoRedoChanged();
    void checkCanUndoChanged();
    void checkCanRedoChanged();
    void checkUndoRedoTextChanged();
    void checkUndoTextChanged();
    void checkRedoTextChanged();

    int mCurrentFrame = 0;
    std::function<bool(int)> mFrameChangeFunc;
    int mBlockCount = 0;
    bool mLastCanUndo = false;
    bool mLastCanRedo = false;
    QString mLastUndoText;
    QString mLastRedoText;
    QString mPendingName;
    std::shared_ptr<UndoRedoSet> mCurrentSet;
    QList<std::shared_ptr<UndoRedoSet>> mUndoSets;
    QList<std::shared_ptr<UndoRedoSet>> mRedoSets;
};

#endif // UNDOREDOSTACK_H
