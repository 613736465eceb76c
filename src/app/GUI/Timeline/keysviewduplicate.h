#ifndef KEYSVIEWDUPLICATE_H
#define KEYSVIEWDUPLICATE_H

#include <QList>
#include <QPointer>

#include <memory>

class Animator;
class Canvas;
class Key;
class KeysClipboard;
class KeysView;
class StdSelfRef;

// The copies Shift+D lays over the selected keys, for the move it starts to carry away. They
// are recorded only by commit(), just before the move that keeps them: a duplicate whose move
// is cancelled or ends where it began takes its copies away again (drop) and gives the
// originals their selection back, leaving neither two keys on a frame nor an undo step.
// GUI thread; the view ends it before its transform ends.
class KeysViewDuplicate
{
public:
    // pastes the copy at the frame, unrecorded, selecting the copies in place of the keys
    // the view has selected
    KeysViewDuplicate(KeysView& view, Canvas& scene, const KeysClipboard& copy, int frame);
    Q_DISABLE_COPY(KeysViewDuplicate)

    // records the copies' adding
    void commit();
    // unless committed, takes the copies away and selects the originals again
    void drop();

private:
    struct Copy
    {
        QPointer<Animator> animator;
        std::shared_ptr<Key> key;
    };
    // the copies still in their animators
    QList<Copy> liveCopies() const;

    KeysView& mView;
    QList<Copy> mCopies;
    QList<std::weak_ptr<StdSelfRef>> mOriginals;
    bool mCommitted = false;
};

#endif // KEYSVIEWDUPLICATE_H
