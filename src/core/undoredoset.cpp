#include "undoredoset.h"

UndoRedoSet::UndoRedoSet(int frame, const QString& name)
    : UndoRedo_priv(frame, name, nullptr, nullptr)
{
    // the set lives as long as its own functions can be called
    fUndoFunc = [this]() { undo(); };
    fRedoFunc = [this]() { redo(); };
}

void UndoRedoSet::undo()
{
    for (int i = fEntries.count() - 1; i >= 0; i--)
        fEntries.at(i)->fUndoFunc();
}

void UndoRedoSet::redo()
{
    for (const auto& entry : fEntries)
        entry->fRedoFunc();
}
