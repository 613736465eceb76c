#ifndef KBOXORSOUND_H
#define KBOXORSOUND_H

#include "Animators/staticcomplexanimator.h"

class Canvas;
class ContainerBox;
class DurationRectangle;
class XklZipFileSaver;
class XklReadBoxesHandler;
class ZipFileLoader;
class RuntimeIdToWriteId;

// The base of everything that is a row of a scene's object tree: boxes and
// sounds. It adds selection, visibility and the visibility range, which limits
// the object in time and shifts its animation.
class kBoxOrSound : public StaticComplexAnimator
{
    Q_OBJECT
    friend class Canvas;

protected:
    explicit kBoxOrSound(const QString& name);

    // visibility ranges and what a box draws are checked at every frame
    bool anim_dependsOnFrame() const override { return true; }

public:
    ~kBoxOrSound() override;

    virtual bool isLink() const { return false; }
    virtual bool isFrameInDurationRect(int relFrame) const;
    virtual bool isFrameFInDurationRect(double relFrame) const;
    virtual void shiftAll(int by);
    // the object's own document "properties.xml" in its folder of the archive;
    // path ends with the separator
    virtual void writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                    const RuntimeIdToWriteId& objectListIdConv,
                                    const QString& path) const;
    virtual void readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                                   const QString& path, const RuntimeIdToWriteId& objectListIdConv);

    // The stretch in the records of a media object. A binary record holds it from this
    // version on; a file keeps that version only while a stretch other than 1 needs it, so
    // a project without one opens where an older version is the newest. An element holds
    // it only when it is not 1. Older records read 1; a stored stretch outside -10 to 10,
    // what the question offers, is refused.
    static constexpr int sStretchVersion = 27;
    static int sStretchVersionNeeded(qreal stretch);
    static void sWriteStretch(kWriteStream& dst, qreal stretch);
    static qreal sReadStretch(kReadStream& src);
    static void sWriteStretchXKL(QDomElement& ele, qreal stretch);
    static qreal sReadStretchXKL(const QDomElement& ele);
    // The oldest project file version whose binary records hold the object and what it
    // holds. A record may be laid out by its file's version, so a project file is given
    // the version before any record is written.
    virtual int klVersionNeeded() const { return 0; }

    QMimeData* SWT_createMimeData() override;
    kBoxOrSound* tokBoxOrSound() override { return this; }
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    int prp_getRelFrameShift() const override;
    iValueRange prp_relInfluenceRange() const override;
    iValueRange prp_getIdenticalRelRange(int relFrame) const override;
    void prp_drawTimelineControls(QPainter* p, qreal pixelsPerFrame,
                                  const iValueRange& absFrameRange, int rowHeight) override;
    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;
    TimelineMovable* anim_getTimelineMovable(int relX, int minViewedFrame,
                                             qreal pixelsPerFrame) override;

    bool isSelected() const { return mSelected; }
    // a click on the object's row; with toggle it joins or leaves the selection
    void selectionChangeTriggered(bool toggle);

    // What a selected object tells the scene whose box selection holds it.
    enum class SelectionNotice
    {
        pivotInfluenced,
        paintSettingsChanged,
        hidden,
        moved,
        destroyed
    };
    // The scene whose box selection holds this object, or null. The object tells it
    // directly: connections made per selected object made large selections slow.
    void setSelectionOwner(Canvas* scene) { mSelectionOwner = scene; }
    Canvas* getSelectionOwner() const { return mSelectionOwner; }

    bool isVisible() const { return mVisible; }
    bool isLocked() const { return mLocked; }
    bool isVisibleAndUnlocked() const { return mVisible && !mLocked; }
    bool isVisibleAndInVisibleDurationRect() const;
    bool isVisibleAndInDurationRect(int relFrame) const;
    bool isFrameFVisibleAndInDurationRect(double relFrame) const;

    // set by the container when it takes in or gives up the object
    void setParentGroup(ContainerBox* parent);
    ContainerBox* getParentGroup() const { return mParentGroup; }
    bool isAncestor(const BoundingBox* box) const;
    // the object may be gone when this returns
    void removeFromParent_k();
    // the index in the parent's list, kept by the parent
    int getContainedId() const;
    void setContainedId(int id) { mContainedId = id; }

    // stack order in the parent, which the object must have
    void moveUp();
    void moveDown();
    void bringToFront();
    void bringToEnd();

    // undoable; the name is made valid and unique in the scene
    void rename(const QString& name);

    // undoable, except for links, which follow what they show
    void setVisible(bool visible);
    void switchVisible() { setVisible(!mVisible); }
    void hide() { setVisible(false); }
    void show() { setVisible(true); }

    // not undoable; a locked object cannot stay selected
    void setLocked(bool locked);
    void switchLocked() { setLocked(!mLocked); }
    void lock() { setLocked(true); }
    void unlock() { setLocked(false); }

    bool hasDurationRectangle() const { return mDurationRectangle; }
    DurationRectangle* getDurationRectangle() const { return mDurationRectangle.get(); }
    bool durationRectangleLocked() const { return mDurationRectangleLocked; }
    void createDurationRectangle();
    // undoable; once set with lock the rectangle can no longer change
    void setDurationRectangle(const qsptr<DurationRectangle>& rect, bool lock);

    void startDurationRectPosTransform();
    void finishDurationRectPosTransform();
    void cancelDurationRectPosTransform();
    void moveDurationRect(int by);
    void startMinFramePosTransform();
    void finishMinFramePosTransform();
    void cancelMinFramePosTransform();
    void moveMinFrame(int by);
    void startMaxFramePosTransform();
    void finishMaxFramePosTransform();
    void cancelMaxFramePosTransform();
    void moveMaxFrame(int by);

    void drawDurationRectangle(QPainter* p, double pixelsPerFrame, const iValueRange& absFrameRange,
                               int rowHeight) const;
signals:
    void parentChanged(ContainerBox*);
    void aboutToChangeAncestor();
    void selectionChanged(bool);
    void visibilityChanged(bool);
    void lockedChanged(bool);

protected:
    void notifySelectionOwner(SelectionNotice notice);
    // Asks once, in percent starting at the given stretch, for the stretch of the count
    // selected objects this one's menu acts on; false when cancelled.
    bool askStretch(QWidget* parent, qreal current, int count, qreal& stretch) const;
    // The user's edit of the stretch, which set gives the object: one undo step.
    void stretchAction(qreal current, qreal stretch, const std::function<void(qreal)>& set);
    // Set only where the selection is kept, so that flag and list stay in step: a box's
    // by its scene's box selection, a sound's by its scene's property selection.
    void setSelected(bool selected);
    void select() { setSelected(true); }
    void deselect() { setSelected(false); }

private:
    bool mSelected = false;
    bool mVisible = true;
    bool mLocked = false;
    int mContainedId = 0;
    bool mDurationRectangleLocked = false;
    ConnContext mDurationRectangleConns;
    qsptr<DurationRectangle> mDurationRectangle;
    ConnContext mParentConns;
    ContainerBox* mParentGroup = nullptr;
    Canvas* mSelectionOwner = nullptr;
};

#endif // KBOXORSOUND_H
