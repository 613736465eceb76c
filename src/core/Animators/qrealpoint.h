/*
 * Declares the handle through which the graph editor moves a key or one of its two control points.
 * A drag calls startTransform, then moveBy with offsets from the saved position, then
 * finishTransform. The other setters take target positions instead.
 */
#ifndef QREALPOINT_H
#define QREALPOINT_H

#include "smartPointers/stdselfref.h"

#include <QPointF>

class QPainter;
class QColor;
class GraphKey;

enum class QrealPointType : short
{
    // The type picks which of the key's three positions the point's getters and setters reach.
    c0Pt,
    keyPt,
    c1Pt
};

// A draggable point of the graph editor: the key point or a handle of a graph key.
class QrealPoint : public StdSelfRef
{
public:
    QrealPoint(QrealPointType type, GraphKey* parentKey, qreal radius);

    qreal getRelFrame() const;
    void setRelFrame(qreal frame);
    qreal getAbsFrame() const;
    void setAbsFrame(qreal frame);
    qreal getValue() const;
    void setValue(qreal value);
    bool isSelected() const;
    void setSelected(bool selected) { mIsSelected = selected; }
    bool isEnabled() const;
    bool isHovered() const { return mHovered; }
    void setHovered(bool hovered) { mHovered = hovered; }
    QPointF getSavedFrameAndValue() const;
    qreal getSavedFrame() const { return getSavedFrameAndValue().x(); }
    qreal getSavedValue() const { return getSavedFrameAndValue().y(); }

    void startTransform();
    void finishTransform();
    void setFrameAndValue(qreal relFrame, qreal value, qreal pixelsPerFrame, qreal pixelsPerValue);
    void moveTo(qreal absFrame, qreal value, qreal pixelsPerFrame, qreal pixelsPerValue);
    void moveBy(qreal frameInc, qreal valueInc, qreal pixelsPerFrame, qreal pixelsPerValue);
    bool isNear(qreal absFrame, qreal value, qreal pixelsPerFrame, qreal pixelsPerValue) const;
    void draw(QPainter* p, const QColor& paintColor);

    QrealPointType getType() const { return mType; }
    GraphKey* getParentKey() const { return mParentKey; }
    qreal getRadius() const { return mRadius; }
    bool isKeyPoint() const { return mType == QrealPointType::keyPt; }
    bool isC0Pt() const { return mType == QrealPointType::c0Pt; }
    bool isC1Pt() const { return mType == QrealPointType::c1Pt; }

private:
    // Used for handles only; a key point reports its key's selection.
    bool mIsSelected = false;
    bool mHovered = false;
    QrealPointType mType;
    // Not owned and used without a null check, so the key must exist for as long as the point is
    // used.
    GraphKey* mParentKey;
    // In screen pixels: isNear compares it with distances already multiplied by the pixel scales.
    qreal mRadius;
};

#endif // QREALPOINT_H
