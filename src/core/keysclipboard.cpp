/*
 * Keeps copied keys as bytes and makes new keys from them at each paste, so one copy can be pasted
 * repeatedly. paste() needs two passes: the first reads all records and finds the earliest frame,
 * the second shifts and appends the keys, since the shift is known only after the last record is
 * read.
 */
#include "keysclipboard.h"

#include "Animators/animator.h"
#include "Animators/key.h"
#include "ReadWrite/kreadstream.h"

#include <QBuffer>

#include <climits>

KeysClipboard::KeysClipboard() : Clipboard(ClipboardType::keys) {}

void KeysClipboard::addTargetAnimator(Animator* animator, const QByteArray& keys)
{
    mAnimatorData << std::make_pair(QPointer<Animator>(animator), keys);
}

// The animator creates each empty key, so the bytes are parsed as its own kind of key.
static QList<std::shared_ptr<Key>> readKeys(Animator* animator, const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    kReadStream src(&buffer);
    // every kind of key holds at least its frame
    const int count = src.readCount(sizeof(qint32), "key");
    QList<std::shared_ptr<Key>> keys;
    for (int i = 0; i < count; i++) {
        const auto key = animator->anim_createKey();
        key->readKey(src);
        keys << key;
    }
    return keys;
}

void KeysClipboard::paste(int frame, bool merge, const std::function<void(Key*)>& onKey) const
{
    QList<std::pair<Animator*, QList<std::shared_ptr<Key>>>> read;
    int first = INT_MAX;
    for (const auto& [animator, data] : mAnimatorData) {
        if (!animator)
            continue;
        const auto keys = readKeys(animator, data);
        for (const auto& key : keys)
            first = qMin(first, key->getAbsFrame());
        read << std::make_pair(animator.data(), keys);
    }
    // No key was read, so there is no earliest frame to measure from.
    if (first == INT_MAX)
        return;
    // With keys at 10 and 25 and frame 40 the shift is 30, giving 40 and 55.
    const int shift = frame - first;
    for (const auto& [animator, keys] : read) {
        for (const auto& key : keys) {
            key->setRelFrame(key->getRelFrame() + shift);
            animator->anim_appendKeyAction(key);
            if (onKey)
                onKey(key.get());
        }
        // Merging waits until onKey has seen all of this animator's keys.
        if (merge)
            animator->anim_mergeKeysIfNeeded();
    }
}
