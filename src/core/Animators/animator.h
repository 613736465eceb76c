#ifndef ANIMATOR_H
#define ANIMATOR_H

#include "overlappingkeylist.h"
#include "property.h"

#include <QColor>
#include <QRectF>

#include <cstddef>
#include <functional>

class TimelineMovable;
class SvgExporter;

enum class KeyFrameType
{
    box,
    complex,
    property
};

// Size in pixels of a key's hit area in the timeline.
extern int KEY_RECT_SIZE;

void anim_drawKey(QPainter* p, Key* key, qreal pixelsPerFrame, int minFrame, int rowHeight,
                  const QColor& keyColor, const QColor& selectedColor, qreal radius,
                  KeyFrameType type);

// A property that can hold keys.
class Animator : public Property
{
    Q_OBJECT
    friend class OverlappingKeys;
    friend class ComplexAnimator;

protected:
    explicit Animator(const QString& name);

public:
    ~Animator() override;

    Animator* toAnimator() override { return this; }

    virtual void anim_afterKeyOnCurrentFrameChanged(Key* key) { Q_UNUSED(key) }
    virtual std::shared_ptr<Key> anim_createKey() = 0;
    virtual void anim_addKeyAtRelFrame(int relFrame) = 0;
    virtual void anim_scaleTime(int pivotAbsFrame, qreal ratio);
    virtual bool anim_prevRelFrameWithKey(int relFrame, int& prevRelFrame);
    virtual bool anim_nextRelFrameWithKey(int relFrame, int& nextRelFrame);
    virtual Key* anim_getKeyAtPos(qreal relX, int minViewedFrame, qreal pixelsPerFrame,
                                  int keyRectSize);
    virtual void anim_setAbsFrame(int frame);
    virtual bool anim_isDescendantRecording() const { return mIsRecording; }
    virtual TimelineMovable* anim_getTimelineMovable(int pressX, int minViewedFrame,
                                                     qreal pixelsPerFrame);
    virtual void anim_removeAllKeys();
    virtual void anim_shiftAllKeys(int shift);
    virtual void anim_getKeysInRect(const QRectF& frameRect, qreal pixelsPerFrame,
                                    QList<Key*>& keys, int keyRectSize);
    virtual void anim_setRecording(bool rec);

    iValueRange prp_getIdenticalRelRange(int relFrame) const override;
    iValueRange prp_nextNonUnaryIdenticalRelRange(int relFrame) const override;
    void prp_drawTimelineControls(QPainter* p, qreal pixelsPerFrame,
                                  const iValueRange& absFrameRange, int rowHeight) override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    void prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                    const iValueRange& newAbsRange) override;
    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;

    // recording
    bool anim_isRecording() const { return mIsRecording; }
    void anim_setRecordingValue(bool rec);
    void anim_setRecordingWithoutChangingKeys(bool rec) { anim_setRecordingValue(rec); }
    void anim_switchRecording() { anim_setRecording(!mIsRecording); }

    // current frame
    void anim_updateRelFrame();
    void anim_updateKeyOnCurrrentFrame();
    void anim_setKeyOnCurrentFrame(Key* key);
    int anim_getCurrentAbsFrame() const;
    int anim_getCurrentRelFrame() const;
    // Only animators whose value can differ between frames are given each frame;
    // the others read it from their parent when asked.
    bool anim_needsFrame() const { return mNeedsFrame; }
    // keeps the frame it shows now in itself, whatever its parent shows later
    void anim_pinFrame();
    Key* anim_getKeyOnCurrentFrame() const;
    template <class T> T* anim_getKeyOnCurrentFrame() const
    {
        return static_cast<T*>(anim_getKeyOnCurrentFrame());
    }

    // keys without undo
    void anim_appendKey(const std::shared_ptr<Key>& key);
    void removeKeyWithoutDeselecting(const std::shared_ptr<Key>& key);
    void anim_removeKey(const std::shared_ptr<Key>& key);
    void anim_moveKeyToRelFrame(Key* key, int relFrame);
    void anim_updateAfterChangedKey(Key* key);

    // undoable
    void anim_appendKeyAction(const std::shared_ptr<Key>& key);
    // the step anim_appendKeyAction records, for a key added earlier without undo
    void anim_recordKeyAdded(const std::shared_ptr<Key>& key);
    void anim_removeKeyAction(std::shared_ptr<Key> key);
    void anim_deleteCurrentKeyAction();
    void anim_removeKeys(const iValueRange& relRange, bool action);
    void anim_saveCurrentValueAsKey();
    void anim_addKeysWhereOtherHasKeys(const Animator* other);
    void anim_coordinateKeysWith(Animator* other);

    // selection and drags
    bool anim_hasSelectedKeys() const { return !mSelectedKeys.isEmpty(); }
    const QList<Key*>& anim_getSelectedKeys() const { return mSelectedKeys; }
    void anim_addKeyToSelected(Key* key);
    void anim_removeKeyFromSelected(Key* key);
    void anim_selectAllKeys();
    void anim_deselectAllKeys();
    int anim_getLowestAbsFrameForSelectedKey() const;
    // a selected key stands elsewhere than when its transform started
    bool anim_selectedKeysMoved() const;
    void anim_startSelectedKeysTransform();
    void anim_incSelectedKeysFrame(int inc);
    void anim_scaleSelectedKeysFrame(int pivotAbsFrame, qreal ratio);
    void anim_cancelSelectedKeysTransform();
    void anim_finishSelectedKeysTransform();
    void anim_mergeKeysIfNeeded();
    void anim_deleteSelectedKeys();
    void anim_writeSelectedKeys(kWriteStream& dst);

    // lookups; a complex animator answers the first two from its record of frames,
    // and makes the key objects the others hand out when first asked
    bool anim_hasKeys() const { return anim_getKeyCount() > 0; }
    int anim_getKeyCount() const { return mKeysOutdated ? anim_keyCountOfRecord() : mKeys.count(); }
    const OverlappingKeyList& anim_getKeys() const { return keyList(); }
    int anim_getKeyIndex(const Key* key) const;
    bool anim_hasPrevKey(const Key* key) const;
    bool anim_hasNextKey(const Key* key) const;
    int anim_getPrevKeyRelFrame(const Key* key) const;
    int anim_getNextKeyRelFrame(const Key* key) const;
    std::pair<int, int> anim_getPrevAndNextKeyId(int relFrame) const;
    int anim_getPrevKeyId(int relFrame) const { return anim_getPrevAndNextKeyId(relFrame).first; }
    int anim_getNextKeyId(int relFrame) const { return anim_getPrevAndNextKeyId(relFrame).second; }
    std::pair<int, int> anim_getPrevAndNextKeyIdF(qreal relFrame) const;
    int anim_getPrevKeyRelFrame(int relFrame) const;
    int anim_getNextKeyRelFrame(int relFrame) const;
    bool anim_getClosestsKeyOccupiedRelFrame(int relFrame, int& closest);
    iValueRange anim_frameRangeToKeyIdRange(const iValueRange& relRange) const;
    Key* anim_getKeyAtRelFrame(int relFrame) const;
    template <class T> T* anim_getKeyAtRelFrame(int relFrame) const
    {
        return static_cast<T*>(anim_getKeyAtRelFrame(relFrame));
    }
    template <class T> T* anim_getKeyAtIndex(int id) const
    {
        const auto& keys = keyList();
        if (id < 0 || id >= keys.count())
            return nullptr;
        return static_cast<T*>(keys.atId(id));
    }
    template <class T> std::pair<T*, T*> anim_getPrevAndNextKey(int relFrame) const
    {
        const auto ids = anim_getPrevAndNextKeyId(relFrame);
        return {anim_getKeyAtIndex<T>(ids.first), anim_getKeyAtIndex<T>(ids.second)};
    }

    // SVG: a plain attribute when the value holds over the range, else an animation
    // sampled where the value (or one of the influencers) changes
    void saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                 const QString& attrName, const std::function<QString(int)>& valueAt,
                 bool transform, const QString& type, const QString& calcMode = "linear",
                 QList<Animator*> influencers = {}) const;
    void saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                 const QString& attrName, const std::function<QString(int)>& valueAt,
                 const QString& calcMode = "linear", QList<Animator*> influencers = {}) const;
    // a literal calc mode would otherwise convert to the transform flag above
    void saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                 const QString& attrName, const std::function<QString(int)>& valueAt,
                 const char* calcMode, QList<Animator*> influencers = {}) const
    {
        saveSVG(exp, parent, range, attrName, valueAt, QString(calcMode), influencers);
    }

    // records
    void anim_writeKeys(kWriteStream& dst) const { anim_writeKeys(dst, sizeof(Key)); }
    // The same for keys of type K, so that whole keys are fetched ahead of their
    // records.
    template <typename K> void anim_writeKeys(kWriteStream& dst) const
    {
        anim_writeKeys(dst, sizeof(K));
    }
    // the record's keys in place of the animator's own
    void anim_readKeys(kReadStream& src);

protected:
    // run first when a key entered or left the list, before the parents and the
    // signal's receivers hear of it
    virtual void anim_afterKeyAdded(Key* key) { Q_UNUSED(key) }
    virtual void anim_afterKeyRemoved(Key* key) { Q_UNUSED(key) }
    // run once an undoable removal (a deletion) has taken the key out and recorded its step;
    // the removals that undo or redo a step, or move a key, do not run it
    virtual void anim_afterRemoveKeyAction(Key* key) { Q_UNUSED(key) }
    // tells the parents, then emits anim_isRecordingChanged
    void anim_emitRecordingChanged();
    virtual bool anim_dependsOnFrame() const { return anim_hasKeys(); }
    // to be called whenever what anim_dependsOnFrame answers may have changed
    void anim_updateNeedsFrame();
    // For an animator whose keys mirror others' (a complex animator): the key
    // objects are made from a record when asked for, and made again once marked
    // outdated. Such an animator keeps no key of the current frame either.
    void anim_setKeysMirrored() { mKeysMirrored = mKeysOutdated = true; }
    void anim_markKeysOutdated() { mKeysOutdated = true; }
    virtual int anim_keyCountOfRecord() const { return 0; }
    virtual void anim_makeKeysFromRecord(OverlappingKeyList& keys) const { Q_UNUSED(keys) }
signals:
    void anim_isRecordingChanged();
    void anim_changedKeyOnCurrentFrame(Key*);
    void anim_removedKey(Key*);
    void anim_addedKey(Key*);

private:
    void anim_writeKeys(kWriteStream& dst, std::size_t keySize) const;
    const OverlappingKeyList& keyList() const
    {
        if (mKeysOutdated) {
            anim_makeKeysFromRecord(mKeys);
            mKeysOutdated = false;
        }
        return mKeys;
    }

    std::weak_ptr<StdSelfRef> mKeyOnCurrentFrame;
    Key* mKeyOnCurrentFramePtr = nullptr;
    QList<Key*> mSelectedKeys;
    // made afresh from the record by the const lookups of a mirroring animator
    mutable OverlappingKeyList mKeys;
    bool mIsRecording = false;
    bool mKeysMirrored = false;
    mutable bool mKeysOutdated = false;
    // What each frame step and value read looks at comes last, next to the
    // values that the kinds of animator keep first: fewer cache lines a read.
    bool mNeedsFrame = false;
    int mCurrentAbsFrame = 0;
    int mCurrentRelFrame = 0;
};

#endif // ANIMATOR_H
