#ifndef OVERLAPPINGKEYLIST_H
#define OVERLAPPINGKEYLIST_H

#include "key.h"

#include <vector>

// The keys of an animator standing on one frame. Nearly always one: it is kept in
// place, and only the others of a frame (as a drag leaves them) apart.
class OverlappingKeys
{
public:
    explicit OverlappingKeys(const std::shared_ptr<Key>& key) : mFirst(key) {}

    Key* getKey() const
    {
        if (!mOthers)
            return mFirst.get();
        return getKeyOfMany();
    }
    // every key of a group stands on the group's frame while the list is consulted
    int getFrame() const { return mFirst ? mFirst->getRelFrame() : 0; }
    bool hasKey(const Key* key) const;
    bool hasMultiple() const { return mOthers != nullptr; }
    bool isEmpty() const { return !mFirst; }
    void addKey(const std::shared_ptr<Key>& key);
    void removeKey(const std::shared_ptr<Key>& key);
    // keeps one key, removing the others from the owner as undoable steps
    void merge(Animator* owner);
    // the keys in the order they joined
    int keyCount() const { return mOthers ? 1 + int(mOthers->size()) : (mFirst ? 1 : 0); }
    const std::shared_ptr<Key>& keyAt(int i) const { return i == 0 ? mFirst : (*mOthers)[i - 1]; }

private:
    Key* getKeyOfMany() const;

    std::shared_ptr<Key> mFirst;
    std::unique_ptr<std::vector<std::shared_ptr<Key>>> mOthers;
};

bool OKeyFrameLess(const OverlappingKeys& group, int frame);
bool OKeyFrameMore(int frame, const OverlappingKeys& group);

// The keys of an animator as groups sorted by relative frame; a key id is a group index.
class OverlappingKeyList
{
public:
    using Groups = std::vector<OverlappingKeys>;

    OverlappingKeyList() = default;

    class iterator
    {
    public:
        iterator(int id, const OverlappingKeyList* list) : mList(list) { setId(id); }
        void setId(int id)
        {
            mId = id;
            mKey = id >= 0 && id < mList->count() ? mList->atId(id) : nullptr;
        }
        Key* operator*() const { return mKey; }
        iterator& operator++()
        {
            setId(mId + 1);
            return *this;
        }
        bool operator!=(const iterator& other) const { return mId != other.mId; }
        int id() const { return mId; }

    private:
        int mId = 0;
        const OverlappingKeyList* mList;
        Key* mKey = nullptr;
    };

    iterator begin() const { return iterator(0, this); }
    iterator end() const { return iterator(count(), this); }

    Groups::const_iterator lowerBound(int relFrame) const;
    Groups::iterator lowerBound(int relFrame);
    Groups::const_iterator upperBound(int relFrame) const;
    Groups::iterator upperBound(int relFrame);

    // Both answer from the span last found while the frame stays in it and the
    // list is unchanged: frame steps between the same keys search nothing.
    int idAtFrame(int relFrame) const { return spanAt(relFrame).fOn; }
    std::pair<int, int> prevAndNextId(int relFrame) const
    {
        const auto& span = spanAt(relFrame);
        return {span.fPrev, span.fNext};
    }
    bool hasKey(const Key* key, int* id = nullptr) const;
    bool isDuplicateAtIdex(int id) const { return mGroups.at(id).hasMultiple(); }

    void add(const std::shared_ptr<Key>& key);
    void remove(const std::shared_ptr<Key>& key);

    int count() const { return static_cast<int>(mGroups.size()); }
    bool isEmpty() const { return mGroups.empty(); }
    Key* atId(int id) const { return mGroups[id].getKey(); }
    Key* first() const { return mGroups.front().getKey(); }
    Key* last() const { return mGroups.back().getKey(); }
    Groups& groups()
    {
        forgetSpan();
        return mGroups;
    }
    const Groups& groups() const { return mGroups; }
    // representative keys, strong references, ascending frames
    QList<std::shared_ptr<Key>> keysCopy() const;

private:
    // The frames from fMin to fMax all lie between the same neighbouring groups
    // (or on the same group, fOn).
    struct Span
    {
        int fMin = 1;
        int fMax = 0;
        int fPrev = -1;
        int fOn = -1;
        int fNext = -1;
    };

    const Span& spanAt(int relFrame) const
    {
        if (relFrame < mSpan.fMin || relFrame > mSpan.fMax)
            findSpan(relFrame);
        return mSpan;
    }
    void findSpan(int relFrame) const;
    void forgetSpan() { mSpan = Span(); }

    Groups mGroups;
    // read and written on the GUI thread only, like every key lookup
    mutable Span mSpan;
};

#endif // OVERLAPPINGKEYLIST_H
