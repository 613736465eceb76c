#ifndef COMPLEXANIMATOR_H
#define COMPLEXANIMATOR_H

#include "animator.h"

#include <QPointer>
#include <QVector>

#include <vector>

class ComplexKey;

// An inner node of the property tree: an animator with an ordered list of children,
// whose keys mirror the keys of its descendants. It records only the frames that
// hold a descendant's key; the key objects of those frames, which the timeline
// shows and selects through, are made when asked for.
class ComplexAnimator : public Animator
{
    Q_OBJECT
protected:
    explicit ComplexAnimator(const QString& name);

public:
    ~ComplexAnimator() override;

    void SWT_setupAbstraction(SWT_Abstraction* abstraction, const UpdateFuncs& updateFuncs,
                              int widgetId) override;
    void SWT_setChildrenAncestorDisabled(bool disabled) override;
    ComplexAnimator* toComplexAnimator() override { return this; }

    iValueRange prp_getIdenticalRelRange(int relFrame) const override;
    iValueRange prp_nextNonUnaryIdenticalRelRange(int relFrame) const override;
    void prp_cancelTransform() override;
    void prp_startTransform() override;
    void prp_finishTransform() override;
    void prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                    const iValueRange& newAbsRange) override;
    bool prp_dependsOn(const Property* prop) const override;

    std::shared_ptr<Key> anim_createKey() override { return nullptr; }
    void anim_addKeyAtRelFrame(int relFrame) override;
    void anim_setAbsFrame(int frame) override;
    bool anim_isDescendantRecording() const override { return mDescendantRecording; }
    void anim_shiftAllKeys(int shift) override;
    void anim_scaleTime(int pivotAbsFrame, qreal ratio) override;
    void anim_setRecording(bool rec) override;

    virtual void ca_childIsRecordingChanged();
    virtual void ca_removeAllChildren();
    virtual Property* ca_findPropertyWithPath(int id, const QStringList& path,
                                              QStringList* completions) const;

    void ca_addChild(const qsptr<Property>& child);
    void ca_insertChild(const qsptr<Property>& child, int index);
    void ca_prependChild(Property* before, const qsptr<Property>& child);
    void ca_replaceChild(const qsptr<Property>& oldChild, const qsptr<Property>& newChild);
    void ca_removeChild(qsptr<Property> child);
    void ca_moveChildInList(Property* child, int from, int to);
    void ca_moveChildInList(Property* child, int to);
    void ca_moveChildAbove(Property* child, Property* other);
    void ca_moveChildBelow(Property* child, Property* other);
    void ca_swapChildren(Property* a, Property* b);
    void ca_swapChildren(int i, int j);
    Property* ca_getChildAt(int index) const;
    template <class T> T* ca_getChildAt(int index) const
    {
        return static_cast<T*>(ca_getChildAt(index));
    }
    int ca_getNumberOfChildren() const { return mChildren.count(); }
    bool ca_hasChildren() const { return !mChildren.isEmpty(); }
    int ca_getChildPropertyIndex(Property* child) const;
    const QVector<qsptr<Property>>& ca_getChildren() const { return mChildren; }
    void ca_setDisabledWhenEmpty(bool disabled);
    void ca_setHiddenWhenEmpty(bool hidden);
    // the child that this animator's collapsed tree row shows and edits; null for
    // none, for a property that is not a child and once the child has left
    void ca_setShownProperty(Property* child);
    Property* ca_getShownProperty() const { return mShownProperty; }
    // the same child under the name the tree rows and text effects know it by
    void ca_setRowProperty(Property* child) { ca_setShownProperty(child); }
    Property* ca_getRowProperty() const { return mShownProperty; }
    void ca_execOnDescendants(const std::function<void(Property*)>& fn) const;
    Property* ca_findPropertyWithPathRec(int id, const QStringList& path,
                                         QStringList* completions) const;

    // gathers again the children that frame steps must visit
    void ca_updateFrameChildren();
    // the children whose value can differ between frames; the others hold theirs
    const QList<Animator*>& ca_getFrameChildren() const { return mFrameChildren; }

    // The frames, relative to this one, holding a key of a descendant: ascending,
    // each once.
    const std::vector<int>& ca_getKeyFrames() const;
    // The descendants' keys changed or moved: the record is made again when next read.
    void ca_markKeysOutdated();
    // The keys of the children standing on the frame: a child's keys there, or its
    // own mirroring key.
    QList<Key*> ca_getChildKeysAt(int relFrame) const;
    // The same down to the keys that are no mirrors, one call each; stops at the
    // first call answering false and answers false then.
    bool ca_forEachDescendantKeyAt(int relFrame, const std::function<bool(Key*)>& fn) const;
signals:
    void ca_childAdded(Property*);
    void ca_childRemoved(Property*);
    void ca_childMoved(Property*);

protected:
    // a descendant with keys is a frame child of its parent, and so on up
    bool anim_dependsOnFrame() const override { return !mFrameChildren.isEmpty(); }
    int anim_keyCountOfRecord() const override { return int(ca_getKeyFrames().size()); }
    void anim_makeKeysFromRecord(OverlappingKeyList& keys) const override;

private:
    friend class Property;
    friend class Animator;

    bool reportsChildRange(Property* child);
    void childKeysChanged(Animator* child);

    bool mDisabledWhenEmpty = true;
    bool mHiddenWhenEmpty = false;
    bool mDescendantRecording = false;
    // set with every ancestor's (the record is made from the children's)
    mutable bool mKeyFramesOutdated = false;
    mutable std::vector<int> mKeyFrames;
    // held in place: a list would allocate each shared pointer apart
    QVector<qsptr<Property>> mChildren;
    // the children, in order, whose value can differ between frames
    QList<Animator*> mFrameChildren;
    QPointer<Property> mShownProperty;
    // the properties whose parent this is (children, and boxes of a group), in
    // the order they took it; ancestry changes reach them along this list
    Property* mFirstDependent = nullptr;
    Property* mLastDependent = nullptr;
};

#endif // COMPLEXANIMATOR_H
