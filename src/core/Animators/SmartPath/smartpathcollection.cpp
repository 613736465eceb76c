/*
 * Keeps a list of animated paths and folds them, in list order, into one outline per frame. The
 * constructor hooks the list's own signals, so that a change of the list recolours the paths and
 * an added path has its emptying and selection watched while it stays. The create methods put new
 * paths in through addChild, which brings those hooks into play. A fill type change goes through
 * one private setter, be it from a caller, an undo or a redo; reading sets the field directly,
 * without the signal.
 */
#include "smartpathcollection.h"

#include "Animators/basictransformanimator.h"
#include "Graphics/kpathops.h"
#include "MovablePoints/pathpointshandler.h"
#include "Segments/pointhelpers.h"

SmartPathCollection::SmartPathCollection() : DynamicComplexAnimator<SmartPathAnimator>("paths")
{
    connect(this, &ComplexAnimator::ca_childRemoved, this, &SmartPathCollection::updatePathColors);
    connect(this, &ComplexAnimator::ca_childAdded, this, &SmartPathCollection::updatePathColors);
    connect(this, &ComplexAnimator::ca_childMoved, this, &SmartPathCollection::updatePathColors);
    // Cuts what the handler below connects; a path that is removed and later added again would
    // otherwise be wired twice.
    connect(this, &ComplexAnimator::ca_childRemoved, this,
            [this](Property* child) { disconnect(child, nullptr, this, nullptr); });
    connect(this, &ComplexAnimator::ca_childAdded, this, [this](Property* child) {
        const auto path = static_cast<SmartPathAnimator*>(child);
        // a path whose last node went leaves the list in the same undo step
        connect(path, &SmartPathAnimator::emptied, this,
                [this, path]() { removeChild(path->ref<SmartPathAnimator>()); });
        connect(path, &Property::prp_selectionChanged, this,
                &SmartPathCollection::updateVisibleChildren);
    });
}

QColor SmartPathCollection::sPathColor(int i)
{
    // The table has six entries to match the modulus in the return: index 6 gives 6 % 6 = 0, white
    // again. The index must not be negative.
    static const QColor colors[] = {QColor(255, 255, 255), QColor(0, 255, 255), QColor(255, 155, 0),
                                    QColor(255, 0, 255),   QColor(0, 255, 0),   QColor(255, 0, 0)};
    return colors[i % 6];
}

void SmartPathCollection::updatePathColors()
{
    const int count = ca_getNumberOfChildren();
    for (int i = 0; i < count; i++)
        childAt(i)->setPathColor(sPathColor(i));
}

void SmartPathCollection::updateVisibleChildren()
{
    // With nothing selected every path is drawn on the canvas, otherwise just the selected ones.
    // That depends on the whole list, so one pass looks for a selection before a second sets the
    // flags.
    bool anySelected = false;
    for (const auto& child : ca_getChildren())
        anySelected = anySelected || child->prp_isSelected();
    for (const auto& child : ca_getChildren())
        child->prp_setDrawingOnCanvasEnabled(!anySelected || child->prp_isSelected());
}

void SmartPathCollection::setFillType(kPath::FillType fillType)
{
    if (fillType == mFillType)
        return;
    UndoRedo ur;
    const auto previous = mFillType;
    // Undo and redo call the plain setter, because going through setFillType would record a
    // further step during replay.
    ur.fUndo = [this, previous]() { setFillTypeValue(previous); };
    ur.fRedo = [this, fillType]() { setFillTypeValue(fillType); };
    prp_addUndoRedo(ur);
    setFillTypeValue(fillType);
}

void SmartPathCollection::setFillTypeValue(kPath::FillType fillType)
{
    if (fillType == mFillType)
        return;
    mFillType = fillType;
    prp_afterWholeInfluenceRangeChanged();
    emit fillTypeChanged(fillType);
}

static void combine(kPath& result, const kPath& path, kPathOp op)
{
    // The result is assigned only after the operation returns, so a throw leaves it as it was;
    // whatever was thrown, the caller sees one message.
    try {
        result = gPathOpOrThrow(result, path, op);
    } catch (...) {
        RuntimeThrow("Operation Failed");
    }
}

kPath SmartPathCollection::getPathAtRelFrame(qreal relFrame) const
{
    // The fold starts empty, so the first path's mode matters: intersect or remove in first place
    // yields nothing, while add or normal yields the path itself.
    kPath result;
    const int count = ca_getNumberOfChildren();
    for (int i = 0; i < count; i++) {
        const auto child = childAt(i);
        const kPath path = child->getPathAtRelFrame(relFrame);
        switch (child->getMode()) {
        case SmartPathAnimator::normal:
            // Contours are appended without a boolean operation, so where they overlap the fill
            // type decides what is filled.
            result.addPath(path);
            break;
        case SmartPathAnimator::remove:
            combine(result, path, kPathOp::difference);
            break;
        case SmartPathAnimator::removeReverse:
            combine(result, path, kPathOp::reverseDifference);
            break;
        case SmartPathAnimator::intersect:
            combine(result, path, kPathOp::intersect);
            break;
        case SmartPathAnimator::exclude:
            combine(result, path, kPathOp::exclusiveOr);
            break;
        case SmartPathAnimator::divide: {
            // the outline cuts the result into the parts outside and inside it
            kPath inside = result;
            combine(inside, path, kPathOp::intersect);
            combine(result, path, kPathOp::difference);
            // Appended rather than united, because a union would merge the two parts again and
            // lose the cut.
            result.addPath(inside);
            break;
        }
        default: // add, and modes from newer files
            combine(result, path, kPathOp::unite);
            break;
        }
    }
    // Set last, since each boolean operation replaces the whole of result.
    result.setFillType(mFillType);
    return result;
}

SmartPathAnimator* SmartPathCollection::createNewPath()
{
    const auto path = SelfRef::sCreate<SmartPathAnimator>();
    addChild(path);
    return path.get();
}

SmartPathAnimator* SmartPathCollection::createNewPath(const kPath& path)
{
    const auto child = SelfRef::sCreate<SmartPathAnimator>(path);
    addChild(child);
    return child.get();
}

SmartNodePoint* SmartPathCollection::createNewSubPathAtRelPos(const QPointF& relPos)
{
    return createNewPath()->getPathPointsHandler()->addNewAtEnd(relPos);
}

SmartNodePoint* SmartPathCollection::createNewSubPathAtPos(const QPointF& absPos)
{
    const auto transform = getTransformAnimator();
    return createNewSubPathAtRelPos(transform ? transform->mapAbsPosToRel(absPos) : absPos);
}

void SmartPathCollection::loadSkPath(const kPath& path)
{
    for (const auto& contour : gBreakApart(path)) {
        if (contour.countVerbs() > 1)
            createNewPath(contour);
    }
}

void SmartPathCollection::applyTransform(const QMatrix& transform) const
{
    const int count = ca_getNumberOfChildren();
    for (int i = 0; i < count; i++)
        childAt(i)->applyTransform(transform);
}

void SmartPathCollection::prp_writeProperty_impl(kWriteStream& dst) const
{
    // prp_readProperty_impl relies on this order: the paths first, then the fill type as 32 bits.
    DynamicComplexAnimator<SmartPathAnimator>::prp_writeProperty_impl(dst);
    const qint32 fillType = static_cast<qint32>(mFillType);
    dst.write(&fillType, sizeof(fillType));
}

void SmartPathCollection::prp_readProperty_impl(kReadStream& src)
{
    DynamicComplexAnimator<SmartPathAnimator>::prp_readProperty_impl(src);
    qint32 fillType;
    src.read(&fillType, sizeof(fillType));
    mFillType = static_cast<kPath::FillType>(fillType);
}

QDomElement SmartPathCollection::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = DynamicComplexAnimator<SmartPathAnimator>::prp_writePropertyXKL_impl(exp);
    // The base class may return a null element; a fill type other than winding still needs one, or
    // it would be lost on saving.
    if (ele.isNull() && mFillType != kPath::FillType::winding)
        ele = exp.createElement(prp_tagNameXKL());
    if (!ele.isNull())
        ele.setAttribute("fillType", static_cast<int>(mFillType));
    return ele;
}

void SmartPathCollection::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    DynamicComplexAnimator<SmartPathAnimator>::prp_readPropertyXKL_impl(ele, imp);
    const int fillType = XmlExportHelpers::stringToInt(ele.attribute("fillType", "0"));
    // The cast would accept any integer, so the range is checked first; a missing attribute reads
    // as 0.
    if (fillType < 0 || fillType > 3)
        RuntimeThrow("Invalid fill type " + QString::number(fillType));
    mFillType = static_cast<kPath::FillType>(fillType);
}
