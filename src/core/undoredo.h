#ifndef UNDOREDO_H
#define UNDOREDO_H

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The pair every recorder hands to its property or key: undo first, redo second.
struct UndoRedo
{
    std::function<void()> fUndo;
    std::function<void()> fRedo;
};

// One recorded entry of a scene's undo history.
class UndoRedo_priv
{
public:
    UndoRedo_priv(int frame, const QString& name, const std::function<void()>& undo,
                  const std::function<void()>& redo)
        : fFrame(frame), fName(name), fUndoFunc(undo), fRedoFunc(redo)
    {
    }
    virtual ~UndoRedo_priv() = default;

    int fFrame;
    QString fName;
    std::function<void()> fUndoFunc;
    std::function<void()> fRedoFunc;
};

#endif // UNDOREDO_H
