/*
 * Turns a list of colour animators into evenly spread Qt gradient stops. The stops of the current
 * frame are cached, and rebuilt on a frame change and after loading; the first and last colour
 * come from that cache. Asking for the stops of a given frame builds a separate list and leaves
 * the cache alone.
 */
#include "gradient.h"

#include "exceptions.h"
#include "svgexporter.h"

Gradient::Gradient() : DynamicComplexAnimator("gradient")
{
    // made first, so that the cache is fresh for every later handler
    connect(this, &Property::prp_currentFrameChanged, this, &Gradient::updateQGradientStops);
}

void Gradient::prp_readProperty_impl(kReadStream& src)
{
    // a stop's colour record holds its mode at least
    const int count = src.readCount(sizeof(int), "gradient stop");
    for (int i = 0; i < count; i++) {
        // Taken before the record is parsed, so the place to resume is known even if parsing
        // throws at once.
        const auto future = src.readFuturePos();
        try {
            const auto stop = SelfRef::sCreate<ColorAnimator>(QStringLiteral("color"));
            stop->prp_readProperty(src);
            // Inserted only once it has been read whole, so a failed record leaves no half-read
            // colour in the list.
            readInsert(stop);
        } catch (const std::exception& e) {
            // the stop's record ends at its future position; the others still read
            src.seek(future);
            gPrintExceptionCritical(e);
        }
    }
    updateQGradientStops();
}

void Gradient::addColor(const QColor& color)
{
    const auto stop = SelfRef::sCreate<ColorAnimator>(QStringLiteral("color"));
    stop->setColor(color);
    addChild(stop);
}

ColorAnimator* Gradient::stopAt(int index) const
{
    // Callers use the result at once, so the index must lie within the list; getColorAt checks
    // that first.
    return ca_getChildAt<ColorAnimator>(index);
}

QColor Gradient::getColorAt(int index) const
{
    if (index < 0 || index >= ca_getNumberOfChildren())
        return Qt::black;
    return stopAt(index)->getColor();
}

void Gradient::replaceColor(int index, const QColor& color)
{
    stopAt(index)->setColor(color);
}

void Gradient::startColorIdTransform(int index)
{
    stopAt(index)->prp_startTransform();
}

QVector<qreal> Gradient::sStopPositions(int count)
{
    QVector<qreal> result;
    result.reserve(count);
    // Five stops give a step of 0.25. A single stop gets step 0, which avoids dividing by zero and
    // puts it at 0.
    const qreal inc = count > 1 ? 1. / (count - 1) : 0;
    qreal pos = 0;
    for (int i = 0; i < count; i++) {
        // Rounding in the running sum can carry the last position slightly past 1, outside what a
        // gradient stop may have.
        result << qBound(0., pos, 1.);
        pos += inc;
    }
    return result;
}

void Gradient::updateQGradientStops()
{
    mQGradientStops.clear();
    const auto positions = sStopPositions(ca_getNumberOfChildren());
    for (int i = 0; i < positions.count(); i++)
        mQGradientStops.append({positions.at(i), stopAt(i)->getColor()});
}

QGradientStops Gradient::getQGradientStops(qreal relFrame) const
{
    QGradientStops result;
    const auto positions = sStopPositions(ca_getNumberOfChildren());
    for (int i = 0; i < positions.count(); i++)
        result.append({positions.at(i), stopAt(i)->getColor(relFrame)});
    return result;
}

QColor Gradient::getFirstQGradientStopQColor() const
{
    if (mQGradientStops.isEmpty())
        return Qt::black;
    return mQGradientStops.first().second;
}

QColor Gradient::getLastQGradientStopQColor() const
{
    if (mQGradientStops.isEmpty())
        return Qt::black;
    return mQGradientStops.last().second;
}

void Gradient::saveSVG(SvgExporter& exp) const
{
    auto gradient = exp.createElement("linearGradient");
    const int count = ca_getNumberOfChildren();
    // A gradient without stops is exported as plain black, the same colour the getters return for
    // an empty list.
    if (count == 0) {
        auto stop = exp.createElement("stop");
        stop.setAttribute("offset", 0);
        stop.setAttribute("stop-color", "black");
        gradient.appendChild(stop);
    }
    for (int i = 0; i < count; i++) {
        auto stop = exp.createElement("stop");
        // The cast keeps the division from being done in integers: three stops give 0, 0.5 and 1.
        // A lone stop would otherwise divide zero by zero.
        const qreal offset = count == 1 ? 0 : qreal(i) / (count - 1);
        stop.setAttribute("offset", offset);
        stopAt(i)->saveColorSVG(exp, stop, exp.absRange(), "stop-color");
        gradient.appendChild(stop);
    }
    gradient.setAttribute("id", exp.defId("gradient", this));
    exp.defs().appendChild(gradient);
}
