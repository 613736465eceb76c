#ifndef KEYSCLIPBOARD_H
#define KEYSCLIPBOARD_H

#include "clipboard.h"

#include <QPointer>

#include <functional>

class Animator;
class Key;

// Copied keys, one record of selected keys per animator they came from.
class KeysClipboard : public Clipboard
{
public:
    KeysClipboard();

    void addTargetAnimator(Animator* animator, const QByteArray& keys);
    // the earliest key lands on frame, the others keep their distance from
    // it; animators gone since the copy are skipped
    void paste(int frame, bool merge, const std::function<void(Key*)>& onKey) const;

private:
    QList<std::pair<QPointer<Animator>, QByteArray>> mAnimatorData;
};

#endif // KEYSCLIPBOARD_H
