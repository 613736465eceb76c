/*
 * Combines a collection of animated paths into one shape per frame, edits that collection and
 * writes it as SVG. Reads of the shape go through getRelativePath, which keeps the last combined
 * path; a change in the collection drops the kept path and marks the box's paths outdated. The SVG
 * export reads the collection directly and writes one element, or separate fill and outline
 * elements when effects treat the two differently.
 */
#include "smartvectorpath.h"

#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "PathEffects/patheffectcollection.h"
#include "Private/Tasks/domeletask.h"
#include "canvas.h"
#include "containerbox.h"
#include "simplemath.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"
#include "typemenu.h"

#include <QScopeGuard>

SmartVectorPath::SmartVectorPath()
    : PathBox(QStringLiteral("Path"), kBoxType::vectorPath),
      mPathAnimator(SelfRef::sCreate<SmartPathCollection>())
{
    insertShapeChild(mPathAnimator);
    connect(mPathAnimator.get(), &Property::prp_currentFrameChanged, this,
            [this](const UpdateReason reason) {
                // Dropped before the paths are marked outdated, so a read set off by that call
                // combines them anew.
                mReadPathValid = false;
                setPathsOutdated(reason);
            });
}

kPath SmartVectorPath::getRelativePath(const qreal relFrame) const
{
    // the box's own list of what differs between frames spares reading the paths
    if (mReadPathValid &&
        (isZero4Dec(relFrame - mReadFrame) || !ca_getFrameChildren().contains(mPathAnimator.get())))
        return mReadPath;
    try {
        // When this throws, the kept path, its frame and its flag stay as they were, because they
        // are assigned after the call returns. The next read that the kept path can't answer tries
        // again.
        mReadPath = mPathAnimator->getPathAtRelFrame(relFrame);
        mReadFrame = relFrame;
        mReadPathValid = true;
        // A success rearms the report, so a new failure after a repair is shown again.
        mCombineFailureReported = false;
        return mReadPath;
    } catch (const std::exception& e) {
        if (!mCombineFailureReported) {
            mCombineFailureReported = true;
            gPrintExceptionCritical(e);
        }
        return kPath();
    }
}

bool SmartVectorPath::differenceInEditPathBetweenFrames(const int frame1, const int frame2) const
{
    return mPathAnimator->prp_differencesBetweenRelFrames(frame1, frame2);
}

void SmartVectorPath::getMotionBlurProperties(QList<Property*>& list) const
{
    PathBox::getMotionBlurProperties(list);
    list << mPathAnimator.get();
}

void SmartVectorPath::loadSkPath(const kPath& path)
{
    mPathAnimator->loadSkPath(path);
}

// The same matrix goes into the nodes, the fill and the stroke before the box's own rotation,
// scale and shear are reset, so the picture looks the same afterwards. With a plain scale by 2, a
// node at (10, 0) moves to (20, 0) and the box's scale returns to 1.
void SmartVectorPath::applyCurrentTransform()
{
    prp_pushUndoRedoName("Apply Transform");
    incReasonsNotToApplyUglyTransform();
    // Lowers the count raised above on every way out, an exception included.
    const auto restore = qScopeGuard([this]() { decReasonsNotToApplyUglyTransform(); });
    const auto transform = getBoxTransformAnimator();
    // Taken before the reset below, which would leave nothing to apply.
    const QMatrix matrix = transform->getRotScaleShearTransform();
    mPathAnimator->applyTransform(matrix);
    getFillSettings()->applyTransform(matrix);
    getStrokeSettings()->applyTransform(matrix);
    transform->startRotScaleShearTransform();
    transform->resetRotScaleShear();
    transform->prp_finishTransform();
}

void SmartVectorPath::setupCanvasMenu(TypeMenu<Property>* const menu)
{
    // The actions are added once per menu, however many boxes of the type set it up.
    if (menu->hasActionsForType<SmartVectorPath>())
        return;
    menu->addedActionsForType<SmartVectorPath>();
    PathBox::setupCanvasMenu(menu);
    menu->addSeparator();
    const auto action = menu->addAction("Apply Transformation");
    menu->connectAction<SmartVectorPath>(
        action, action, [](SmartVectorPath* box) { box->applyCurrentTransform(); });
}

// With fewer than two paths the list comes back empty and the box is left alone. Otherwise the
// path animators themselves move to the new boxes, so their keys go with them, and each new box
// gets a copy of this box's other path box data.
QList<qsptr<SmartVectorPath>> SmartVectorPath::breakPathsApart_k()
{
    QList<qsptr<SmartVectorPath>> result;
    const int count = mPathAnimator->ca_getNumberOfChildren();
    if (count < 2)
        return result;
    // Counting down keeps the remaining indices valid while children are removed: three paths are
    // taken as 2, 1, 0.
    for (int i = count - 1; i >= 0; i--) {
        // This reference keeps the animator alive between leaving this collection and joining the
        // next.
        const auto path =
            mPathAnimator->ca_getChildAt<SmartPathAnimator>(i)->ref<SmartPathAnimator>();
        mPathAnimator->removeChild(path);
        const auto box = SelfRef::sCreate<SmartVectorPath>();
        copyPathBoxDataTo(box.get());
        box->getPathAnimator()->addChild(path);
        result << box;
    }
    // The collection is empty by now. The new boxes have not been put in any group here, so that
    // is left to the caller.
    removeFromParent_k();
    return result;
}

// SVG

namespace {

using PathHook = std::function<void(int, kPath&)>;

// An empty path becomes a single move, which is valid path data that draws nothing.
QString pathText(const kPath& path)
{
    const QString text = SvgExportHelpers::pathToSvgString(path);
    return text.isEmpty() ? QString("M0 0") : text;
}

// "d" of a path element. One path without effects is written from its keys, the shapes
// interpolated with the keys' timing; otherwise the combined paths after the hook are
// sampled at each frame they change on.
void savePathsSVG(const SmartPathCollection* paths, SvgExporter& exp, QDomElement& ele,
                  const iValueRange& range, const PathHook& hook,
                  const QList<Animator*>& influencers)
{
    // Effects change the shape after the keys are interpolated, so writing the keys alone would
    // lose them.
    const bool sample = hook || !influencers.isEmpty();
    if (!sample && paths->ca_getNumberOfChildren() == 1) {
        const auto path = paths->ca_getChildAt<SmartPathAnimator>(0);
        // The range arrives in absolute frames, while the path's keys count in its own relative
        // frames.
        path->graph_saveSVG(
            exp, ele, path->prp_absRangeToRelRange(range), "d",
            [path](const int relFrame) { return pathText(path->getPathAtRelFrame(relFrame)); });
        return;
    }
    const auto valueAt = [paths, hook](const int relFrame) {
        kPath path = paths->getPathAtRelFrame(relFrame);
        if (hook)
            hook(relFrame, path);
        return pathText(path);
    };
    // With "discrete" each sampled shape holds until the next one. SVG can blend two path values
    // only when their commands match, which combined or altered paths don't guarantee.
    paths->saveSVG(exp, ele, range, "d", valueAt, "discrete", influencers);
}

// Hidden effects don't count, so a box that has no others is still written as a single element.
bool hasShownEffects(const PathEffectCollection* const list)
{
    const int count = list->ca_getNumberOfChildren();
    for (int i = 0; i < count; i++) {
        if (list->ca_getChildAt<PathEffect>(i)->isVisible())
            return true;
    }
    return false;
}

QString fillRule(const SmartPathCollection* paths)
{
    return paths->getFillType() == kPath::FillType::evenOdd ? "evenodd" : "nonzero";
}

} // namespace

void SmartVectorPath::saveSVG(SvgExporter& exp, DomEleTask* const task) const
{
    const auto& range = task->range();
    // what the view leaves out, renders and the export leave out too
    const Canvas* const scene = getParentScene();
    // Without a scene there is no such setting to ask, and effects count as shown.
    const bool shown = !scene || scene->getPathEffectsVisible();
    const auto exported = [this, shown](const PathEffectRole role) {
        return shown && hasShownEffects(getEffects(role));
    };
    const bool base = exported(PathEffectRole::base);
    const bool fill = exported(PathEffectRole::fill);
    const bool outlineBase = exported(PathEffectRole::outlineBase);
    const bool outline = exported(PathEffectRole::outline);
    // the hook applies the listed chains in order, the lists are what the path depends on
    const auto chain = [this](const QList<PathEffectRole>& roles) {
        if (roles.isEmpty())
            return PathHook();
        return PathHook([this, roles](const int relFrame, kPath& path) {
            for (const auto role : roles) {
                // Outline effects work on the area the stroke covers, so the path is turned into
                // that area just before them. Base and outlineBase come earlier in the list and
                // still bend the line itself.
                if (role == PathEffectRole::outline) {
                    kStrokeStyle stroker;
                    getStrokeSettings()->setStrokerSettingsForRelFrameSk(relFrame, &stroker);
                    path = gStrokePath(path, stroker);
                }
                applyEffects(role, relFrame, path, 1);
            }
        });
    };
    const auto lists = [this](const QList<PathEffectRole>& roles) {
        QList<Animator*> result;
        for (const auto role : roles)
            result << getEffects(role);
        return result;
    };
    QList<PathEffectRole> baseRoles;
    if (base)
        baseRoles << PathEffectRole::base;

    // Base effects alter fill and outline alike, so one element can carry both paints. Any of the
    // other roles makes the two shapes differ and needs the group below.
    if (!fill && !outlineBase && !outline) {
        auto& ele = task->initialize("path");
        savePathsSVG(mPathAnimator.get(), exp, ele, range, chain(baseRoles), lists(baseRoles));
        savePathBoxSVG(exp, ele, range);
        ele.setAttribute("fill-rule", fillRule(mPathAnimator.get()));
        return;
    }
    auto& group = task->initialize("g");

    // The fill is appended first, so the outline is painted over it.
    QDomElement fillEle = exp.createElement("path");
    QList<PathEffectRole> fillRoles = baseRoles;
    if (fill)
        fillRoles << PathEffectRole::fill;
    savePathsSVG(mPathAnimator.get(), exp, fillEle, range, chain(fillRoles), lists(fillRoles));
    saveFillSettingsSVG(exp, fillEle, range);
    fillEle.setAttribute("stroke", "none");
    fillEle.setAttribute("fill-rule", fillRule(mPathAnimator.get()));
    group.appendChild(fillEle);

    QDomElement outlineEle = exp.createElement("path");
    QList<PathEffectRole> outlineRoles = baseRoles;
    if (outlineBase)
        outlineRoles << PathEffectRole::outlineBase;
    if (outline)
        outlineRoles << PathEffectRole::outline;
    savePathsSVG(mPathAnimator.get(), exp, outlineEle, range, chain(outlineRoles),
                 lists(outlineRoles));
    saveStrokeSettingsSVG(exp, outlineEle, range, outline);
    // With outline effects the path already is the stroke's area, and stroking it again would
    // widen it. The nonzero rule keeps places where the stroke overlaps itself from turning into
    // holes.
    if (outline) {
        outlineEle.setAttribute("stroke", "none");
        outlineEle.setAttribute("fill-rule", "nonzero");
    } else {
        outlineEle.setAttribute("fill", "none");
    }
    group.appendChild(outlineEle);
}
