#ifndef CONTAINERBOX_H
#define CONTAINERBOX_H

#include "boxwithpatheffects.h"

#include <QMargins>

#include <limits>
#include <memory>
#include <utility>

class BlendEffectBoxShadow;
class DescendantNames;
class FlipBookProperty;
class PathBox;
class QUrl;

// the path box operation that flags one kind of its paths outdated
using PathOutdatedSetter = void (PathBox::*)(UpdateReason);

// A group or a layer: owns a stack of boxes and sounds, index 0 on top. A layer
// renders its boxes into one image of its own; a group only lends its transform
// to its boxes, which draw into the nearest layer above it.
class ShaderEffectProgram;

class ContainerBox : public BoxWithPathEffects
{
    Q_OBJECT
public:
    explicit ContainerBox(kBoxType type);
    ContainerBox(const QString& name, kBoxType type);
    ~ContainerBox() override;

    ContainerBox* toContainerBox() override { return this; }
    qsptr<BoundingBox> createLink(bool innerLink) override;
    bool isGroup() const override { return !mIsLayer; }
    bool isLayer() const override { return mIsLayer; }

    // structure; an operation ending in _k may remove this container from its parent
    void insertContained(int index, const qsptr<kBoxOrSound>& obj);
    void addContained(const qsptr<kBoxOrSound>& obj) { insertContained(0, obj); }
    void removeContainedFromList(int index);
    void removeContained(const qsptr<kBoxOrSound>& obj);
    void removeContained_k(const qsptr<kBoxOrSound>& obj);
    qsptr<kBoxOrSound> takeContained_k(int index);
    void removeAllContained();
    bool replaceContained(const qsptr<kBoxOrSound>& oldObj, const qsptr<kBoxOrSound>& newObj);
    int getContainedIndex(kBoxOrSound* obj) const;
    // counts every change of any container's indices, so that lists ordered by
    // them can tell whether they are still ordered
    static quint64 sIdChanges() { return sIdChangeCount; }
    // The indices from `from` on changed. They are numbered again only when one of them is
    // read, so that filling a list at its top costs no pass over the list per insert.
    void updateContainedIds(int from);
    void updateStaleContainedIds();
    void updateContainedBoxes();

    // This container's and its boxes' shader effects that run the program render again;
    // only boxes that are visible and inside their visible range are asked.
    void updateIfUsesProgram(const ShaderEffectProgram* program) const;

    const QList<qsptr<kBoxOrSound>>& getContained() const { return mContained; }
    const QList<BoundingBox*>& getContainedBoxes() const { return mContainedBoxes; }
    int getContainedBoxesCount() const { return mContainedBoxes.count(); }

    // stack order
    void moveContainedInList(kBoxOrSound* obj, int from, int to);
    void moveContainedInList(kBoxOrSound* obj, int to);
    void moveContainedInList(int from, int to);
    void increaseContainedZInList(kBoxOrSound* obj);
    void decreaseContainedZInList(kBoxOrSound* obj);
    void bringContainedToFrontList(kBoxOrSound* obj);
    void bringContainedToEndList(kBoxOrSound* obj);
    void moveContainedBelow(kBoxOrSound* obj, kBoxOrSound* ref);
    void moveContainedAbove(kBoxOrSound* obj, kBoxOrSound* ref);

    // group and layer, each the other's undo
    void promoteToLayer();
    void demoteToGroup();

    void ungroupAbandomTransform_k();
    // the boxes first take this container's transform into their own
    void ungroupKeepTransform_k();
    void ungroupAction_k();
    bool areAllChildrenStatic() const;

    // the scene's entered group
    void setIsCurrentGroup_k(bool isCurrent);
    bool isCurrentGroup() const { return mIsCurrentGroup; }
    void setDescendantCurrentGroup(bool isCurrent);
    bool isDescendantCurrentGroup() const { return mIsDescendantCurrentGroup; }

    // names, made unique over all descendants or over the direct ones only
    QString makeNameUniqueForDescendants(const QString& name, kBoxOrSound* skip);
    QString makeNameUniqueForContained(const QString& name, kBoxOrSound* skip);
    void allDescendantsStartingWith(const QString& prefix, QList<kBoxOrSound*>& out);
    QStringList allDescendantsNamesStartingWith(const QString& prefix, kBoxOrSound* skip);
    void allContainedStartingWith(const QString& prefix, QList<kBoxOrSound*>& out);
    QStringList allContainedNamesStartingWith(const QString& prefix, kBoxOrSound* skip);

    // flip book: the box-list indices shown, all of them or one
    virtual bool isFlipBook() const;
    virtual std::pair<int, int> getContainedMinMax() const;
    FlipBookProperty* getFlipBookProperty() const { return mFlipBook.get(); }

    // picking and selection, over the shown range; the lowest index is on top
    virtual BoundingBox* getBoxAt(const QPointF& absPos);
    BoundingBox* getBoxAtFromAllDescendents(const QPointF& absPos) override;
    bool relPointInsidePath(const QPointF& relPos) const override;
    void addContainedBoxesToSelection(const QRectF& absRect);
    // all boxes, whatever their visibility, lock or the flip book
    void selectAllBoxesFromBoxesGroup();
    void deselectAllBoxesFromBoxesGroup();

    // tree views: the property rows come first, then one row per contained object
    void SWT_setupAbstraction(SWT_Abstraction* abstraction, const UpdateFuncs& updateFuncs,
                              int widgetId) override;
    bool SWT_shouldBeVisible(const SWT_RulesCollection& rules, bool parentSatisfies,
                             bool parentMainTarget) const override;
    bool SWT_dropSupport(const QMimeData* data) override;
    bool SWT_dropIntoSupport(int index, const QMimeData* data) override;
    bool SWT_drop(const QMimeData* data) override;
    bool SWT_dropInto(int index, const QMimeData* data) override;

    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    void setupCanvasMenu(TypeMenu<Property>* menu) override;

    // paint and text settings go to every box, hidden, locked or not shown;
    // the settings shown are the bottom box's
    PaintSettingsAnimator* getFillSettings() const override;
    OutlineSettingsAnimator* getStrokeSettings() const override;
    void applyPaintSetting(const PaintSettingsApplier& setting) override;
    void strokeWidthAction(const QrealAction& action) override;
    void startSelectedStrokeColorTransform() override;
    void startSelectedFillColorTransform() override;
    void setStrokeBrush(SimpleBrushWrapper* brush) override;
    void applyStrokeBrushWidthAction(const SegAction& action) override;
    void applyStrokeBrushPressureAction(const SegAction& action) override;
    void applyStrokeBrushSpacingAction(const SegAction& action) override;
    void applyStrokeBrushTimeAction(const SegAction& action) override;
    void setStrokeCapStyle(kStrokeStyle::Cap cap) override;
    void setStrokeJoinStyle(kStrokeStyle::Join join) override;
    void setFontSize(qreal size) override;
    void setFontFamilyAndStyle(const QString& family, const kFontStyle& style) override;

    // expressions and bindings name properties by paths through the object tree
    Property* ca_findPropertyWithPath(int index, const QStringList& path,
                                      QStringList* completions) const override;

    // SVG: a "g" element holding the visible boxes' elements, bottom first
    void saveSVG(SvgExporter& exporter, DomEleTask* task) const override;
    void saveBoxesSVG(SvgExporter& exporter, DomEleTask* task, QDomElement& parent) const;

    // records: the binary one lists the entries from the bottom of the stack up,
    // the zipped-XML stack list from the top down
    int klVersionNeeded() const override;
    void writeBoundingBox(kWriteStream& dst) const override;
    void readBoundingBox(kReadStream& src) override;
    void writeAllContained(kWriteStream& dst) const;
    // an entry that fails is reported and skipped
    void readAllContained(kReadStream& src);
    // entry holds what the record made so far, for naming it when the record fails
    void readContained(kReadStream& src, qsptr<kBoxOrSound>& entry);
    QString leftOutName(const kBoxOrSound* entry) const;
    void writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                            const RuntimeIdToWriteId& objectListIdConv,
                            const QString& path) const override;
    void readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                           const QString& path,
                           const RuntimeIdToWriteId& objectListIdConv) override;
    void writeAllContainedXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                              const RuntimeIdToWriteId& objectListIdConv,
                              const QString& path) const;
    // any failure ends the reading
    void readAllContainedXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                             const QString& path, const RuntimeIdToWriteId& objectListIdConv);

    // a layer's descendant boxes (through groups, not into nested layers) whose
    // blend effects it applies
    const QList<BoundingBox*>& getBoxesWithBlendEffects() const { return mBoxesWithBlendEffects; }
    void addBoxWithBlendEffects(BoundingBox* box);
    void removeBoxWithBlendEffects(BoundingBox* box);
    void addAllChildBoxesWithBlendEffects(ContainerBox* layer);
    void removeAllChildBoxesWithBlendEffects(ContainerBox* layer);
    void afterChildBlendEffectChanged();

    // rendering: a layer renders its children into one image, a group never renders
    bool shouldScheduleUpdate() override { return isLayer(); }
    HardwareSupport hardwareSupport() const override;
    std::shared_ptr<BoxRenderData> createRenderData() override;
    void queTasks() override;
    void queChildrenTasks();
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;
    void processChildrenData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                             Canvas* scene);
    // a group's bounds: its shown boxes' bounds under their transforms
    void updateRelBoundingRect();
    // where the children may render, in scene units; empty without a scene
    QRect currentGlobalBounds() const;
    void forcedMarginMeaningfulChange();
    void updateAllBoxes(UpdateReason reason) override;

    // direct drawing from the boxes' last images, bottom first; blend effects
    // queue draw functions that the walk offers every gap between boxes
    void drawContained(kCanvas* canvas, kFilterQuality quality) const;
    void drawContained(kCanvas* canvas, kFilterQuality quality, int& index,
                       QList<DelayedDrawFunc>& delayed) const;
    using BoundingBox::drawPixmapSk;
    void drawPixmapSk(kCanvas* canvas, kFilterQuality quality, int& index,
                      QList<DelayedDrawFunc>& delayed) const override;
    void containedDetachedBlendSetup(kCanvas* canvas, kFilterQuality quality, int& index,
                                     QList<DelayedDrawFunc>& delayed) const;

    // a layer's box-list rows for the places where blend effects draw boxes
    void updateUIElementsForBlendEffects();
    void updateUIElementsForBlendEffects(int& index, QList<DelayedPlacementFunc>& delayed);
    void containedDetachedBlendUISetup(int& index, QList<DelayedPlacementFunc>& delayed) const;
    void handleUIDelayed(QList<DelayedPlacementFunc>& delayed, int index, BoundingBox* previous,
                         BoundingBox* next);
    void clearBlendEffectUI();
    const QList<qsptr<BlendEffectBoxShadow>>& getBlendEffectShadows() const
    {
        return mBlendEffectShadows;
    }

    // frames
    iValueRange prp_getIdenticalRelRange(int relFrame) const override;
    iValueRange getMotionBlurIdenticalRange(qreal relFrame, bool inheritedToo) override;
    // whether this container or an ancestor changes between two of its frames in
    // a way its contained boxes inherit
    bool diffsAffectingContainedBoxes(int relFrame1, int relFrame2) const;

    void anim_scaleTime(int pivotAbsFrame, qreal ratio) override;
    void anim_setAbsFrame(int frame) override;
    void prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                    const iValueRange& newAbsRange) override;
    void shiftAll(int by) override;

    // this container's path effects act on every path box inside it
    void updateAllChildPaths(UpdateReason reason, PathOutdatedSetter setter);
signals:
    void switchedGroupLayer(kBoxType);
    void insertedObject(int, kBoxOrSound*);
    void removedObject(int, kBoxOrSound*);
    void movedObject(int, int, kBoxOrSound*);
    void childPathsUpdated(UpdateReason reason, PathOutdatedSetter setter);

private:
    // the contained objects that records store: all but the blend-effect shadows
    QList<kBoxOrSound*> storedContained() const;
    // calls the box operation on every box of the box list, in list order
    template <class... Args, class... Params>
    void forEachBox(void (BoundingBox::*setting)(Params...), Args&&... args);
    void setType(kBoxType type);
    void iniPathEffects();
    void setEffectListsEnabled(bool enabled);
    ContainerBox* enclosingLayer();
    void connectContainedBox(BoundingBox* box, ConnContext& conns);
    // a box entered or left this container: the enclosing layer's list follows
    void updateLayerBlendList(BoundingBox* box, bool entered);
    // The names index of this container's descendants, made on first use. A container
    // in no scene is the name scope of what is inserted into it, so any may keep one.
    DescendantNames* descendantNames();
    // f on the index of this container and of every one above it that keeps one: each
    // counts the names below this container.
    template <class F> void forEachNameIndex(const F& f);
    // in a scene the scene's index names everything: the ones below go
    void dropNameIndexes();
    // obj and everything below it enter or leave the name indexes that count them
    void addToNameIndexes(kBoxOrSound* obj);
    void removeFromNameIndexes(kBoxOrSound* obj);
    void afterContainedRenamed(kBoxOrSound* obj, const QString& name);
    // calls f on obj and on every object below it, blend shadows left out
    template <class F> static void forEachNamed(kBoxOrSound* obj, const F& f);
    void insertContainedBox(int index, BoundingBox* box);
    void removeContainedBox(int index, BoundingBox* box);
    // each file imported in turn from the index on
    void dropFiles(int index, const QList<QUrl>& urls);

    static quint64 sIdChangeCount;

    QMargins mForcedMargin;
    bool mIsLayer = false;
    bool mIsCurrentGroup = false;
    bool mIsDescendantCurrentGroup = false;
    QList<BoundingBox*> mBoxesWithBlendEffects;
    QList<qsptr<BlendEffectBoxShadow>> mBlendEffectShadows;
    bool mBlendEffectUIPlanned = false;
    QList<BoundingBox*> mContainedBoxes;
    QList<qsptr<kBoxOrSound>> mContained;
    QList<std::shared_ptr<ConnContext>> mContainedConns;
    // the first of mContained whose index may be out of date
    int mFirstStaleId = std::numeric_limits<int>::max();
    qsptr<FlipBookProperty> mFlipBook;
    std::unique_ptr<DescendantNames> mDescendantNames;
};

#endif // CONTAINERBOX_H
