/*
 * Turns an SVG document into a tree of boxes and returns its top box. A path or device is read to
 * bytes, the bytes are parsed to a DOM, and importDocument walks that. loadElement picks a loader
 * by tag and recurses through groups; each drawn element starts from its parent's attributes,
 * overrides them with its own, applies them to a new box and adds that to the parent. Gradients go
 * by id into tables shared by the whole import, and sWalk holds the top boxes and the skipped tags
 * while the walk runs. Failures leave as exceptions, after the gradients made so far are taken
 * back.
 */
#include "svgimporter.h"

#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/gradient.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/textbox.h"
#include "Graphics/kparsepath.h"
#include "XML/xmllimits.h"
#include "canvas.h"
#include "exceptions.h"
#include "simplemath.h"
#include "svgimportattributes.h"

#include <QDomDocument>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using ImportSVG::GradientCreator;

// Declared ahead because groups recurse: loadElement calls loadBoxesGroup, which calls
// loadChildren, which calls loadElement for each child.
void loadElement(const QDomElement& element, ContainerBox* parent,
                 const BoxSvgAttributes& parentAttributes, const GradientCreator& creator);

// The document's own group. Its first box is held apart until a second comes, so that a
// document of one top box, the common case, gives that box without it going into the
// group and out again, each a walk of its whole tree.
struct TopLevel
{
    // Not owned: importDocument holds the group and sets this before the walk starts.
    ContainerBox* root = nullptr;
    qsptr<BoundingBox> held;

    // Takes each top box in document order. With boxes A, B and C, A is held, B's arrival puts A
    // and then B into the group, and C goes straight in, so the stacking order is kept.
    void add(const qsptr<BoundingBox>& box)
    {
        // The count matters as well as held: once boxes have moved into the group, held is null
        // again, and a later box held then would be left out of the group.
        if (!held && root->getContainedBoxesCount() == 0) {
            held = box;
            return;
        }
        if (held)
            root->addContained(std::exchange(held, nullptr));
        root->addContained(box);
    }
};
// What one import keeps while it walks the document.
struct Walk
{
    TopLevel topLevel;
    // the tags of skipped elements that are drawing or hold some, each once, in document
    // order: what a document that gave nothing had to show
    QStringList skippedDrawing;

    // Both places have to be asked, since a document of one box leaves the group empty while that
    // box is held.
    bool madeNothing() const
    {
        return !topLevel.held && topLevel.root->getContainedBoxesCount() == 0;
    }
};
// the import's, while it runs (one at a time, on the GUI thread)
Walk* sWalk = nullptr;

// Every box made by the walk has to be added through here. One put directly into the document's
// group would go before the held box and upset the order.
template <typename T> void addBox(ContainerBox* const parent, const qsptr<T>& box)
{
    if (sWalk && parent == sWalk->topLevel.root)
        sWalk->topLevel.add(box);
    else
        parent->addContained(box);
}

// A group that got no boxes leaves its parent.
void dropEmptyGroup(const qsptr<ContainerBox>& group)
{
    // A held group has no parent yet, so letting go of it is enough; the caller's own pointer
    // keeps it alive until then.
    if (sWalk && sWalk->topLevel.held == group)
        sWalk->topLevel.held.reset();
    else
        group->removeFromParent_k();
}

// SVG's shapes, text and references to drawing, whether this import reads them or not
bool isDrawing(const QString& tag)
{
    static const QStringList tags = {"path", "polyline", "polygon", "rect",  "circle", "ellipse",
                                     "line", "text",     "tspan",   "image", "use"};
    return tags.contains(tag);
}

// Searches depth first, counting the element itself, and stops at the first drawing found.
bool holdsDrawing(const QDomElement& element)
{
    if (isDrawing(element.tagName()))
        return true;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (holdsDrawing(child))
            return true;
    }
    return false;
}

// An element the import does not read is passed over with what it holds.
void skip(const QDomElement& element)
{
    const QString tag = element.tagName();
    qDebug().noquote() << "Unrecognized tagName \"" + tag + "\"";
    // The tag is looked up before the subtree is searched, so a tag already listed costs no second
    // walk. Elements without drawing, such as a title, are only logged and never appear in an
    // error message.
    if (sWalk && !sWalk->skippedDrawing.contains(tag) && holdsDrawing(element))
        sWalk->skippedDrawing << tag;
}

// A shape at part opacity whose stroke lies over its fill fades the two together, as
// one picture, as SVG draws it: a layer of that opacity holds the shape, drawn opaque.
void addShape(ContainerBox* const parent, const qsptr<BoundingBox>& box,
              const BoxSvgAttributes& attributes)
{
    // Expects the attributes to have been applied to the box already, because the opacity they
    // gave it may be replaced below.
    const auto& fill = attributes.getFillAttributes();
    const auto& stroke = attributes.getStrokeAttributes();
    const bool overlapping = fill.getPaintType() != PaintType::none &&
                             stroke.getPaintType() != PaintType::none && stroke.getLineWidth() > 0;
    const double opacity = attributes.getOpacity();
    // With only a fill or only a stroke there is nothing to blend together, so the box keeps its
    // own opacity and no layer is made.
    if (!overlapping || !(opacity < 100))
        return addBox(parent, box);
    const auto layer = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
    layer->planCenterPivotPosition();
    layer->getBoxTransformAnimator()->setOpacity(opacity);
    // The layer now carries the fade. Left on the box too, it would count twice: 50 percent inside
    // a layer of 50 percent shows as 25 percent.
    box->getBoxTransformAnimator()->setOpacity(100);
    layer->addContained(box);
    addBox(parent, layer);
}

// Reads the points into the path; always true.
bool parsePolylineData(const QString& points, VectorPathSvgAttributes& attributes,
                       const bool closed)
{
    QVector<float> numbers;
    // QString's data ends in a null character, which is neither a space nor the start of a number,
    // so both loops stop there without checking a length, also for empty text.
    const QChar* position = points.constData();
    const auto skipSpaces = [&position]() {
        while (position->isSpace())
            position++;
    };
    skipSpaces();
    while (position->isDigit() || *position == '-' || *position == '+' || *position == '.') {
        const QChar* const before = position;
        numbers << float(readNumber(position));
        // a lone sign or dot reads nothing: stop rather than loop
        if (position == before)
            break;
        skipSpaces();
        // One comma at most is passed between numbers, so a second one in a row ends the list and
        // the points read up to there are kept.
        if (*position == ',')
            position++;
        skipSpaces();
    }
    kPath& path = attributes.path();
    // Numbers pair up as x and y, and an odd one at the end is dropped: five numbers give two
    // points.
    const int pointCount = numbers.count() / 2;
    for (int i = 0; i < pointCount; i++) {
        const kPoint point(numbers.at(2 * i), numbers.at(2 * i + 1));
        if (i == 0) {
            path.moveTo(point);
            continue;
        }
        const kPoint start(numbers.at(0), numbers.at(1));
        // A last point that returns to the first closes the contour instead of adding a node on
        // top of it. The points 0,0 10,0 10,10 0,0 become a move, two lines and a close, for a
        // polyline as well as a polygon.
        if (i == pointCount - 1 && std::abs(point.x - start.x) < 0.001f &&
            std::abs(point.y - start.y) < 0.001f) {
            path.close();
            return true;
        }
        path.lineTo(point);
    }
    if (closed && pointCount > 0)
        path.close();
    return true;
}

void addVectorPath(ContainerBox* const parent, VectorPathSvgAttributes& attributes)
{
    // An empty path makes no box, so a polyline without readable points leaves nothing behind and
    // can let its group be dropped as empty.
    if (attributes.path().isEmpty())
        return;
    const auto box = SelfRef::sCreate<SmartVectorPath>();
    box->planCenterPivotPosition();
    attributes.apply(box.get());
    addShape(parent, box, attributes);
}

void loadVectorPath(const QDomElement& element, ContainerBox* const parent,
                    VectorPathSvgAttributes& attributes)
{
    // Path data that does not parse costs only this element; the walk goes on with the next.
    if (!kParsePath::FromSVGString(element.attribute("d").toUtf8(), &attributes.path()))
        return;
    addVectorPath(parent, attributes);
}

void loadPolyline(const QDomElement& element, ContainerBox* const parent,
                  VectorPathSvgAttributes& attributes, const bool closed)
{
    parsePolylineData(element.attribute("points"), attributes, closed);
    addVectorPath(parent, attributes);
}

double lengthAttribute(const QDomElement& element, const QString& name)
{
    return readLength(element.attribute(name));
}

// The attributes come as a copy, since the rectangle's bounds are added to them before they are
// applied.
void loadRect(const QDomElement& element, ContainerBox* const parent, BoxSvgAttributes attributes)
{
    const double x = lengthAttribute(element, "x");
    const double y = lengthAttribute(element, "y");
    const double width = lengthAttribute(element, "width");
    const double height = lengthAttribute(element, "height");
    const QString rxText = element.attribute("rx");
    const QString ryText = element.attribute("ry");
    const double rx = readLength(rxText);
    const double ry = readLength(ryText);
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->planCenterPivotPosition();
    box->setTopLeftPos(QPointF(x, y));
    box->setBottomRightPos(QPointF(x + width, y + height));
    // A radius given alone serves for both axes: rx of 5 without ry rounds by 5 and 5, and the
    // same holds for ry alone. The test is on the text, not the number, so a written ry of 0 still
    // counts as given.
    if (ryText.isEmpty()) {
        box->setXRadius(rx);
        box->setYRadius(rx);
    } else if (!rxText.isEmpty()) {
        box->setXRadius(rx);
        box->setYRadius(ry);
    } else {
        box->setXRadius(ry);
        box->setYRadius(ry);
    }
    // The bounds have to be set before apply, which needs them to place a gradient given in units
    // of the shape's box.
    attributes.setObjectBounds(QRectF(x, y, width, height));
    attributes.apply(box.get());
    addShape(parent, box, attributes);
}

// Serves both circle and ellipse without looking at the tag. An r wins over rx and ry, a single rx
// or ry is used for both axes, and with none of the three no box is made.
void loadCircle(const QDomElement& element, ContainerBox* const parent, BoxSvgAttributes attributes)
{
    const QString r = element.attribute("r");
    const QString rxText = element.attribute("rx");
    const QString ryText = element.attribute("ry");
    double rx;
    double ry;
    if (!r.isEmpty()) {
        rx = ry = readLength(r);
    } else if (!rxText.isEmpty()) {
        rx = readLength(rxText);
        ry = ryText.isEmpty() ? rx : readLength(ryText);
    } else if (!ryText.isEmpty()) {
        rx = ry = readLength(ryText);
    } else {
        return;
    }
    // A radius that is zero to four decimals draws nothing, so the element is left out before a
    // box is created.
    if (isZero4Dec(rx) || isZero4Dec(ry))
        return;
    const auto box = SelfRef::sCreate<Circle>();
    box->setHorizontalRadius(rx);
    box->setVerticalRadius(ry);
    const QPointF centre(lengthAttribute(element, "cx"), lengthAttribute(element, "cy"));
    box->setCenter(centre);
    box->planCenterPivotPosition();
    // The box around the centre, from its top left to its bottom right: centre 50,40 with radii 20
    // and 10 gives 30,30 to 70,50.
    attributes.setObjectBounds(QRectF(centre - QPointF(rx, ry), centre + QPointF(rx, ry)));
    attributes.apply(box.get());
    addShape(parent, box, attributes);
}

void loadText(const QDomElement& element, ContainerBox* const parent,
              const BoxSvgAttributes& attributes)
{
    const auto box = SelfRef::sCreate<TextBox>();
    box->planCenterPivotPosition();
    box->moveByRel(QPointF(lengthAttribute(element, "x"), lengthAttribute(element, "y")));
    // QDomElement::text joins the text of everything inside the element, so markup nested in a
    // tspan adds its words to this one box and gets no box of its own.
    box->setCurrentValue(element.text());
    attributes.apply(box.get());
    addShape(parent, box, attributes);
}

void loadChildren(const QDomElement& element, ContainerBox* const container,
                  const BoxSvgAttributes& attributes, const GradientCreator& creator)
{
    // Only elements are visited; text and comments between them are stepped over.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        loadElement(child, container, attributes, creator);
    }
}

// The kind of box is settled at creation from the opacity, so the attributes must be complete
// before this is called. Default attributes are at full opacity and give a plain group.
qsptr<ContainerBox> newGroup(const BoxSvgAttributes& attributes)
{
    // a group drawn at part opacity composites as one, which only a layer does
    const bool composited = attributes.getOpacity() < 100;
    const auto group =
        SelfRef::sCreate<ContainerBox>(composited ? kBoxType::layer : kBoxType::group);
    group->planCenterPivotPosition();
    attributes.apply(group.get());
    return group;
}

// The element's children go to a new group, or to the parent itself when the element has
// a single child node, no transform and full opacity.
void loadBoxesGroup(const QDomElement& element, ContainerBox* const parent,
                    const BoxSvgAttributes& attributes, const GradientCreator& creator,
                    qsptr<ContainerBox>* const made)
{
    // Going without a group loses no paint or font, because children inherit those through their
    // attributes. Transform and opacity are not inherited and need a box to carry them, hence the
    // conditions below. The count takes in nodes of every kind, so one shape beside a comment
    // still gets a group.
    ContainerBox* container = parent;
    if (element.childNodes().count() > 1 || attributes.hasTransform() ||
        attributes.getOpacity() < 100) {
        const auto group = newGroup(attributes);
        // The group joins its parent before its children are loaded, which gives it its place in
        // the order even if it turns out empty; the caller then removes it through made, which
        // stays null when no group was needed.
        addBox(parent, group);
        container = group.get();
        *made = group;
    }
    loadChildren(element, container, attributes, creator);
}

// A stop's offset, a number or a percentage, within 0..1.
double stopOffset(const QString& text)
{
    const QString trimmed = text.trimmed();
    const double value = trimmed.endsWith('%') ? readNumber(trimmed) / 100 : readNumber(trimmed);
    // Out of range offsets are pulled in: 25% gives 0.25, 1.5 gives 1 and -0.2 gives 0.
    return qBound(0., value, 1.);
}

// The gradient's stops lie evenly spread: the fewest of them that place every offset
// within a fifth of a percent, their colours taken between the given stops.
void addPlacedStops(const QVector<QPair<double, QColor>>& stops, Gradient* const gradient)
{
    // Spreading needs two stops at least, as the step divides by the count less one. One stop
    // gives its plain colour, none leaves the gradient without colours.
    if (stops.count() < 2) {
        for (const auto& stop : stops)
            gradient->addColor(stop.second);
        return;
    }
    constexpr int maxCount = 101;
    // Tries ever finer even grids. Offsets 0, 0.25 and 1 fail with three stops (step 0.5) and four
    // (step 0.333) and fit with five (step 0.25). If nothing fits, 101 stops are used, which puts
    // each offset within 0.005 of one. A gradient that already has 101 stops or more keeps its own
    // count.
    int count = stops.count();
    for (; count < maxCount; count++) {
        const double step = 1. / (count - 1);
        const bool placed = std::all_of(stops.begin(), stops.end(), [step](const auto& stop) {
            // The offset measured in steps, its distance to the nearest whole step, and that
            // distance turned back into an offset.
            return std::abs(stop.first / step - std::round(stop.first / step)) * step < 0.002;
        });
        if (placed)
            break;
    }
    // Needs the stops in rising order of offset, which loadStops sees to. Where two stops share an
    // offset as a hard edge, a sample exactly there takes the colour of the earlier one, and
    // samples past it mix from the later one.
    const auto colourAt = [&stops](const double at) {
        if (at <= stops.first().first)
            return stops.first().second;
        for (int i = 1; i < stops.count(); i++) {
            const auto& a = stops.at(i - 1);
            const auto& b = stops.at(i);
            if (at > b.first)
                continue;
            const double span = b.first - a.first;
            // How far the sample lies between its two stops: 0.5 between stops at 0.25 and 1 gives
            // a third, so black to white comes out as a third of white.
            const double t = span > 0 ? (at - a.first) / span : 1;
            const auto mix = [t](const double x, const double y) { return x + (y - x) * t; };
            return QColor::fromRgbF(
                mix(a.second.redF(), b.second.redF()), mix(a.second.greenF(), b.second.greenF()),
                mix(a.second.blueF(), b.second.blueF()), mix(a.second.alphaF(), b.second.alphaF()));
        }
        return stops.last().second;
    };
    for (int i = 0; i < count; i++)
        gradient->addColor(colourAt(double(i) / (count - 1)));
}

void loadStops(const QDomElement& element, Gradient* const gradient)
{
    QVector<QPair<double, QColor>> stops;
    for (QDomElement stop = element.firstChildElement("stop"); !stop.isNull();
         stop = stop.nextSiblingElement("stop")) {
        QList<SvgAttribute> style;
        extractSvgAttributes(stop.attribute("style"), &style);
        QString stopColor;
        QString stopOpacity;
        bool colorInStyle = false;
        bool opacityInStyle = false;
        // Notes that a property was present, not just its value, so that the style wins over the
        // attribute of the same name even when its value is empty. Among repeated entries the last
        // one counts.
        for (const SvgAttribute& entry : qAsConst(style)) {
            if (entry.fName == "stop-color") {
                stopColor = entry.fValue;
                colorInStyle = true;
            } else if (entry.fName == "stop-opacity") {
                stopOpacity = entry.fValue;
                opacityInStyle = true;
            }
        }
        if (!colorInStyle)
            stopColor = stop.attribute("stop-color");
        if (!opacityInStyle)
            stopOpacity = stop.attribute("stop-opacity");
        QColor color;
        // Qt's own names and hex forms are tried first, then the importer's parser for what Qt
        // does not know, and black stands in when neither reads it.
        color.setNamedColor(stopColor.trimmed());
        if (!color.isValid())
            toColor(stopColor, color);
        if (!color.isValid())
            color = Qt::black;
        // Replaces whatever alpha the colour had; without a stop-opacity that alpha stays.
        if (!stopOpacity.isEmpty())
            color.setAlphaF(qBound(0., readNumber(stopOpacity.trimmed()), 1.));
        // an offset below the one before it is raised to it
        const double offset = stopOffset(stop.attribute("offset"));
        // Keeps the offsets from falling, as the search in addPlacedStops relies on: 0.6 followed
        // by 0.4 is stored as 0.6 and 0.6.
        stops.append({stops.isEmpty() ? offset : qMax(offset, stops.last().first), color});
    }
    addPlacedStops(stops, gradient);
}

void loadGradient(const QDomElement& element, const GradientType type,
                  const GradientCreator& creator)
{
    const QString id = element.attribute("id");
    QString link = element.attribute("xlink:href");
    Gradient* gradient = nullptr;
    // A gradient that links to another shares its Gradient object, and with it the colours, and
    // reads no stops of its own. Only one without a link asks the creator for a new object. A link
    // to an id not met yet is noted under that id.
    if (!link.isEmpty()) {
        if (link.startsWith('#'))
            link.remove(0, 1);
        const auto found = SvgImportTables::sGradients.constFind(link);
        if (found != SvgImportTables::sGradients.constEnd())
            gradient = found->fGradient;
        else
            SvgImportTables::sPendingLinks[link] << id;
    } else {
        gradient = creator();
        loadStops(element, gradient);
    }
    // Gradients earlier in the document may have linked to this id before it was known. Their
    // entries are already in the table and get the shared object now.
    const auto waiting = SvgImportTables::sPendingLinks.constFind(id);
    if (waiting != SvgImportTables::sPendingLinks.constEnd()) {
        if (gradient) {
            for (const QString& waitingId : *waiting) {
                SvgGradient& entry = SvgImportTables::sGradients[waitingId];
                entry.fGradient = gradient;
                entry.fType = type;
            }
        } else {
            // this one waits itself: those waiting for it wait for what it waits for
            SvgImportTables::sPendingLinks[link] = *waiting;
        }
    }
    SvgGradient entry;
    entry.fGradient = gradient;
    entry.fType = type;
    // Anything but userSpaceOnUse, a missing attribute included, means fractions of the shape's
    // box.
    entry.fObjectUnits = element.attribute("gradientUnits") != "userSpaceOnUse";
    // SVG's defaults; a percentage is a fraction of the box in the shape's units
    const auto number = [&element](const char* name, const char* fallback) {
        const QString text = element.attribute(name, fallback).trimmed();
        if (text.endsWith('%'))
            return readNumber(text) / 100;
        return readLength(text);
    };
    if (type == GradientType::radial) {
        // the last stop lies at r from the centre
        const double r = number("r", "50%");
        entry.fStartPoint = QPointF(number("cx", "50%"), number("cy", "50%"));
        entry.fEndPoint = entry.fStartPoint + QPointF(r, 0);
    } else {
        // With nothing given, the line runs from 0,0 to 1,0, that is from left to right across the
        // shape's box.
        entry.fStartPoint = QPointF(number("x1", "0%"), number("y1", "0%"));
        entry.fEndPoint = QPointF(number("x2", "100%"), number("y2", "0%"));
    }
    entry.fTransform = getMatrixFromString(element.attribute("gradientTransform"));
    // Stored even while the gradient is still null, so that the id it waits for can fill it in
    // later; the points and the transform read here stay as they are then.
    SvgImportTables::sGradients[id] = entry;
}

template <typename Attributes>
Attributes elementAttributes(const QDomElement& element, const BoxSvgAttributes& parent)
{
    Attributes attributes;
    // The order matters: setParent first, then the element's own values over it. The other way
    // round, inherited paint would overwrite what the element says.
    attributes.setParent(parent);
    attributes.loadBoundingBoxAttributes(element);
    return attributes;
}

void loadElement(const QDomElement& element, ContainerBox* const parent,
                 const BoxSvgAttributes& parentAttributes, const GradientCreator& creator)
{
    const QString tag = element.tagName();
    if (tag == "defs") {
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            loadElement(child, parent, parentAttributes, creator);
        }
    } else if (tag == "linearGradient") {
        loadGradient(element, GradientType::linear, creator);
    } else if (tag == "radialGradient") {
        loadGradient(element, GradientType::radial, creator);
    } else if (tag == "path") {
        auto attributes = elementAttributes<VectorPathSvgAttributes>(element, parentAttributes);
        loadVectorPath(element, parent, attributes);
    } else if (tag == "polyline" || tag == "polygon") {
        auto attributes = elementAttributes<VectorPathSvgAttributes>(element, parentAttributes);
        loadPolyline(element, parent, attributes, tag == "polygon");
    } else if (tag == "g" || tag == "text") {
        // A text element is handled as a group because its words lie in tspan children, each of
        // which becomes a text box in it.
        const auto attributes = elementAttributes<BoxSvgAttributes>(element, parentAttributes);
        qsptr<ContainerBox> made;
        loadBoxesGroup(element, parent, attributes, creator, &made);
        // Checked after the children are done, and so from the inside out: a group left with
        // nothing but empty groups has lost them by now and goes as well.
        if (made && made->getContainedBoxesCount() == 0)
            dropEmptyGroup(made);
    } else if (tag == "circle" || tag == "ellipse") {
        loadCircle(element, parent, elementAttributes<BoxSvgAttributes>(element, parentAttributes));
    } else if (tag == "rect") {
        loadRect(element, parent, elementAttributes<BoxSvgAttributes>(element, parentAttributes));
    } else if (tag == "tspan") {
        loadText(element, parent, elementAttributes<BoxSvgAttributes>(element, parentAttributes));
    } else {
        skip(element);
    }
}

void reportUnresolvedLinks()
{
    for (auto it = SvgImportTables::sPendingLinks.constBegin();
         it != SvgImportTables::sPendingLinks.constEnd(); ++it) {
        // Links stay in the table after they are resolved, so ids that have been defined since are
        // passed over here.
        if (SvgImportTables::sGradients.contains(it.key()))
            continue;
        qDebug().noquote() << "unresolved gradient links to " + it.key() + ":";
        qDebug().noquote() << it.value().join(", ");
    }
}

// Gradients of a failed import go back out of the scenes that hold them.
void takeBack(const QList<QPointer<Gradient>>& gradients)
{
    for (const auto& gradient : gradients) {
        // Null both for a gradient deleted in the meantime, whose QPointer has cleared itself, and
        // for one of a kind not bound to a scene; neither has anything to be removed from.
        const auto bound = qobject_cast<SceneBoundGradient*>(gradient.data());
        if (!bound)
            continue;
        if (Canvas* const scene = bound->getParentScene())
            scene->removeGradient(bound->ref<SceneBoundGradient>());
    }
}

// "<a>", "<a> and <b>", "<a>, <b> and <c>"
QString listed(const QStringList& tags)
{
    QStringList named;
    for (const QString& tag : tags)
        named << "<" + tag + ">";
    // The list must not be empty, since takeLast needs an element; the callers check that first.
    const QString last = named.takeLast();
    return named.isEmpty() ? last : named.join(", ") + " and " + last;
}

// Where the drawing of a document that gave nothing lies, as its reader is told.
QString whereTheDrawingIs(const QStringList& skipped)
{
    // Sorts the tags by whether they are drawing themselves or only contain it, as the two are
    // worded differently. Skipped image and use elements read as made of image and use, while a
    // skipped container reads as inside it. Needs at least one tag.
    QStringList holders;
    QStringList shapes;
    for (const QString& tag : skipped)
        (isDrawing(tag) ? shapes : holders) << tag;
    QStringList where;
    if (!holders.isEmpty())
        where << "inside " + listed(holders);
    if (!shapes.isEmpty())
        where << "made of " + listed(shapes);
    return "its drawing is " + where.join(" and ") + ", which " +
           (skipped.count() == 1 ? "is" : "are") + " not supported";
}

// What an import that made no box does: given the skipped elements that held drawing.
using NothingMade = std::function<void(const QStringList& skippedDrawing)>;

QSharedPointer<BoundingBox> importDocument(const QDomDocument& document,
                                           const GradientCreator& creator,
                                           const NothingMade& nothingMade)
{
    const QDomElement svg = document.firstChildElement("svg");
    if (svg.isNull())
        RuntimeThrow("File does not have svg root element");
    // the tables live for this import only, however it ends
    SvgImportTables::clear();
    // Cleared at the end too, because the entries point to gradients that the tables do not own
    // and that may be gone by the next import.
    const auto clearTables = qScopeGuard([]() { SvgImportTables::clear(); });
    qsptr<ContainerBox> root;
    Walk walk;
    // Declared after walk and therefore run before walk is destroyed, so that sWalk is not left
    // pointing to it, also when an exception passes through.
    const auto clearWalk = qScopeGuard([]() { sWalk = nullptr; });
    ImportSVG::takeBackGradientsOnFailure(creator, [&](const GradientCreator& recording) {
        const BoxSvgAttributes attributes;
        root = newGroup(attributes);
        walk.topLevel.root = root.get();
        sWalk = &walk;
        loadChildren(svg, root.get(), attributes, recording);
        // inside, so that a failure takes back the gradients made
        if (nothingMade && walk.madeNothing())
            nothingMade(walk.skippedDrawing);
    });
    reportUnresolvedLinks();
    // Still held at the end means it was the only top box. The empty group is not needed then and
    // goes with this function.
    if (const auto held = walk.topLevel.held) {
        // named as the group would have named its only box
        held->prp_setName(Property::prp_sFixName(held->prp_getName()));
        return held;
    }
    const int count = root->getContainedBoxesCount();
    // Reached when nothingMade is missing or chose not to throw; the caller gets a null pointer
    // for a document without boxes.
    if (count == 0)
        return nullptr;
    // Happens when an empty group came and went beside a single box: its arrival moved the held
    // box into the root, and its removal left that box alone there.
    if (count == 1)
        return root->takeContained_k(0).dynamicCast<BoundingBox>();
    return root;
}

QDomDocument parsed(const QByteArray& data)
{
    QDomDocument document;
    try {
        // Runs before the DOM is built, so data for which it throws does not reach setContent.
        XmlLimits::scan(data);
        QString message;
        int line = 0;
        int column = 0;
        // Namespace processing is off, so names keep their prefix as written, which is how
        // loadGradient can look up xlink:href.
        if (!document.setContent(data, false, &message, &line, &column)) {
            RuntimeThrow("Line " + QString::number(line) + ", column " + QString::number(column) +
                         ": " + message);
        }
    } catch (...) {
        RuntimeThrow("Cannot set file as QDomDocument content");
    }
    return document;
}

QByteArray readAll(QIODevice* const device)
{
    try {
        return XmlLimits::readAll(device);
    } catch (...) {
        RuntimeThrow("Cannot set file as QDomDocument content");
    }
}

QSharedPointer<BoundingBox> importFile(const QString& path, const GradientCreator& creator,
                                       const bool withoutDrawingFails)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        RuntimeThrow("Cannot open file " + path);
    const QDomDocument document = parsed(readAll(&file));
    // Called only when no box was made. Skipped drawing is an error for both callers, as the
    // reader would otherwise see nothing and not know why. A document with no drawing at all fails
    // only if asked to, and otherwise gives a null pointer.
    return importDocument(document, creator, [&](const QStringList& skipped) {
        if (!skipped.isEmpty())
            RuntimeThrow("Nothing could be imported from " + path + ": " +
                         whereTheDrawingIs(skipped));
        if (withoutDrawingFails)
            RuntimeThrow("Nothing could be imported from " + path + ": it holds no drawing");
    });
}

} // namespace

// Hands the import a creator that wraps the given one and remembers each gradient made. If the
// import throws, those are removed from their scenes and the same exception goes on; if it
// succeeds, nothing more is done with them.
void ImportSVG::takeBackGradientsOnFailure(
    const GradientCreator& creator, const std::function<void(const GradientCreator&)>& import)
{
    QList<QPointer<Gradient>> made;
    // Refers to creator and the local list, so the import must not keep it beyond this call.
    const GradientCreator recording = [&creator, &made]() {
        Gradient* const gradient = creator();
        made << gradient;
        return gradient;
    };
    try {
        import(recording);
    } catch (...) {
        takeBack(made);
        throw;
    }
}

QSharedPointer<BoundingBox> ImportSVG::loadSVGFile(const QDomDocument& document,
                                                   const GradientCreator& creator)
{
    // Without a nothingMade function, a document that gives no box returns a null pointer,
    // whatever was skipped. The overloads for bytes and devices end here and behave alike.
    return importDocument(document, creator, nullptr);
}

QSharedPointer<BoundingBox> ImportSVG::loadSVGFile(const QByteArray& data,
                                                   const GradientCreator& creator)
{
    return loadSVGFile(parsed(data), creator);
}

QSharedPointer<BoundingBox> ImportSVG::loadSVGFile(QIODevice* const device,
                                                   const GradientCreator& creator)
{
    return loadSVGFile(readAll(device), creator);
}

QSharedPointer<BoundingBox> ImportSVG::loadSVGFile(const QString& path,
                                                   const GradientCreator& creator)
{
    // Unlike the overloads for data, this one throws when the file's drawing lies only in elements
    // that are not read; a file without any drawing returns a null pointer.
    return importFile(path, creator, false);
}

QSharedPointer<BoundingBox> ImportSVG::importSVGFile(const QString& path,
                                                     const GradientCreator& creator)
{
    // The strict form: when it returns instead of throwing, there is a box, since a file without
    // drawing is an error here too.
    return importFile(path, creator, true);
}
