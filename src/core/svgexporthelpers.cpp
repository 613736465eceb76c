/*
 * Builds the SVG fragments that element writers share: visibility and value switches as "animate"
 * elements, embedded PNG definitions and path text. The exporter passed in supplies the document
 * that creates the elements, the definitions that images go to, and the frame range and rate that
 * give an animation its length. Key times are fractions of that range, and assignLoop() settles
 * for both kinds of animation what happens after the last key. A writer that depends on a longer
 * save starts it with startSaver() and gets back the task to wait for.
 */
#include "svgexporthelpers.h"

#include "Graphics/kpath.h"
#include "Private/Tasks/complextask.h"
#include "Private/Tasks/taskscheduler.h"
#include "simplemath.h"
#include "svgexporter.h"

#include <QBuffer>
#include <QImage>

void SvgExportHelpers::assignLoop(QDomElement& animation, const bool loop)
{
    if (loop)
        animation.setAttribute("repeatCount", "indefinite");
    else
        animation.setAttribute("fill", "freeze");
}

void SvgExportHelpers::assignVisibility(SvgExporter& exp, QDomElement& ele,
                                        const iValueRange& absRange)
{
    const iValueRange& expRange = exp.absRange();
    if (absRange.inRange(expRange.min) && absRange.inRange(expRange.max))
        return;
    const int duration = expRange.span() - 1;
    const bool outside = absRange.max < expRange.min || absRange.min > expRange.max;
    // A duration of 0 has to leave here as well, since the key times below are divided by it.
    if (duration <= 0 || outside) {
        // shown on no exported frame
        ele.setAttribute("visibility", "hidden");
        return;
    }
    // key times outside [0, 1] would make the animation invalid
    const double begin = qBound(0., double(absRange.min - expRange.min) / duration, 1.);
    // The range's last frame is itself shown, so the element hides one frame later. With a
    // duration of 10 and a range from 2 to 5 frames after the export's start, begin is 0.2 and end
    // is (5 + 1) / 10 = 0.6.
    const double end = qBound(0., double(absRange.max - expRange.min + 1) / duration, 1.);
    QString values;
    QString keyTimes;
    // Key times have to run from 0 to 1, so a hidden key fills whichever end the range does not
    // reach: begin 0.2 and end 0.6 give "hidden;visible;hidden;hidden" at "0;0.2;0.6;1".
    if (!isZero6Dec(begin)) {
        values = "hidden;";
        keyTimes = "0;";
    }
    values += "visible;hidden";
    keyTimes += QString::number(begin, 'g', 6) + ";" + QString::number(end, 'g', 6);
    if (!isOne6Dec(end)) {
        values += ";hidden";
        keyTimes += ";1";
    }
    auto anim = exp.createElement("animate");
    anim.setAttribute("attributeName", "visibility");
    anim.setAttribute("keyTimes", keyTimes);
    anim.setAttribute("values", values);
    anim.setAttribute("dur", QString::number(duration / exp.fps(), 'g', 6) + "s");
    assignLoop(anim, exp.loop());
    // The base value holds wherever the animation does not apply, so a viewer that ignores
    // animations leaves the element hidden.
    ele.setAttribute("visibility", "hidden");
    ele.appendChild(anim);
}

QByteArray asDataUri(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", -1))
        return QByteArray();
    return "data:image/png;base64," + png.toBase64();
}

void SvgExportHelpers::defImage(SvgExporter& exp, const QImage& image, const QString& id)
{
    auto element = exp.createElement("image");
    element.setAttribute("id", id);
    element.setAttribute("x", "0");
    element.setAttribute("y", "0");
    const QByteArray uri = asDataUri(image);
    // A picture that failed still gets its element, so links to the id keep a target.
    const bool encoded = !uri.isEmpty();
    element.setAttribute("width", encoded ? image.width() : 0);
    element.setAttribute("height", encoded ? image.height() : 0);
    if (encoded) {
        element.setAttribute("xlink:href", QString::fromLatin1(uri));
    } else {
        // one message for all of them: an export may embed many frames
        exp.reportOnce("Images that could not be encoded as PNG are empty in the SVG.");
    }
    exp.defs().appendChild(element);
}

void SvgExportHelpers::defImageOnce(SvgExporter& exp, const QImage& image, const QString& id)
{
    // Matches by id alone: the pictures are not compared, so the first one defined under an id
    // stays.
    for (auto each = exp.defs().firstChildElement("image"); !each.isNull();
         each = each.nextSiblingElement("image")) {
        if (each.attribute("id") == id)
            return;
    }
    defImage(exp, image, id);
}

QString SvgExportHelpers::timeText(const double value)
{
    return QString::number(value, 'g', 6);
}

// Each value list needs one entry per key time, as the two are padded and written side by side.
// The lists come by value, so the padding stays local.
void SvgExportHelpers::assignSwitches(SvgExporter& exp, QDomElement& element, QStringList keyTimes,
                                      QList<QPair<QString, QStringList>> attributes,
                                      const QStringList& discrete)
{
    if (keyTimes.isEmpty())
        return;
    for (const auto& [name, values] : qAsConst(attributes))
        element.setAttribute(name, values.first());
    if (keyTimes.count() < 2)
        return;
    // Pads the end, then the start: keys 0.25 and 0.5 with values a and b become 0, 0.25, 0.5 and
    // 1 with a, a, b and b. The comparison is of text, so an end key counts as present when
    // written exactly "1" or "0".
    if (keyTimes.last() != "1") {
        for (auto& attribute : attributes)
            attribute.second << attribute.second.last();
        keyTimes << "1";
    }
    if (keyTimes.first() != "0") {
        for (auto& attribute : attributes)
            attribute.second.prepend(attribute.second.first());
        keyTimes.prepend("0");
    }
    const QString dur = timeText((exp.absRange().max - exp.absRange().min) / exp.fps()) + "s";
    for (const auto& [name, values] : qAsConst(attributes)) {
        QDomElement animate = exp.createElement("animate");
        animate.setAttribute("attributeName", name);
        animate.setAttribute("dur", dur);
        animate.setAttribute("values", values.join(';'));
        animate.setAttribute("keyTimes", keyTimes.join(';'));
        if (discrete.contains(name))
            animate.setAttribute("calcMode", "discrete");
        assignLoop(animate, exp.loop());
        element.appendChild(animate);
    }
}

kTaskBase* SvgExportHelpers::startSaver(const QSharedPointer<ComplexTask>& saver)
{
    // The first step runs at once, so a saver that finishes in it never reaches the scheduler, and
    // null tells the caller there is nothing to wait for. Null is also the answer when no
    // scheduler exists.
    saver->nextStep();
    if (saver->done() || saver->getValue() >= saver->finishValue() || !TaskScheduler::sInstance)
        return nullptr;
    TaskScheduler::sInstance->addComplexTask(saver);
    return saver.get();
}

QString SvgExportHelpers::pathToSvgString(const kPath& path)
{
    QString text;
    const auto add = [&text](const char verb, const kPoint* pts, const int count) {
        text += QLatin1Char(verb);
        for (int i = 0; i < count; i++) {
            if (i > 0)
                text += QLatin1Char(' ');
            text += QString::number(pts[i].x, 'g', 6) + QLatin1Char(' ') +
                    QString::number(pts[i].y, 'g', 6);
        }
    };
    kPath::Iter iter(path);
    // For a line, quadratic or cubic, pts[0] is the point the segment starts from, which SVG
    // implies, so writing begins at pts + 1; a cubic fills all four entries. A line from (0, 0) to
    // (10, 5) adds "L10 5".
    kPoint pts[4];
    while (true) {
        switch (iter.next(pts)) {
        case kPath::Verb::move:
            add('M', pts, 1);
            break;
        case kPath::Verb::line:
            add('L', pts + 1, 1);
            break;
        case kPath::Verb::quad:
            add('Q', pts + 1, 2);
            break;
        case kPath::Verb::cubic:
            add('C', pts + 1, 3);
            break;
        case kPath::Verb::close:
            text += QLatin1Char('Z');
            break;
        case kPath::Verb::done:
            return text;
        }
    }
}
