#ifndef RECORDOBJECTS_H
#define RECORDOBJECTS_H

#include "smartPointers/selfref.h"

#include <QPointer>
#include <QVector>

#include <memory>
#include <vector>

class Animator;
class ComplexAnimator;
class Key;
class Property;

// The objects a property's record stands for: the keys of each animator and the children of
// each list below it. A record read back makes new ones, while undo steps recorded around it
// hold the old: read with the objects it was written from, it gives those back, so that those
// steps still act on what the property holds. GUI thread only; a scope notes or hands out
// objects for the writes and reads of its own thread alone.
class RecordObjects
{
public:
    // While it lives, the records written on this thread note their objects in `objects`.
    class Noting
    {
    public:
        explicit Noting(RecordObjects& objects);
        ~Noting();
        Q_DISABLE_COPY(Noting)

    private:
        RecordObjects* const mOuter;
    };
    // While it lives, the records read on this thread take their objects from `objects`.
    class Reusing
    {
    public:
        explicit Reusing(const RecordObjects& objects);
        ~Reusing();
        Q_DISABLE_COPY(Reusing)

    private:
        const RecordObjects* const mOuter;
    };

    // whether the records written now note their objects
    static bool sNoting();
    // called by the writers of key lists and of child lists
    static void sNoteKeys(const Animator* animator, std::vector<std::shared_ptr<Key>> keys);
    static void sNoteChildren(const ComplexAnimator* list, QVector<qsptr<Property>> children);
    // The keys or children noted for the animator or the list when the record holds as many;
    // none otherwise, and the reader makes new ones.
    static std::vector<std::shared_ptr<Key>> sKeysFor(const Animator* animator, int count);
    static QVector<qsptr<Property>> sChildrenFor(const ComplexAnimator* list, int count);

private:
    struct Keys
    {
        QPointer<const Animator> fAnimator;
        std::vector<std::shared_ptr<Key>> fKeys;
    };
    struct Children
    {
        QPointer<const ComplexAnimator> fList;
        QVector<qsptr<Property>> fChildren;
    };

    std::vector<Keys> mKeys;
    std::vector<Children> mChildren;
};

#endif // RECORDOBJECTS_H
