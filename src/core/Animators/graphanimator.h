#ifndef GRAPHANIMATOR_H
#define GRAPHANIMATOR_H

#include "Segments/qcubicsegment1d.h"
#include "animator.h"
#include "graphkey.h"

#include <QDebug>
#include <QPainterPath>
#include <QVector>

#include <functional>
#include <limits>

class QDomElement;
class SvgExporter;

// An animator whose value between keys follows the keys' Bezier graph.
class GraphAnimator : public Animator
{
    Q_OBJECT
protected:
    explicit GraphAnimator(const QString& name);

public:
    struct GraphPath
    {
        QPainterPath fPath;
        iValueRange fRange;
    };

    virtual void graph_getValueConstraints(GraphKey* key, QrealPointType type, qreal& minValue,
                                           qreal& maxValue) const = 0;
    virtual std::pair<qreal, qreal> graph_getMinAndMaxValues() const;
    virtual std::pair<qreal, qreal> graph_getMinAndMaxValuesBetweenFrames(int startFrame,
                                                                          int endFrame) const;
    virtual qreal graph_clampGraphValue(qreal value) { return value; }
    virtual QPainterPath graph_getPathForSegment(const GraphKey* prevKey,
                                                 const GraphKey* nextKey) const;
    // The graph value at a frame before the first key or past the last (nearest is the key
    // on that side, null without keys). Here the graph value is a frame, and time outside
    // the keys runs unchanged: the diagonal frame = value.
    virtual qreal graph_valueOutsideKeys(qreal relFrame, const GraphKey* nearest) const;

    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;

protected:
    void anim_afterKeyAdded(Key* key) override;
    void anim_afterKeyRemoved(Key* key) override;

    // Folds the graph values of the keys and their handles into low and high, for the
    // keys whose absolute frame lies in [startFrame, endFrame]; false when none does.
    bool graph_foldKeyValueBounds(qreal& low, qreal& high,
                                  int startFrame = std::numeric_limits<int>::min(),
                                  int endFrame = std::numeric_limits<int>::max()) const;

public:
    std::pair<int, int> graph_relFrameRangeToGraphPathIdRange(const iValueRange& range) const;
    void graph_updateKeysPath(const iValueRange& relFrameRange);
    void graph_constrainCtrlsFrameValues();
    // the same for the keys at indices first to last only
    void graph_constrainCtrlsFrameValues(int first, int last);
    void graph_adjustCtrlsForKeyAdd(GraphKey* key);
    qreal graph_prevKeyWeight(const GraphKey* prevKey, const GraphKey* nextKey, qreal frame) const;
    void graph_getFrameConstraints(GraphKey* key, QrealPointType type, qreal& minMoveFrame,
                                   qreal& maxMoveFrame) const;
    void graph_getFrameValueConstraints(GraphKey* key, QrealPointType type, qreal& minMoveFrame,
                                        qreal& maxMoveFrame, qreal& minMoveValue,
                                        qreal& maxMoveValue) const;
    QrealPoint* graph_getPointAt(qreal value, qreal frame, qreal pixelsPerFrame,
                                 qreal pixelsPerValue);
    void gAddKeysInRectToList(const QRectF& frameValueRect, QList<GraphKey*>& keys);
    void graph_getSelectedSegments(QList<QList<GraphKey*>>& segments);
    void graph_drawKeysPath(QPainter* p, const QColor& paintColor,
                            const iValueRange& absFrameRange);
    void graph_setCtrlsModeForSelectedKeys(CtrlsMode mode);
    void graph_enableCtrlPtsForSelected();
    void graph_startSelectedKeysTransform();
    void graph_finishSelectedKeysTransform();
    void graph_cancelSelectedKeysTransform();
    void graph_changeSelectedKeysFrameAndValueStart(const QPointF& frameValueChange);
    void graph_changeSelectedKeysFrameAndValue(const QPointF& frameValueChange);

    const QVector<GraphPath>& graph_getPaths() const;

    // SVG: one attribute of parent over the relative frames of range, a plain value when
    // it holds, else an animation with the keys' spline timing. With transform, a static
    // value is appended to the attribute as type(value).
    void graph_saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                       const QString& attrName, const std::function<QString(int)>& valueFunc,
                       bool transform = false, const QString& type = QString()) const;

private:
    void ensureKeyPaths();

    // the graph's segments between keys, their paths made when first drawn; empty
    // until needed, standing for the one segment over the whole range
    QVector<GraphPath> mKeyPaths;
};

qCubicSegment1D getGraphXSegment(const GraphKey* prevKey, const GraphKey* nextKey);
qCubicSegment1D getGraphYSegment(const GraphKey* prevKey, const GraphKey* nextKey);
QList<std::pair<qCubicSegment1D, qCubicSegment1D>>
splitSegmentOnExtremas(const qCubicSegment1D& xSeg, const qCubicSegment1D& ySeg);
QDebug operator<<(QDebug out, const qCubicSegment1D& seg);

#endif // GRAPHANIMATOR_H
