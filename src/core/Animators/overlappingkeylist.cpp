#include "overlappingkeylist.h"

#include "complexanimator.h"
#include "complexkey.h"

#include <algorithm>
#include <climits>

OverlappingKeys::OverlappingKeys(const std::shared_ptr<Key>& key, Animator* owner) : mOwner(owner)
{
    mKeys.push_back(key);
}

Key* OverlappingKeys::getKeyOfMany() const
{
    if (mKeys.empty())
        return nullptr;
    for (const auto& key : mKeys) {
        if (key->isDescendantSelected())
            return key.get();
    }
    return mKeys.back().get();
}

bool OverlappingKeys::hasKey(const Key* key) const
{
    for (const auto& k : mKeys) {
        if (k.get() == key)
            return true;
    }
    return false;
}

void OverlappingKeys::addKey(const std::shared_ptr<Key>& key)
{
    mKeys.push_back(key);
}

void OverlappingKeys::removeKey(const std::shared_ptr<Key>& key)
{
    const auto it = std::find(mKeys.begin(), mKeys.end(), key);
    if (it != mKeys.end())
        mKeys.erase(it);
}

void OverlappingKeys::merge()
{
    if (mKeys.size() < 2)
        return;
    Key* const survivor = getKey();
    const auto complexOwner = mOwner->toComplexAnimator();
    size_t i = 0;
    while (i < mKeys.size()) {
        const auto key = mKeys[i];
        if (key.get() == survivor) {
            i++;
            continue;
        }
        if (complexOwner) {
            const auto cKey = static_cast<ComplexKey*>(key.get());
            cKey->moveAllKeysTo(static_cast<ComplexKey*>(survivor));
        }
        const size_t before = mKeys.size();
        mOwner->anim_removeKeyAction(key);
        // the removal takes the key out of this very group
        if (mKeys.size() == before)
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
        mGroups.emplace_back(key, mOwner);
    else if (it->getFrame() == frame)
        it->addKey(key);
    else
        mGroups.insert(it, OverlappingKeys(key, mOwner));
    forgetSpan();
}

void OverlappingKeyList::remove(const std::shared_ptr<Key>& key)
{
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
        for (const auto& key : group.getKeys()) {
            if (key.get() == group.getKey()) {
                result << key;
                break;
            }
        }
    }
    return result;
}
