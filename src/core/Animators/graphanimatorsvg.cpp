#include "graphanimator.h"

#include "Segments/pointhelpers.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"

#include <QDomElement>

// SVG of an animator's keys: each key segment, cut to the written range and split at its
// value extremes, becomes spline-timed steps whose key splines are the pieces' normalised
// Bezier curves.

namespace {

QString number(const double value)
{
    return QString::number(value, 'g', 6);
}

// The lists of one animation element, kept in step.
struct SplineSteps
{
    QStringList values;
    QStringList keyTimes;
    QStringList keySplines;
    double lastTime = -1;

    void add(const QString& spline, const double time, const QString& value)
    {
        if (!values.isEmpty())
            keySplines << spline;
        keyTimes << number(time);
        values << value;
        lastTime = time;
    }
};

const QString sLinearSpline = QStringLiteral("0 0 1 1");

// The piece's spline: the normalised controls, a falling value mirrored so that the
// spline still rises from 0 to 1.
QString splineOf(const qCubicSegment1D& frames, const qCubicSegment1D& values)
{
    const qCubicSegment1D x = frames.normalized();
    const qCubicSegment1D y = values.normalized();
    const bool falling = values.p0() > values.p1();
    const double y1 = falling ? 1 - y.c1() : y.c1();
    const double y2 = falling ? 1 - y.c2() : y.c2();
    return QString("%1 %2 %3 %4")
        .arg(x.c1(), 0, 'g', 6)
        .arg(y1, 0, 'g', 6)
        .arg(x.c2(), 0, 'g', 6)
        .arg(y2, 0, 'g', 6);
}

} // namespace

void GraphAnimator::graph_saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                                  const QString& attrName,
                                  const std::function<QString(int)>& valueFunc,
                                  const bool transform, const QString& type) const
{
    const iValueRange& absRange = exp.absRange();
    const int duration = absRange.span() - 1;
    const int relMin = prp_absFrameToRelFrame(absRange.min);
    // successive static transform components add up in one attribute
    const auto writeStatic = [&]() {
        QString value = valueFunc(range.min);
        if (transform)
            value = parent.attribute(attrName) + " " + type + "(" + value + ")";
        parent.setAttribute(attrName, value.trimmed());
    };
    const iValueRange identical = prp_getIdenticalRelRange(range.min);
    const bool constant = identical.inRange(range.min) && identical.inRange(range.max);
    if (constant || duration <= 0 || anim_getKeyCount() < 2)
        return writeStatic();
    const auto keyTime = [relMin, duration](const double relFrame) {
        return qBound(0., (relFrame - relMin) / duration, 1.);
    };
    // key times lie in 0 to 1 and rise: a segment starting before the range is cut there
    const int first = qMax(range.min, relMin);
    SplineSteps steps;
    bool stopped = false;
    for (int i = 0; i + 1 < anim_getKeyCount() && !stopped; i++) {
        const auto startKey = anim_getKeyAtIndex<GraphKey>(i);
        const auto endKey = anim_getKeyAtIndex<GraphKey>(i + 1);
        const int startFrame = startKey->getRelFrame();
        const int endFrame = endKey->getRelFrame();
        if (endFrame <= first)
            continue;
        qCubicSegment1D frames = getGraphXSegment(startKey, endKey);
        qCubicSegment1D values = getGraphYSegment(startKey, endKey);
        if (steps.values.isEmpty()) {
            const int from = qMax(startFrame, first);
            if (startFrame < first) {
                double t = 0;
                frames = gDividedAtX(frames, first, &t).second;
                values = values.dividedAtT(t).second;
            }
            if (keyTime(from) > 0)
                steps.add(QString(), 0, valueFunc(first));
            steps.add(sLinearSpline, keyTime(from), valueFunc(from));
        }
        const int cut = qMin(endFrame, range.max);
        if (cut < endFrame) {
            double t = 1;
            frames = gDividedAtX(frames, cut, &t).first;
            values = values.dividedAtT(t).first;
        }
        for (const auto& piece : splitSegmentOnExtremas(frames, values)) {
            const double end = piece.first.p1();
            // the nearest frame: a cut end comes back a hair short of its whole frame
            steps.add(splineOf(piece.first, piece.second), keyTime(end), valueFunc(qRound(end)));
        }
        stopped = endFrame >= range.max;
    }
    // every key lies before the range
    if (steps.values.isEmpty())
        return writeStatic();
    // the last value holds to the end of the export; a piece cut there ends a hair short
    if (steps.lastTime < 1 - 1e-6)
        steps.add(sLinearSpline, 1, valueFunc(qMin(range.max, relMin + duration)));

    auto anim = exp.createElement(transform ? "animateTransform" : "animate");
    anim.setAttribute("attributeName", attrName);
    if (!type.isEmpty())
        anim.setAttribute("type", type);
    anim.setAttribute("dur", number(duration / exp.fps()) + "s");
    anim.setAttribute("calcMode", "spline");
    anim.setAttribute("values", steps.values.join(';'));
    anim.setAttribute("keyTimes", steps.keyTimes.join(';'));
    anim.setAttribute("keySplines", steps.keySplines.join(';'));
    SvgExportHelpers::assignLoop(anim, exp.loop());
    parent.appendChild(anim);
}
