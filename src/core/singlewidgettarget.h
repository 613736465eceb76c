/*
 * Gives derived classes virtual hooks for children, visibility and drag and drop, casts to
 * concrete kinds, and a set of per-widget nodes. Views obtain a node by widget id through
 * SWT_abstractionForWidget, which calls back into SWT_setupAbstraction when it has to make one.
 * When the children change, the SWT_ child methods carry the change to the existing nodes. The
 * visible and disabled flags belong to the target, so its nodes share them.
 */
#ifndef SINGLEWIDGETTARGET_H
#define SINGLEWIDGETTARGET_H

#include "smartPointers/selfref.h"
#include "swt_abstraction.h"

#include <QList>
#include <QMimeData>
#include <map>

class QDomElement;
class kWriteStream;
class kReadStream;
class XklExporter;
class XklImporter;
class RuntimeIdToWriteId;

class Property;
class Animator;
class ComplexAnimator;
class kBoxOrSound;
class BoundingBox;
class ContainerBox;
class Canvas;
class InternalLinkBox;
class PathBox;
class PaintBox;
class SmartVectorPath;
class BlendEffectBoxShadow;
class kSound;
class kIndependentSound;

// Anything that can appear as a row of the object and property tree views.
class SingleWidgetTarget : public SelfRef
{
    Q_OBJECT
public:
    SingleWidgetTarget();
    ~SingleWidgetTarget() override;

    // Called by SWT_createAbstraction for a new node before it is registered. Override it to add
    // the children the target already has, since earlier SWT_addChild calls did not reach this
    // node.
    virtual void SWT_setupAbstraction(SWT_Abstraction* abstraction, const UpdateFuncs& updateFuncs,
                                      int widgetId);
    virtual bool SWT_shouldBeVisible(const SWT_RulesCollection& rules, bool parentSatisfies,
                                     bool parentMainTarget) const;
    virtual QMimeData* SWT_createMimeData() { return nullptr; }
    virtual bool SWT_dropSupport(const QMimeData*) { return false; }
    virtual bool SWT_drop(const QMimeData*) { return false; }
    virtual bool SWT_dropIntoSupport(int, const QMimeData*) { return false; }
    virtual bool SWT_dropInto(int, const QMimeData*) { return false; }
    // Receives this target's combined disabled state. A class with children overrides it to pass
    // the value to their SWT_setAncestorDisabled, which is how disabling travels down the tree.
    virtual void SWT_setChildrenAncestorDisabled(bool) {}
    virtual bool SWT_visibleOnlyIfParentDescendant() const { return true; }

    // Each of these casts gives null unless a class overrides it to return itself, so a caller can
    // test the kind of a target without dynamic_cast.
    virtual Property* toProperty() { return nullptr; }
    virtual Animator* toAnimator() { return nullptr; }
    virtual ComplexAnimator* toComplexAnimator() { return nullptr; }
    virtual kBoxOrSound* tokBoxOrSound() { return nullptr; }
    virtual BoundingBox* toBoundingBox() { return nullptr; }
    virtual ContainerBox* toContainerBox() { return nullptr; }
    virtual Canvas* toCanvas() { return nullptr; }
    virtual InternalLinkBox* toInternalLinkBox() { return nullptr; }
    virtual PathBox* toPathBox() { return nullptr; }
    virtual PaintBox* toPaintBox() { return nullptr; }
    virtual SmartVectorPath* toSmartVectorPath() { return nullptr; }
    virtual BlendEffectBoxShadow* toBlendEffectBoxShadow() { return nullptr; }
    virtual kSound* tokSound() { return nullptr; }
    virtual kIndependentSound* tokIndependentSound() { return nullptr; }

    // The const versions cast constness away only to reach the virtual ones, so a class overrides
    // just those. Such an override must not modify the target.
    const Property* toProperty() const
    {
        return const_cast<SingleWidgetTarget*>(this)->toProperty();
    }
    const Animator* toAnimator() const
    {
        return const_cast<SingleWidgetTarget*>(this)->toAnimator();
    }
    const ComplexAnimator* toComplexAnimator() const
    {
        return const_cast<SingleWidgetTarget*>(this)->toComplexAnimator();
    }
    const BoundingBox* toBoundingBox() const
    {
        return const_cast<SingleWidgetTarget*>(this)->toBoundingBox();
    }

    // Lookup only, null when the widget has no node; the next two create one if needed. The
    // returned pointers do not own the node, so do not keep them past its removal.
    SWT_Abstraction* SWT_getAbstractionForWidget(int widgetId) const;
    SWT_Abstraction* SWT_abstractionForWidget(const UpdateFuncs& updateFuncs, int widgetId);
    SWT_Abstraction* SWT_createAbstraction(const UpdateFuncs& updateFuncs, int widgetId);
    void SWT_removeAbstractionForWidget(int widgetId);

    void SWT_addChild(SingleWidgetTarget* child);
    void SWT_addChildAt(SingleWidgetTarget* child, int index);
    void SWT_removeChild(SingleWidgetTarget* child);
    void SWT_moveChildTo(SingleWidgetTarget* child, int index);
    void SWT_scheduleContentUpdate(SWT_BoxRule rule);
    void SWT_scheduleSearchContentUpdate();

    void SWT_setVisible(bool visible);
    void SWT_setDisabled(bool disabled);
    void SWT_setAncestorDisabled(bool disabled);
    bool SWT_isVisible() const { return mVisible; }
    bool SWT_isDisabled() const { return mDisabled || mAncestorDisabled; }

    void SWT_writeAbstraction(kWriteStream& dst) const;
    void SWT_readAbstraction(kReadStream& src);
    void SWT_writeAbstractionXKL(QDomElement& ele, const XklExporter& exp) const;
    void SWT_readAbstractionXKL(const QDomElement& ele, const XklImporter& imp);
signals:
    void SWT_changedDisabled(bool);

private:
    void expandWriteIds(const QList<int>& writeIds, const RuntimeIdToWriteId& table);

    // Kept apart from mDisabled so that neither overwrites the other: a target that is disabled
    // itself stays disabled when its ancestor is enabled again.
    bool mAncestorDisabled = false;
    bool mVisible = true;
    bool mDisabled = false;
    // Holds at most one node per widget id and shares its ownership. The map's order is what makes
    // the saved list of expanded rows ascend by widget id.
    std::map<int, std::shared_ptr<SWT_Abstraction>> mAbstractions;
    // Widget ids of the views whose row was read expanded before the view made
    // that row: a project's properties are read before its panes show them.
    QList<int> mPendingExpanded;
};

#endif // SINGLEWIDGETTARGET_H
