/*
 * Keeps an animator's keys in groups sorted by frame, where keys that share a frame sit in one
 * group. Lookups are binary searches over the groups, and findSpan stores the neighbours of a
 * frame in mSpan, which adding or removing a key discards. A group holds its first key directly
 * and creates a vector only for further ones; merge reduces it to a single key by removing the
 * rest through the animator.
 */
#include "overlappingkeylist.h"

#include "animator.h"

#include <algorithm>
#include <climits>

// Returns the first key that is selected or has a selected descendant, else the last one. The
// group must not be empty, since the fallback reads index count - 1.
Key* OverlappingKeys::getKeyOfMany() const
{
    const int count = keyCount();
    for (int i = 0; i < count; i++) {
        if (keyAt(i)->isDescendantSelected())
            return keyAt(i).get();
    }
    return keyAt(count - 1).get();
}

bool OverlappingKeys::hasKey(const Key* key) const
{
    const int count = keyCount();
    for (int i = 0; i < count; i++) {
        if (keyAt(i).get() == key)
            return true;
    }
    return false;
}

void OverlappingKeys::addKey(const std::shared_ptr<Key>& key)
{
    if (!mFirst) {
        mFirst = key;
        return;
    }
    if (!mOthers)
        mOthers = std::make_unique<std::vector<std::shared_ptr<Key>>>();
    mOthers->push_back(key);
}

void OverlappingKeys::removeKey(const std::shared_ptr<Key>& key)
{
    // When the first key leaves, the next one takes its place: A, B, C without A becomes B with C
    // in the vector.
    if (mFirst == key) {
        if (!mOthers) {
            mFirst.reset();
            return;
        }
        mFirst = mOthers->front();
        mOthers->erase(mOthers->begin());
    } else if (mOthers) {
        const auto it = std::find(mOthers->begin(), mOthers->end(), key);
        if (it == mOthers->end())
            return;
        mOthers->erase(it);
    }
    // An existing vector is never left empty, which the front() call above and the early return in
    // merge rely on.
    if (mOthers && mOthers->empty())
        mOthers.reset();
}

void OverlappingKeys::merge(Animator* const owner)
{
    if (!mOthers)
        return;
    // Chosen once before any removal, so the choice cannot shift while the group shrinks.
    Key* const survivor = getKey();
    int i = 0;
    while (i < keyCount()) {
        // A copy, so the key stays alive and the pointer valid while the group changes.
        const auto key = keyAt(i);
        if (key.get() == survivor) {
            i++;
            continue;
        }
        // A removal moves the next key to index i, so i advances only if the count did not change,
        // which also prevents an endless loop. With A, B, C and survivor B, A goes at 0, B is
        // passed at 0 and C goes at 1.
        const int before = keyCount();
        owner->anim_removeKeyAction(key);
        // the removal takes the key out of this very group
        if (keyCount() == before)
            i++;
    }
}

bool OKeyFrameLess(const OverlappingKeys& group, int frame)
{
    return group.getFrame() < frame;
}

bool OKeyFrameMore(int frame, const OverlappingKeys& group)
{
    return frame < group.getFrame();
}

// Finds the first group at or after the frame, while upperBound finds the first one strictly after
// it: with groups at 10 and 20, frame 10 gives 10 here and 20 there.
OverlappingKeyList::Groups::const_iterator OverlappingKeyList::lowerBound(int relFrame) const
{
    return std::lower_bound(mGroups.begin(), mGroups.end(), relFrame,
                            [](const OverlappingKeys& g, int f) { return g.getFrame() < f; });
}

OverlappingKeyList::Groups::iterator OverlappingKeyList::lowerBound(int relFrame)
{
    return std::lower_bound(mGroups.begin(), mGroups.end(), relFrame,
                            [](const OverlappingKeys& g, int f) { return g.getFrame() < f; });
}

OverlappingKeyList::Groups::const_iterator OverlappingKeyList::upperBound(int relFrame) const
{
    return std::upper_bound(mGroups.begin(), mGroups.end(), relFrame, OKeyFrameMore);
}

OverlappingKeyList::Groups::iterator OverlappingKeyList::upperBound(int relFrame)
{
    return std::upper_bound(mGroups.begin(), mGroups.end(), relFrame, OKeyFrameMore);
}

void OverlappingKeyList::findSpan(int relFrame) const
{
    // With groups at 10 and 20, frame 15 gives the span 11 to 19 with previous 0 and next 1; frame
    // 20 gives just 20, on 1, previous 0 and next -1.
    const auto it = lowerBound(relFrame);
    const int d = static_cast<int>(it - mGroups.begin());
    Span span;
    span.fMin = d == 0 ? INT_MIN : mGroups[d - 1].getFrame() + 1;
    span.fPrev = d - 1;
    if (it == mGroups.end()) {
        span.fMax = INT_MAX;
    } else if (it->getFrame() != relFrame) {
        span.fMax = it->getFrame() - 1;
        span.fNext = d;
    } else {
        span.fMin = relFrame;
        span.fMax = relFrame;
        span.fOn = d;
        span.fNext = d == count() - 1 ? -1 : d + 1;
    }
    mSpan = span;
}

bool OverlappingKeyList::hasKey(const Key* key, int* id) const
{
    // The id is the group at the key's frame and is written even if that group lacks the key, so
    // only the return value tells membership.
    const int groupId = idAtFrame(key->getRelFrame());
    if (id)
        *id = groupId;
    if (groupId == -1)
        return false;
    return mGroups[groupId].hasKey(key);
}

void OverlappingKeyList::add(const std::shared_ptr<Key>& key)
{
    const int frame = key->getRelFrame();
    const auto it = lowerBound(frame);
    if (it == mGroups.end())
        mGroups.emplace_back(key);
    else if (it->getFrame() == frame)
        it->addKey(key);
    else
        mGroups.insert(it, OverlappingKeys(key));
    forgetSpan();
}

void OverlappingKeyList::remove(const std::shared_ptr<Key>& key)
{
    // The lookup uses the key's present frame; a key that no longer matches its group's frame is
    // not found and stays listed.
    const int id = idAtFrame(key->getRelFrame());
    if (id == -1)
        return;
    auto& group = mGroups[id];
    group.removeKey(key);
    if (group.isEmpty())
        mGroups.erase(mGroups.begin() + id);
    forgetSpan();
}

QList<std::shared_ptr<Key>> OverlappingKeyList::keysCopy() const
{
    QList<std::shared_ptr<Key>> result;
    for (const auto& group : mGroups) {
        // Each group gives one key, the one getKey returns. That is a bare pointer, so the loop
        // looks for the shared pointer that owns it.
        const Key* const shown = group.getKey();
        for (int i = 0; i < group.keyCount(); i++) {
            if (group.keyAt(i).get() == shown) {
                result << group.keyAt(i);
                break;
            }
        }
    }
    return result;
}
