#ifndef PROPERTY_H
#define PROPERTY_H

#include "canvasmode.h"
#include "conncontext.h"
#include "framerange.h"
#include "singlewidgettarget.h"
#include "undoredo.h"

#include <QJSValue>
#include <QMatrix>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QJSEngine;
class QPainter;
class QDomElement;
class ComplexAnimator;
class BasicTransformAnimator;
class PointsHandler;
class kCanvas;
template <class T> class TypeMenu;

enum class UpdateReason
{
    frameChange,
    userChange
};

// A named node of the animated property tree.
class Property : public SingleWidgetTarget
{
    Q_OBJECT
protected:
    explicit Property(const QString& name);

public:
    ~Property() override;

    Property* toProperty() override { return this; }

    virtual void prp_updateCanvasProps();
    virtual QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const = 0;
    virtual void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) = 0;
    virtual void prp_readProperty_impl(kReadStream& src);
    virtual void prp_writeProperty_impl(kWriteStream& dst) const;
    virtual QJSValue prp_getBaseJSValue(QJSEngine& e) const;
    virtual QJSValue prp_getBaseJSValue(QJSEngine& e, qreal relFrame) const;
    virtual QJSValue prp_getEffectiveJSValue(QJSEngine& e) const;
    virtual QJSValue prp_getEffectiveJSValue(QJSEngine& e, qreal relFrame) const;
    virtual int prp_getRelFrameShift() const { return 0; }
    virtual iValueRange prp_relInfluenceRange() const { return iValueRange::EMINMAX; }
    virtual iValueRange prp_getIdenticalRelRange(int relFrame) const;
    virtual iValueRange prp_nextNonUnaryIdenticalRelRange(int relFrame) const;
    virtual void prp_drawTimelineControls(QPainter* p, qreal pixelsPerFrame,
                                          const iValueRange& absFrameRange, int rowHeight);
    // draws the handles of the points handler, when there is one
    virtual void prp_drawCanvasControls(kCanvas* canvas, CanvasMode mode, float invScale,
                                        bool ctrlShiftPressed);
    virtual void prp_setupTreeViewMenu(TypeMenu<Property>* menu);
    virtual void prp_cancelTransform() {}
    virtual void prp_startTransform() {}
    virtual void prp_finishTransform() {}
    virtual int prp_getTotalFrameShift() const;
    virtual int prp_getInheritedFrameShift() const { return mInheritedFrameShift; }
    virtual void prp_setInheritedFrameShift(int shift, ComplexAnimator* parentAnimator);
    virtual void prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                            const iValueRange& newAbsRange);
    virtual BasicTransformAnimator* getTransformAnimator() const;
    virtual void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true);
    virtual bool prp_dependsOn(const Property* prop) const { return prop == this; }
    virtual void prp_readProperty(kReadStream& src);

    // identity
    const QString& prp_getName() const { return mName; }
    void prp_setName(const QString& name);
    void prp_setNameAction(const QString& newName);
    static QString prp_sFixName(const QString& name);
    static bool prp_sValidateName(const QString& name, QString* error);
    void prp_getFullPath(QStringList& path) const;

    void setParent(ComplexAnimator* parent);
    ComplexAnimator* getParent() const;
    // the nearest box among the ancestors: the holder of an effect or a transform
    BoundingBox* firstBoxAbove() const;
    Canvas* getParentScene() const { return mParentScene; }
    bool prp_isParentBoxSelected() const;

    bool prp_isSelected() const { return mSelected; }
    void prp_setSelected(bool selected);
    void prp_selectionChangeTriggered(bool shiftPressed);

    // transforms and canvas handles
    QMatrix getTransform() const;
    QMatrix getTransform(qreal relFrame) const;
    const std::shared_ptr<PointsHandler>& getPointsHandler() const { return mPointsHandler; }
    void setPointsHandler(const std::shared_ptr<PointsHandler>& handler);

    bool prp_drawingOnCanvasEnabled() const { return mDrawingOnCanvas; }
    void prp_setDrawingOnCanvasEnabled(bool enabled);
    void prp_enabledDrawingOnCanvas() { prp_setDrawingOnCanvasEnabled(true); }
    void prp_disableDrawingOnCanvas() { prp_setDrawingOnCanvasEnabled(false); }

    // frames
    int prp_absFrameToRelFrame(int absFrame) const;
    int prp_relFrameToAbsFrame(int relFrame) const;
    qreal prp_absFrameToRelFrameF(qreal absFrame) const;
    qreal prp_relFrameToAbsFrameF(qreal relFrame) const;
    iValueRange prp_absRangeToRelRange(const iValueRange& absRange) const;
    iValueRange prp_relRangeToAbsRange(const iValueRange& relRange) const;

    iValueRange prp_absInfluenceRange() const;
    iValueRange prp_getIdenticalAbsRange(int relFrame) const;
    iValueRange prp_nextNonUnaryIdenticalAbsRange(int relFrame) const;
    bool prp_differencesBetweenRelFrames(int relFrame1, int relFrame2) const;
    // The value at the current frame changed: the property follows it, then
    // prp_currentFrameChanged is emitted when something listens.
    void prp_notifyCurrentFrameChanged(UpdateReason reason);
    // A value's frame step: notifies this property and each ancestor.
    void prp_reportFrameChange(UpdateReason reason);

    void prp_afterChangedRelRange(const iValueRange& range, bool clip = true);
    void prp_afterWholeInfluenceRangeChanged();

    // undo
    void prp_pushUndoRedoName(const QString& name) const;
    void prp_addUndoRedo(const UndoRedo& undoRedo);
    // a named step whose undo and redo go back through the same setter
    template <typename T, typename Setter>
    void prp_addValueUndoRedo(const QString& name, const T& oldValue, const T& newValue, Setter set)
    {
        prp_pushUndoRedoName(name);
        UndoRedo ur;
        ur.fUndo = [set, oldValue]() { set(oldValue); };
        ur.fRedo = [set, newValue]() { set(newValue); };
        prp_addUndoRedo(ur);
    }
    // Runs an edit that may change anything below this property as one named step that
    // brings the whole property back. The finer steps the edit would record are not kept:
    // they could give back only part of it.
    void prp_wholeChangeAction(const QString& name, const std::function<void()>& edit);

    // persistence
    void prp_writeProperty(kWriteStream& dst) const;
    // reads the copied property into this one as one undo step; false when the
    // clipboard holds no property of this exact class
    bool prp_pasteAction();
    QDomElement prp_writePropertyXKL(const XklExporter& exp) const;
    void prp_readPropertyXKL(const QDomElement& ele, const XklImporter& imp);
    QDomElement prp_writeNamedPropertyXKL(const QString& tagName, const XklExporter& exp) const;
    QString prp_tagNameXKL() const;
signals:
    void prp_currentFrameChanged(UpdateReason);
    void prp_absFrameRangeChanged(const iValueRange& range, bool clip);
    void prp_nameChanged(const QString&);
    void prp_selectionChanged(bool);
    void prp_parentChanged(ComplexAnimator*);
    void prp_ancestorChanged();
    void prp_pathChanged();
    void prp_sceneChanged(Canvas* oldScene, Canvas* newScene);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    // What the property itself updates when its current value changed, ahead of
    // the receivers of prp_currentFrameChanged.
    virtual void prp_followCurrentFrameChange(UpdateReason) {}
    // a scene is its own scene
    void setParentSceneSelf(Canvas* scene) { mParentScene = scene; }
    // For a scene being destroyed: this property and all below it read as
    // sceneless from now on, without telling anyone, so that nothing freed after
    // the scene's own destructor calls into what is left of it.
    virtual void forgetParentScene();
    // emits prp_absFrameRangeChanged after the parents that report it heard of it
    void prp_emitAbsFrameRangeChanged(const iValueRange& range, bool clip);
    // Calls fn with each complex animator whose child list holds this property:
    // the tree's own notifications go up this way, not through signals. An owner
    // that lets the property go meanwhile is skipped.
    template <typename Fn> void prp_forEachOwner(Fn&& fn)
    {
        if (!mOtherOwners) {
            if (mOwner)
                fn(mOwner);
            return;
        }
        forEachOfSeveralOwners(fn);
    }

private:
    friend class ComplexAnimator;

    void updateParentScene();
    // ancestry and path changes go down the tree by direct calls
    void afterAncestorChanged();
    void afterPathChanged();
    template <typename Fn> void forEachDependent(Fn fn);
    void linkToParent();
    void unlinkFromParent();
    void addOwner(ComplexAnimator* owner);
    void removeOwner(ComplexAnimator* owner);
    bool hasOwner(const ComplexAnimator* owner) const;
    void forEachOfSeveralOwners(const std::function<void(ComplexAnimator*)>& fn);

    bool mSelected = false;
    bool mDrawingOnCanvas = false;
    // Set once prp_currentFrameChanged has a receiver. A frame step reaches every
    // ancestor of each changed value, and most have none: asking Qt would read
    // two more objects per ancestor.
    bool mFrameChangeHeard = false;
    int mInheritedFrameShift = 0;
    QString mName;
    // cleared by the parent when it is destroyed, so it never dangles
    ComplexAnimator* mParent = nullptr;
    // neighbours among the properties whose parent is mParent, in the order they
    // took it
    Property* mPrevSibling = nullptr;
    Property* mNextSibling = nullptr;
    // the first owner inline; a property shared by several (a gradient used by
    // several paint settings) keeps the rest apart
    ComplexAnimator* mOwner = nullptr;
    std::unique_ptr<std::vector<ComplexAnimator*>> mOtherOwners;
    std::shared_ptr<PointsHandler> mPointsHandler;
    Canvas* mParentScene = nullptr;
};

#endif // PROPERTY_H
