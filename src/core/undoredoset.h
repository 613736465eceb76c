#ifndef UNDOREDOSET_H
#define UNDOREDOSET_H

#include "undoredo.h"

// The entries recorded during one user action; undone and redone as a whole.
class UndoRedoSet : public UndoRedo_priv
{
public:
    UndoRedoSet(int frame, const QString& name);

    void undo();
    void redo();

    void addEntry(const std::shared_ptr<UndoRedo_priv>& entry) { fEntries << entry; }
    bool isEmpty() const { return fEntries.isEmpty(); }
    int count() const { return fEntries.count(); }

private:
    QList<std::shared_ptr<UndoRedo_priv>> fEntries;
};

#endif // UNDOREDOSET_H
