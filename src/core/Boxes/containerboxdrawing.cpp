// A container's drawing: its render data, the order its children draw in, blend effects
// that move children within that order, and the bounds they cover.
#include "containerbox.h"

#include "Animators/boxtransformanimator.h"
#include "BlendEffects/blendeffectboxshadow.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpath.h"
#include "Private/Tasks/simpletask.h"
#include "RasterEffects/rastereffectcollection.h"
#include "canvas.h"
#include "containerboxrenderdata.h"
#include "skia/skqtconversions.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <vector>

void ContainerBox::addBoxWithBlendEffects(BoundingBox* box)
{
    if (!mBoxesWithBlendEffects.contains(box))
        mBoxesWithBlendEffects << box;
}

void ContainerBox::removeBoxWithBlendEffects(BoundingBox* box)
{
    mBoxesWithBlendEffects.removeOne(box);
}

void ContainerBox::addAllChildBoxesWithBlendEffects(ContainerBox* layer)
{
    for (const auto box : mContainedBoxes) {
        if (box->blendEffectsEnabled())
            layer->addBoxWithBlendEffects(box);
        if (const auto group = box->toContainerBox(); group && group->isGroup())
            group->addAllChildBoxesWithBlendEffects(layer);
    }
}

void ContainerBox::removeAllChildBoxesWithBlendEffects(ContainerBox* layer)
{
    for (const auto box : mContainedBoxes) {
        layer->removeBoxWithBlendEffects(box);
        if (const auto group = box->toContainerBox(); group && group->isGroup())
            group->removeAllChildBoxesWithBlendEffects(layer);
    }
}

void ContainerBox::afterChildBlendEffectChanged()
{
    if (isGroup()) {
        emit blendEffectChanged();
        return;
    }
    // rebuilt once the change is over: the change may come from a row's own
    // switch, and the rebuild destroys the rows
    if (mBlendEffectUIPlanned)
        return;
    mBlendEffectUIPlanned = true;
    SimpleTask::sScheduleContexted(this, [this]() {
        mBlendEffectUIPlanned = false;
        // demoted meanwhile: a group's rows are its layer's to place
        if (isLayer())
            updateUIElementsForBlendEffects();
    });
}

HardwareSupport ContainerBox::hardwareSupport() const
{
    return isLayer() ? HardwareSupport::gpuPreffered : HardwareSupport::cpuPreffered;
}

std::shared_ptr<BoxRenderData> ContainerBox::createRenderData()
{
    return BoxRenderData::sCreate<ContainerBoxRenderData>(renderDataSpare(), this);
}

void ContainerBox::queChildrenTasks()
{
    for (const auto box : mContainedBoxes)
        box->queTasks();
}

void ContainerBox::queTasks()
{
    // children first: a group unites their bounds, which their data set
    queChildrenTasks();
    if (isUpdatePlanned() && isGroup())
        updateRelBoundingRect();
    else
        BoundingBox::queTasks();
}

void ContainerBox::setupRenderData(qreal relFrame, const QMatrix& parentTransform,
                                   BoxRenderData* data, Canvas* scene)
{
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    processChildrenData(relFrame, data->fTotalTransform, data, scene);
}

namespace {
// Where each box walked for a layer's child list stands in it: from the entries
// before it to the entries after it. A hidden box or one without render data
// stands between two entries, a group around all of its own. Every walked box
// is noted but only targeted copies look one up, so the notes are sorted once,
// at the first look-up, instead of hashed one by one.
class ChildPlaces
{
public:
    using Place = std::pair<int, int>;

    explicit ChildPlaces(const int expected) { mPlaces.reserve(expected); }

    void note(const BoundingBox* const box, const Place& place)
    {
        mPlaces.push_back({box, place});
        mSorted = false;
    }

    // The last place noted for the box, or null.
    const Place* find(const BoundingBox* const box)
    {
        const auto byBox = [](const Entry& a, const Entry& b) { return a.first < b.first; };
        if (!mSorted) {
            std::stable_sort(mPlaces.begin(), mPlaces.end(), byBox);
            mSorted = true;
        }
        const auto end = std::upper_bound(mPlaces.begin(), mPlaces.end(), Entry{box, {}}, byBox);
        if (end == mPlaces.begin() || (end - 1)->first != box)
            return nullptr;
        return &(end - 1)->second;
    }

private:
    using Entry = std::pair<const BoundingBox*, Place>;
    std::vector<Entry> mPlaces;
    bool mSorted = true;
};
} // namespace

static void processChildData(BoundingBox* child, ContainerBoxRenderData* data, qreal childRelFrame,
                             const QMatrix& parentTransform, qreal absFrame,
                             QList<ChildRenderData>& delayed, ChildPlaces& places)
{
    auto& children = data->fChildrenRenderData;
    const int begin = children.count();
    const auto placed = qScopeGuard([&]() { places.note(child, {begin, children.count()}); });
    if (!child->isFrameFVisibleAndInDurationRect(childRelFrame))
        return;
    if (child->isGroup()) {
        const auto group = static_cast<ContainerBox*>(child);
        const QMatrix transform =
            group->getRelativeTransformAtFrame(childRelFrame) * parentTransform;
        const auto shown = group->getContainedMinMax();
        const auto& boxes = group->getContainedBoxes();
        for (int i = shown.second; i >= shown.first; i--) {
            BoundingBox* const box = boxes.at(i);
            processChildData(box, data, box->prp_absFrameToRelFrameF(absFrame), transform, absFrame,
                             delayed, places);
        }
        return;
    }
    std::shared_ptr<BoxRenderData> childData;
    if (data->fReportToBox)
        childData = child->getCurrentRenderData(childRelFrame);
    if (!childData)
        childData = child->queRender(childRelFrame, parentTransform);
    // A render that failed stays in the box's map until the box changes; the
    // layer is drawn without it rather than failing with it at every pass.
    if (!childData || childData->isCanceled())
        return;
    childData->fReportToBox = data->fReportToBox;
    childData->addDependent(data);
    ChildRenderData entry(childData);
    entry.fZIndex = children.count();
    child->blendSetup(entry, entry.fZIndex, childRelFrame, delayed);
    children << entry;
}

// A targeted copy goes next to its target's place, as direct drawing puts it: a
// group target as a whole, a hidden one where it would be drawn. A target not
// walked here may still stand behind an entry (a link draws it).
static void placeNextToTarget(ChildRenderData& copy, const QVector<ChildRenderData>& children,
                              ChildPlaces& places)
{
    if (const auto place = places.find(copy.fTargetBox)) {
        copy.fZIndex = copy.fAbove ? place->second : place->first;
        copy.fTargetBox = nullptr;
        return;
    }
    for (const auto& entry : children) {
        if (entry.fIsMain && entry.fData->fBoxIdentifier == copy.fTargetBox) {
            copy.fZIndex = entry.fZIndex + (copy.fAbove ? 1 : 0);
            copy.fTargetBox = nullptr;
            return;
        }
    }
}

void ContainerBox::processChildrenData(qreal relFrame, const QMatrix& parentTransform,
                                       BoxRenderData* data, Canvas* scene)
{
    Q_UNUSED(scene)
    const auto containerData = static_cast<ContainerBoxRenderData*>(data);
    auto& children = containerData->fChildrenRenderData;
    children.clear();
    children.reserve(mContainedBoxes.count());
    containerData->fOtherGlobalRects.clear();
    const qreal absFrame = prp_relFrameToAbsFrameF(relFrame);
    QList<ChildRenderData> delayed;
    ChildPlaces places(mContainedBoxes.count());
    const auto shown = getContainedMinMax();
    for (int i = shown.second; i >= shown.first; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        processChildData(box, containerData, box->prp_absFrameToRelFrameF(absFrame),
                         parentTransform, absFrame, delayed, places);
    }
    for (auto& copy : delayed) {
        if (copy.fTargetBox)
            placeNextToTarget(copy, children, places);
    }
    // copies asking for one place keep the order they were made in, so the
    // drawing order does not change from one render to the next
    std::stable_sort(
        delayed.begin(), delayed.end(),
        [](const ChildRenderData& a, const ChildRenderData& b) { return a.fZIndex < b.fZIndex; });
    int inserted = 0;
    for (const auto& copy : delayed) {
        // a copy whose target is not drawn in this layer is dropped
        if (copy.fTargetBox)
            continue;
        const int at = qBound(0, inserted + copy.fZIndex, children.count());
        children.insert(at, copy);
        inserted++;
    }
}

// Offers a gap of a walk to the waiting functions; those that act are done.
template <class F, class Act>
static void offerGap(QList<F>& delayed, const int index, BoundingBox* const previous,
                     BoundingBox* const next, const Act& act)
{
    for (int i = 0; i < delayed.count();) {
        if (act(delayed.at(i)(index, previous, next)))
            delayed.removeAt(i);
        else
            i++;
    }
}

static void handleDelayed(QList<DelayedDrawFunc>& delayed, const int index,
                          BoundingBox* const previous, BoundingBox* const next)
{
    offerGap(delayed, index, previous, next, [](const bool drawn) { return drawn; });
}

// after the last gap: what still waits goes on top
static constexpr int sPastAllGaps = std::numeric_limits<int>::max();

void ContainerBox::drawContained(kCanvas* const canvas, const kFilterQuality quality) const
{
    int index = 0;
    QList<DelayedDrawFunc> delayed;
    containedDetachedBlendSetup(canvas, quality, index, delayed);
    index = 0;
    drawContained(canvas, quality, index, delayed);
    handleDelayed(delayed, sPastAllGaps, nullptr, nullptr);
}

void ContainerBox::containedDetachedBlendSetup(kCanvas* const canvas, const kFilterQuality quality,
                                               int& index, QList<DelayedDrawFunc>& delayed) const
{
    for (int i = mContainedBoxes.count() - 1; i >= 0; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        if (!box->isVisibleAndInVisibleDurationRect())
            continue;
        if (box->isGroup()) {
            static_cast<ContainerBox*>(box)->containedDetachedBlendSetup(canvas, quality, index,
                                                                         delayed);
        } else {
            box->detachedBlendSetup(canvas, quality, index, delayed);
            index++;
        }
    }
}

void ContainerBox::drawContained(kCanvas* const canvas, const kFilterQuality quality, int& index,
                                 QList<DelayedDrawFunc>& delayed) const
{
    if (mContainedBoxes.isEmpty())
        return;
    handleDelayed(delayed, index, nullptr, mContainedBoxes.last());
    const auto shown = getContainedMinMax();
    for (int i = shown.second; i >= shown.first; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        BoundingBox* const next = i > 0 ? mContainedBoxes.at(i - 1) : nullptr;
        if (box->isVisibleAndInVisibleDurationRect()) {
            box->drawPixmapSk(canvas, quality, index, delayed);
            if (!box->isGroup())
                index++;
        }
        handleDelayed(delayed, index, box, next);
    }
}

// Scales a premultiplied image by alpha / 255 exactly; a painter's opacity
// works in 256ths and would round opacity 50 to 126.
static void scaleAlpha(QImage& image, const int alpha)
{
    if (alpha >= 255)
        return;
    const auto scaled = [alpha](int channel) { return (channel * alpha + 127) / 255; };
    for (int y = 0; y < image.height(); y++) {
        auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x++) {
            const QRgb p = line[x];
            line[x] =
                qRgba(scaled(qRed(p)), scaled(qGreen(p)), scaled(qBlue(p)), scaled(qAlpha(p)));
        }
    }
}

void ContainerBox::drawPixmapSk(kCanvas* const canvas, const kFilterQuality quality, int& index,
                                QList<DelayedDrawFunc>& delayed) const
{
    if (isGroup()) {
        drawContained(canvas, quality, index, delayed);
        return;
    }
    if (!isDescendantCurrentGroup()) {
        BoundingBox::drawPixmapSk(canvas, quality, index, delayed);
        return;
    }
    // the user works inside: the boxes are drawn live through one layer with the
    // layer's opacity and blend mode
    const int alpha = qRound(getBoxTransformAnimator()->getOpacity() * 2.55);
    QImage layer(canvas->width(), canvas->height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        kCanvas layerCanvas(&layer);
        layerCanvas.setMatrix(canvas->totalMatrix());
        drawContained(&layerCanvas, quality);
    }
    scaleAlpha(layer, alpha);
    kPaint paint;
    paint.setBlendMode(getBlendMode());
    canvas->save();
    canvas->resetMatrix();
    canvas->drawImage(layer, 0, 0, &paint);
    canvas->restore();
}

void ContainerBox::updateUIElementsForBlendEffects()
{
    int index = 0;
    QList<DelayedPlacementFunc> delayed;
    containedDetachedBlendUISetup(index, delayed);
    index = 0;
    updateUIElementsForBlendEffects(index, delayed);
    handleUIDelayed(delayed, sPastAllGaps, nullptr, nullptr);
}

void ContainerBox::containedDetachedBlendUISetup(int& index,
                                                 QList<DelayedPlacementFunc>& delayed) const
{
    for (int i = mContainedBoxes.count() - 1; i >= 0; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        if (!box->isVisibleAndInVisibleDurationRect())
            continue;
        if (box->isGroup()) {
            static_cast<ContainerBox*>(box)->containedDetachedBlendUISetup(index, delayed);
        } else {
            box->detachedBlendUISetup(index, delayed);
            index++;
        }
    }
}

void ContainerBox::updateUIElementsForBlendEffects(int& index, QList<DelayedPlacementFunc>& delayed)
{
    clearBlendEffectUI();
    // rows go into the contained list while it is walked
    const auto boxes = mContainedBoxes;
    if (boxes.isEmpty())
        return;
    handleUIDelayed(delayed, index, nullptr, boxes.last());
    for (int i = boxes.count() - 1; i >= 0; i--) {
        BoundingBox* const box = boxes.at(i);
        BoundingBox* const next = i > 0 ? boxes.at(i - 1) : nullptr;
        if (box->isVisibleAndInVisibleDurationRect()) {
            if (box->isGroup())
                static_cast<ContainerBox*>(box)->updateUIElementsForBlendEffects(index, delayed);
            else
                index++;
        }
        handleUIDelayed(delayed, index, box, next);
    }
}

void ContainerBox::handleUIDelayed(QList<DelayedPlacementFunc>& delayed, const int index,
                                   BoundingBox* const previous, BoundingBox* const next)
{
    offerGap(delayed, index, previous, next, [&](BlendEffect* const effect) {
        BoundingBox* const box = effect ? effect->firstBoxAbove() : nullptr;
        if (!box)
            return false;
        int at = 0;
        if (previous)
            at = getContainedIndex(previous);
        else if (next)
            at = getContainedIndex(next) + 1;
        const auto shadow = SelfRef::sCreate<BlendEffectBoxShadow>(box, effect);
        mBlendEffectShadows << shadow;
        insertContained(qBound(0, at, mContained.count()), shadow);
        return true;
    });
}

void ContainerBox::clearBlendEffectUI()
{
    for (const auto& shadow : mBlendEffectShadows)
        removeContained(shadow);
    mBlendEffectShadows.clear();
}

void ContainerBox::updateRelBoundingRect()
{
    kPath united;
    const auto shown = getContainedMinMax();
    for (int i = shown.first; i <= shown.second; i++) {
        BoundingBox* const box = mContainedBoxes.at(i);
        if (!box->isVisibleAndInVisibleDurationRect())
            continue;
        kPath boxPath = box->getRelBoundingPath();
        boxPath.transform(toSkMatrix(box->getRelativeTransformAtCurrentFrame()));
        united.addPath(boxPath);
    }
    setRelBoundingRect(united.isEmpty() ? QRectF() : toQRectF(united.computeTightBounds()));
}

QRect ContainerBox::currentGlobalBounds() const
{
    Canvas* const scene = getParentScene();
    if (!scene)
        return QRect();
    const int width = scene->getCanvasWidth();
    const int height = scene->getCanvasHeight();
    const int left = -(width / 2);
    const int top = -(height / 2);
    return QRect(QPoint(left - mForcedMargin.left(), top - mForcedMargin.top()),
                 QPoint(left + 2 * width - 1 + mForcedMargin.right(),
                        top + 2 * height - 1 + mForcedMargin.bottom()));
}

void ContainerBox::forcedMarginMeaningfulChange()
{
    const QMargins own = getRasterEffectCollection()->getMaxForcedMargin();
    const QMargins inherited = getParentGroup() ? getParentGroup()->mForcedMargin : QMargins();
    mForcedMargin =
        QMargins(qMax(own.left(), inherited.left()), qMax(own.top(), inherited.top()),
                 qMax(own.right(), inherited.right()), qMax(own.bottom(), inherited.bottom()));
    for (const auto box : mContainedBoxes) {
        if (const auto container = box->toContainerBox())
            container->forcedMarginMeaningfulChange();
        else
            box->planUpdate(UpdateReason::userChange);
    }
}

void ContainerBox::updateAllBoxes(UpdateReason reason)
{
    for (const auto box : mContainedBoxes)
        box->updateAllBoxes(reason);
    planUpdate(reason);
}
