/*
 * Pastes copies of the selected keys with undo blocked, then settles them once: commit records
 * them, drop removes them and reselects the originals. Both set the same flag and pass over copies
 * that have left their animator.
 */
#include "keysviewduplicate.h"

#include "Animators/animator.h"
#include "Animators/key.h"
#include "canvas.h"
#include "keysclipboard.h"
#include "keysview.h"
#include "keysviewmode.h"

KeysViewDuplicate::KeysViewDuplicate(KeysView& view, Canvas& scene, const KeysClipboard& copy,
                                     const int frame)
    : mView(view)
{
    // Collected before the selection is cleared, after which the animators would report no
    // selected keys. Weak references let originals deleted meanwhile be skipped.
    for (Animator* const animator : view.selectedKeysAnimators()) {
        for (Key* const key : animator->anim_getSelectedKeys())
            mOriginals << key->weakSelf();
    }
    view.clearKeySelection();
    const auto block = scene.blockUndoRedo();
    // Pasted without merging, so the copies share the originals' frames for now.
    copy.paste(frame, false, [this](Key* const key) {
        mCopies << Copy{key->getParentAnimator(), key->ref<Key>()};
        mView.addKeyToSelection(key);
    });
}

QList<KeysViewDuplicate::Copy> KeysViewDuplicate::liveCopies() const
{
    QList<Copy> live;
    for (const Copy& copy : mCopies) {
        if (copy.animator && copy.animator->anim_getKeyIndex(copy.key.get()) != -1)
            live << copy;
    }
    return live;
}

void KeysViewDuplicate::commit()
{
    if (mCommitted)
        return;
    mCommitted = true;
    for (const Copy& copy : liveCopies())
        copy.animator->anim_recordKeyAdded(copy.key);
}

void KeysViewDuplicate::drop()
{
    if (mCommitted)
        return;
    // Keeps a later commit from recording copies that are already removed.
    mCommitted = true;
    for (const Copy& copy : liveCopies()) {
        mView.removeKeyFromSelection(copy.key.get());
        copy.animator->anim_removeKey(copy.key);
    }
    for (const auto& weak : mOriginals) {
        Key* const key = lockedAs<Key>(weak);
        Animator* const animator = key ? key->getParentAnimator() : nullptr;
        if (animator && animator->anim_getKeyIndex(key) != -1)
            mView.addKeyToSelection(key);
    }
}
