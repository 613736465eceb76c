/*
 * Handles what the user sees and picks on the canvas for one box. A list of properties that draw
 * there, mCanvasProps, is rebuilt by prp_updateCanvasProps, and drawing, point picking, segment
 * picking and rectangle selection walk that list instead of the property tree. Hit tests and
 * bounds start from mRelRect, the box's rectangle in its own coordinates, while outlines use
 * mBoundingPath, and both reach the canvas through the total transform. Alignment works out a
 * single translation and applies it as one position transform.
 */
#include "boundingbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/customproperties.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsapplier.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/pointshandler.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/failurereports.h"
#include "RasterEffects/rastereffectcollection.h"
#include "RasterEffects/rastereffectmenucreator.h"
#include "ReadWrite/kprefetch.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/matrixdecomposition.h"
#include "Timeline/durationrectangle.h"
#include "TransformEffects/transformeffectcollection.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"
#include "boxrenderdata.h"
#include "canvas.h"
#include "containerbox.h"
#include "dialogsinterface.h"
#include "propertyclipboard.h"
#include "propertynamedialog.h"
#include "simplemath.h"
#include "sizesetter.h"
#include "skia/skiahelpers.h"
#include "skia/skqtconversions.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"
#include "typemenu.h"

#include <QDomElement>

#include <cmath>

// The box on the canvas: its controls and points, hit tests, hover outlines and
// alignment.

void BoundingBox::prp_updateCanvasProps()
{
    // Rebuilt from scratch with the descendants first and the box last. The order counts: later
    // entries are drawn over earlier ones and win when a point is picked.
    mCanvasProps.clear();
    ca_execOnDescendants([this](Property* prop) {
        if (prop->prp_drawingOnCanvasEnabled())
            mCanvasProps << prop;
    });
    if (prp_drawingOnCanvasEnabled())
        mCanvasProps << this;
    // A box outside a scene still gets its list, there is just nothing to repaint.
    if (const auto scene = getParentScene())
        emit scene->requestUpdate();
}

void BoundingBox::drawAllCanvasControls(kCanvas* const canvas, const CanvasMode mode,
                                        const float invScale, const bool ctrlPressed)
{
    for (const auto prop : mCanvasProps)
        prop->prp_drawCanvasControls(canvas, mode, invScale, ctrlPressed);
}

// Searches from the end of the list because drawAllCanvasControls draws from its start, so the
// control lying on top is the one picked. Null means that no handler has a point there.
MovablePoint* BoundingBox::getPointAtAbsPos(const QPointF& absPos, const CanvasMode mode,
                                            const qreal invScale) const
{
    for (int i = mCanvasProps.count() - 1; i >= 0; i--) {
        const auto& handler = mCanvasProps.at(i)->getPointsHandler();
        if (!handler)
            continue;
        if (const auto point = handler->getPointAtAbsPos(absPos, mode, invScale))
            return point;
    }
    return nullptr;
}

NormalSegment BoundingBox::getNormalSegment(const QPointF& absPos, const qreal invScale) const
{
    for (int i = mCanvasProps.count() - 1; i >= 0; i--) {
        // The cast gives null both for a property without a handler and for a handler that is not
        // one of paths, so one test skips the two cases.
        const auto handler =
            dynamic_cast<PathPointsHandler*>(mCanvasProps.at(i)->getPointsHandler().get());
        if (!handler)
            continue;
        const auto segment = handler->getNormalSegment(absPos, invScale);
        if (segment.isValid())
            return segment;
    }
    return NormalSegment();
}

void BoundingBox::selectAndAddContainedPointsToList(const QRectF& absRect,
                                                    const std::function<void(MovablePoint*)>& adder,
                                                    const CanvasMode mode)
{
    for (const auto prop : mCanvasProps) {
        if (const auto& handler = prop->getPointsHandler())
            handler->addInRectForSelection(absRect, adder, mode);
    }
}

void BoundingBox::selectAllCanvasPts(const std::function<void(MovablePoint*)>& adder,
                                     const CanvasMode mode)
{
    for (const auto prop : mCanvasProps) {
        if (const auto& handler = prop->getPointsHandler())
            handler->addAllPointsToSelection(adder, mode);
    }
}

bool BoundingBox::relPointInsidePath(const QPointF& relPos) const
{
    // The position is rounded to whole units first, and QRectF counts its edges as inside. With a
    // right edge at 10, x = 10.4 rounds to 10 and hits, while 10.6 rounds to 11 and misses.
    return mRelRect.contains(QPointF(qRound(relPos.x()), qRound(relPos.y())));
}

bool BoundingBox::absPointInsidePath(const QPointF& absPos)
{
    return relPointInsidePath(mapAbsPosToRel(absPos));
}

BoundingBox* BoundingBox::getBoxAtFromAllDescendents(const QPointF& absPos)
{
    return absPointInsidePath(absPos) ? this : nullptr;
}

QRectF BoundingBox::getAbsBoundingRect() const
{
    // mapRect returns the upright rectangle around the mapped corners, so a rotated box gets
    // larger bounds: a 10 by 10 square turned by 45 degrees measures about 14.1 by 14.1.
    return getTotalTransform().mapRect(mRelRect);
}

bool BoundingBox::isContainedIn(const QRectF& absRect) const
{
    return absRect.contains(getAbsBoundingRect());
}

void BoundingBox::drawHoveredSk(kCanvas* const canvas, const float invScale)
{
    drawHoveredPathSk(canvas, mBoundingPath, invScale);
}

void BoundingBox::drawHoveredPathSk(kCanvas* const canvas, const kPath& path, const float invScale)
{
    canvas->save();
    // The path is transformed instead of the canvas, so the box's own scale does not thicken or
    // thin the stroke.
    const kPath mapped = path.transformed(toSkMatrix(getTotalTransform()));
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::stroke);
    // Black goes first at twice the width and red covers its middle. At invScale 0.5 the lines are
    // 1 and 0.5 wide, leaving 0.25 of black on each side; in the other order the red would be
    // hidden.
    paint.setStrokeWidth(2 * invScale);
    paint.setColor(QColor(0, 0, 0));
    canvas->drawPath(mapped, paint);
    paint.setStrokeWidth(invScale);
    paint.setColor(QColor(255, 0, 0));
    canvas->drawPath(mapped, paint);
    canvas->restore();
}

void BoundingBox::drawBoundingRect(kCanvas* const canvas, const float invScale)
{
    SkiaHelpers::drawOutlineOverlay(canvas, mBoundingPath, invScale,
                                    toSkMatrix(getTotalTransform()), true,
                                    kSizesUI::widget.get() * 0.25f, QColor(255, 255, 255));
}

// Each axis is settled on its own, and an axis without a flag keeps an offset of 0. If several
// flags of one axis are set, left comes before centre and right, and top before centre and bottom.
// Geometry with its left edge at 30, aligned left to 10, moves by -20.
void BoundingBox::alignGeometry(const QRectF& geometry, const Qt::Alignment align, const QRectF& to)
{
    QPointF by;
    if (align & Qt::AlignLeft)
        by.setX(to.left() - geometry.left());
    else if (align & Qt::AlignHCenter)
        by.setX(to.center().x() - geometry.center().x());
    else if (align & Qt::AlignRight)
        by.setX(to.right() - geometry.right());
    if (align & Qt::AlignTop)
        by.setY(to.top() - geometry.top());
    else if (align & Qt::AlignVCenter)
        by.setY(to.center().y() - geometry.center().y());
    else if (align & Qt::AlignBottom)
        by.setY(to.bottom() - geometry.bottom());
    // Leaves before a transform is started, so a box already in place, or a call without flags,
    // goes through no start and finish.
    if (by.isNull())
        return;
    startPosTransform();
    moveByAbs(by);
    finishTransform();
}

void BoundingBox::alignGeometry(const Qt::Alignment align, const QRectF& to)
{
    alignGeometry(getAbsBoundingRect(), align, to);
}

void BoundingBox::alignPivot(const Qt::Alignment align, const QRectF& to)
{
    // The pivot is passed as a rectangle of zero size, whose edges and centre coincide, so the
    // point itself lands on the chosen edge or centre. The whole box moves with it; the pivot is
    // not shifted within the box.
    alignGeometry(QRectF(getPivotAbsPos(), QSizeF(0, 0)), align, to);
}
