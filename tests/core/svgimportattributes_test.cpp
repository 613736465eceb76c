/*
 * Checks how the text of SVG attributes becomes values: numbers, colours, transforms, styles,
 * fonts and finally the settings of a box. The lower tests call the parsing functions directly
 * with tables of text and expected result. The upper ones go through read(), which parses one
 * element under a given parent, so inheritance and the order of style and attribute are covered
 * too. Malformed or overflowing text is expected to give a fixed fallback such as 0 or the
 * identity matrix.
 */
#include "Animators/boxtransformanimator.h"
#include "Animators/gradient.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Boxes/rectanglebox.h"
#include "svgimportattributes.h"

#include <QDomDocument>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

// The attributes of the first element of the text, read under default parents.
BoxSvgAttributes read(const QString& element, const BoxSvgAttributes& parent = {})
{
    // A text that does not parse is reported here but does not stop the test, and the attributes
    // are then read from a null element.
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(element)) << element.toStdString();
    BoxSvgAttributes attributes;
    // The parent has to be set before the element is read, because values such as "50%" or
    // "bolder" are worked out from the inherited ones.
    attributes.setParent(parent);
    attributes.loadBoundingBoxAttributes(doc.documentElement());
    return attributes;
}

// The fill colour of an element under default parents, for the cases where nothing else matters.
QColor fillOf(const QString& element)
{
    return read(element).getFillAttributes().getColor();
}

} // namespace

TEST(SvgImportAttributes, NumbersReadAsFarAsTheyGo)
{
    struct Case
    {
        QString text;
        double value;
        // How many characters the number takes up. An exponent without digits is not part of it,
        // so "2e" gives 2 and leaves the "e", while "1e400" is consumed whole although its value
        // falls back to 0.
        int consumed;
    };
    const Case cases[] = {
        {"0.25", 0.25, 4},
        {"-12px", -12, 3},
        {"+.5%", 0.5, 3},
        {"1e3", 1000, 3},
        {"1E-2x", 0.01, 4},
        {"2e", 2, 1},
        {"123456789", 123456789, 9},
        {"1234567890", 1234567890, 10},
        {"", 0, 0},
        {"abc", 0, 0},
        {"1e400", 0, 5},
        {"3.5.5", 3.5, 3},
    };
    for (const Case& c : cases) {
        // readNumber takes the pointer by reference and moves it past the number, so the distance
        // from the start is the consumed length. Where no number starts, as in "abc", it stays
        // where it was.
        const QChar* position = c.text.constData();
        EXPECT_DOUBLE_EQ(readNumber(position), c.value) << c.text.toStdString();
        EXPECT_EQ(position - c.text.constData(), c.consumed) << c.text.toStdString();
    }
    // Unlike readNumber, this wants the whole text to be a number: "5px" gives 0 and not 5. Values
    // that are not finite give 0 as well, while 1e308 still fits a double and stays.
    EXPECT_EQ(toFiniteDouble("nan"), 0);
    EXPECT_EQ(toFiniteDouble("inf"), 0);
    EXPECT_EQ(toFiniteDouble("1e308"), 1e308);
    EXPECT_EQ(toFiniteDouble("5px"), 0);
    EXPECT_EQ(stripPx("2px 3px"), "2 3");
}

TEST(SvgImportAttributes, ColoursInTheirForms)
{
    struct Case
    {
        QString text;
        // Whether toColor knows the form. It reads hex and rgb() only, so the keyword "red" is
        // refused here and left to getFlatColorFromString.
        bool recognised;
        QColor color;
    };
    const Case cases[] = {
        {"#ff0000", true, QColor(255, 0, 0)},
        {" #0f0 ", true, QColor(0, 255, 0)},
        {"rgb(10, 20, 30)", true, QColor(10, 20, 30)},
        {"RGB(10%,20%,30%)", true, QColor::fromRgbF(0.1, 0.2, 0.3)},
        // a decimal number is neither form, yet still a colour
        {"rgb(1.5, 2, 3)", true, QColor(0, 0, 0)},
        {"red", false, QColor()},
        {"#12345", false, QColor()},
    };
    for (const Case& c : cases) {
        // Starts out invalid, so for a refused text the comparison shows that no colour was set.
        QColor color;
        EXPECT_EQ(toColor(c.text, color), c.recognised) << c.text.toStdString();
        EXPECT_EQ(color, c.color) << c.text.toStdString();
    }
    // the keywords too through the paint parser
    FillSvgAttributes paint;
    EXPECT_TRUE(getFlatColorFromString("blue", &paint));
    EXPECT_EQ(paint.getPaintType(), PaintType::flat);
    // A reference to a gradient is not a flat colour. It is refused here, and getUrlId takes the
    // id out of it, without the spaces and the "#".
    EXPECT_FALSE(getFlatColorFromString("url(#g)", &paint));
    QString id;
    EXPECT_TRUE(getUrlId(" url( #grad) ", &id));
    EXPECT_EQ(id, "grad");
}

TEST(SvgImportAttributes, TransformListsAppliedLeftToRight)
{
    struct Case
    {
        QString text;
        QMatrix matrix;
    };
    QMatrix rotated;
    rotated.rotate(30);
    // Turning about (5,5) is a move there, the turn, and the move back. Qt puts each new call
    // nearest to the point, so the calls stand in the same order as an SVG list: (5,5) goes to
    // (0,0), stays there in the turn, and returns to (5,5).
    QMatrix aroundCentre;
    aroundCentre.translate(5, 5);
    aroundCentre.rotate(30);
    aroundCentre.translate(-5, -5);
    // In "translate(1) scale(2)" the point x = 1 is doubled first and then moved, giving 3, as
    // QMatrix(2, 0, 0, 2, 1, 0) does. A sign or a second dot's start can part two numbers without
    // a space, as in ".5-.5". One bad function voids the whole list: "translate(1) skew(2)" does
    // not keep its translation.
    const Case cases[] = {
        {"translate(10,20)", QMatrix(1, 0, 0, 1, 10, 20)},
        {" translate( 10 ) ", QMatrix(1, 0, 0, 1, 10, 0)},
        {"scale(2)", QMatrix(2, 0, 0, 2, 0, 0)},
        {"SCALE(2 -3)", QMatrix(2, 0, 0, -3, 0, 0)},
        {"rotate(30)", rotated},
        {"matrix(1,2,3,4,5,6)", QMatrix(1, 2, 3, 4, 5, 6)},
        {"matrix(1 2+3 4 5,6)", QMatrix(1, 2, 3, 4, 5, 6)},
        {"rotate(30 5 5)", aroundCentre},
        {"translate(1e1)", QMatrix(1, 0, 0, 1, 10, 0)},
        {"matrix(6.75264e-05 0 0 1 -3.955518e-16 2)",
         QMatrix(6.75264e-05, 0, 0, 1, -3.955518e-16, 2)},
        // the first function outermost: the scale applies to the point first
        {"translate(1) scale(2)", QMatrix(2, 0, 0, 2, 1, 0)},
        {"translate(1),scale(2 3)", QMatrix(2, 0, 0, 3, 1, 0)},
        // numbers run together, a bare dot, a comma before the parenthesis
        {"translate(.5-.5)", QMatrix(1, 0, 0, 1, 0.5, -0.5)},
        {"translate(1.,2E-1 ,)", QMatrix(1, 0, 0, 1, 1, 0.2)},
        {"translate(1)\n,\tscale(2) ", QMatrix(2, 0, 0, 2, 1, 0)},
        // each of these gives the identity
        {"translate(1e)", QMatrix()},
        {"translate(1,,2)", QMatrix()},
        {"translate(,1)", QMatrix()},
        {"translate(1", QMatrix()},
        {"translate (1) (2)", QMatrix()},
        {"translate(1) skew(2)", QMatrix()},
        {"scale(1 2 3)", QMatrix()},
        {"translate(1) junk", QMatrix()},
        {"", QMatrix()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getMatrixFromString(c.text), c.matrix) << c.text.toStdString();
}

TEST(SvgImportAttributes, StyleAndPresentationAttributes)
{
    // fill-opacity before or after the fill: alpha 0.5 both ways
    EXPECT_NEAR(fillOf("<r style='fill:#ff0000;fill-opacity:0.5'/>").alphaF(), 0.5, 0.01);
    EXPECT_NEAR(fillOf("<r style='fill-opacity:0.5;fill:#ff0000'/>").alphaF(), 0.5, 0.01);
    // The opacity goes into the alpha channel only, and the red channel keeps its full value.
    EXPECT_EQ(fillOf("<r style='fill:#ff0000;fill-opacity:0.5'/>").red(), 255);
    // white space around names and values is no part of them
    EXPECT_EQ(fillOf("<r style='fill:#ff0000; fill : #0000ff '/>"), QColor(0, 0, 255));
    // the style wins over the presentation attribute
    EXPECT_EQ(fillOf("<r fill='blue' style='fill:red'/>"), QColor(255, 0, 0));
    EXPECT_EQ(read("<r style='fill:none' fill='red'/>").getFillAttributes().getPaintType(),
              PaintType::none);
    // with no fill given, black
    EXPECT_EQ(fillOf("<r/>"), QColor(0, 0, 0));
    EXPECT_EQ(read("<r style='fill:red;fill:none'/>").getFillAttributes().getPaintType(),
              PaintType::none);
    // the fill rule: nonzero unless even-odd is asked for
    EXPECT_EQ(read("<r style='fill-rule:evenodd'/>").getFillRule(), kPath::FillType::evenOdd);
    EXPECT_EQ(read("<r fill-rule='evenodd'/>").getFillRule(), kPath::FillType::evenOdd);
    EXPECT_EQ(read("<r/>").getFillRule(), kPath::FillType::winding);
    EXPECT_EQ(read("<r style='fill-rule:nonzero'/>").getFillRule(), kPath::FillType::winding);
    // the stroke width, in pixels or in percent of the inherited one
    EXPECT_EQ(read("<r style='stroke-width:2px'/>").getStrokeAttributes().getLineWidth(), 2);
    // Serves as the parent in the next check: 50% of the inherited width 4 is 2.
    const BoxSvgAttributes four = read("<r style='stroke-width:4'/>");
    EXPECT_EQ(read("<r style='stroke-width:50%'/>", four).getStrokeAttributes().getLineWidth(), 2);
    EXPECT_EQ(read("<r style='stroke-width:nan'/>").getStrokeAttributes().getLineWidth(), 0);
    // lengths in CSS units at 96 an inch, as a style or a presentation attribute
    const struct
    {
        const char* element;
        // The expected pixels: an inch is 96 of them, 72 points or 6 picas, so 1.5pt is 1.5 * 96 /
        // 72 = 2 and 2pc is 2 * 16 = 32. Units are read in either case. "em" is not converted, so
        // "2em" keeps its number 2.
        double width;
    } lengths[] = {
        {"<r style='stroke-width:1.5pt'/>", 2},         {"<r stroke-width='1in'/>", 96},
        {"<r style='stroke-width:2pc'/>", 32},          {"<r stroke-width='25.4mm'/>", 96},
        {"<r style='stroke-width: 1cm '/>", 96 / 2.54}, {"<r stroke-width='3e1'/>", 30},
        {"<r stroke-width=' 2 PT '/>", 8. / 3},         {"<r stroke-width='2em'/>", 2}};
    for (const auto& c : lengths) {
        EXPECT_NEAR(read(c.element).getStrokeAttributes().getLineWidth(), c.width, 1e-9)
            << c.element;
    }
    EXPECT_EQ(read("<r style='stroke-linecap:butt;stroke-linejoin:miter'/>")
                  .getStrokeAttributes()
                  .getCapStyle(),
              kStrokeStyle::Cap::butt);
    // An unknown name for the join is no error and reads as bevel.
    EXPECT_EQ(read("<r style='stroke-linejoin:x'/>").getStrokeAttributes().getJoinStyle(),
              kStrokeStyle::Join::bevel);
    // opacity in percent, the id, and what is not inherited
    const BoxSvgAttributes parent = read("<g id='p' style='opacity:0.5' transform='scale(2)'/>");
    // Opacity is kept in percent, so the 0.5 of the file is 50 here.
    EXPECT_EQ(parent.getOpacity(), 50);
    EXPECT_EQ(read("<g opacity='0.25'/>").getOpacity(), 25);
    EXPECT_EQ(parent.getId(), "p");
    EXPECT_TRUE(parent.hasTransform());
    // Opacity, id and transform belong to the element that has them. Were the opacity inherited, a
    // child would be faded a second time inside its already faded group.
    const BoxSvgAttributes child = read("<r/>", parent);
    EXPECT_EQ(child.getOpacity(), 100);
    EXPECT_TRUE(child.getId().isEmpty());
    EXPECT_FALSE(child.hasTransform());
    // a later transform goes inside: the attribute's applies before the style's
    const BoxSvgAttributes both =
        read("<r style='transform:scale(2)' transform='translate(5,0)'/>");
    // The point (1,0) is moved by 5 to x = 6 and then doubled to 12. The other order would give 2
    // + 5 = 7.
    EXPECT_EQ(both.getRelTransform().map(QPointF(1, 0)), QPointF(12, 0));
}

TEST(SvgImportAttributes, FontWeightsSizesAndAnchors)
{
    // Reads one font style under a given parent, as "bolder" and "lighter" mean nothing without an
    // inherited weight.
    const auto weight = [](const QString& style, const BoxSvgAttributes& parent) {
        return read("<t style='" + style + "'/>", parent)
            .getTextAttributes()
            .getFont()
            .style()
            .weight;
    };
    const BoxSvgAttributes w850 = read("<t style='font-weight:850'/>");
    const BoxSvgAttributes w150 = read("<t style='font-weight:150'/>");
    // The relative steps end at the limits: from 850 up to 900 and from 150 down to 100. An
    // unknown word such as "heavy" keeps the inherited 150.
    EXPECT_EQ(weight("font-weight:bolder", w850), 900);
    EXPECT_EQ(weight("font-weight:lighter", w150), 100);
    EXPECT_EQ(weight("font-weight:heavy", w150), 150);
    EXPECT_EQ(weight("font-weight:bold", w150), 700);
    const auto size = [](const QString& style) {
        return read("<t style='" + style + "'/>").getTextAttributes().getFont().size();
    };
    // Sizes are whole numbers from 1 to 1000000: 12.5 rounds up to 13, and values outside are
    // brought to the nearer limit.
    EXPECT_EQ(size("font-size:12.5px"), 13);
    EXPECT_EQ(size("font-size:-3"), 1);
    EXPECT_EQ(size("font-size:1e300"), 1000000);
    EXPECT_EQ(read("<t style=\"font-family:'Deja Vu'\"/>").getTextAttributes().getFont().family(),
              "Deja Vu");
    EXPECT_EQ(read("<t style='font-style:italic'/>").getTextAttributes().getFont().style().slant,
              kFontStyle::italic);
    EXPECT_EQ(read("<t style='text-anchor:middle'/>").getTextAttributes().getFontAlignment(),
              Qt::AlignHCenter);
}

TEST(SvgImportAttributes, TransformsWithoutAFiniteDecompositionReadAsTheIdentity)
{
    // squared, the scale overflows
    const QString huge = "1" + QString(200, '0');
    const BoxSvgAttributes overflowing = read("<r transform='matrix(" + huge + ",0,0,1,0,0)'/>");
    EXPECT_FALSE(overflowing.hasTransform());
    EXPECT_EQ(overflowing.getDecomposedTransform().fXScale, 1);
    // a scale of 0 decomposes, so it stays
    const BoxSvgAttributes flat = read("<r transform='scale(0)'/>");
    EXPECT_TRUE(flat.hasTransform());
    // The scale of 0 is finite and valid, so it must not be mistaken for a failed decomposition,
    // whose scale reads as 1.
    EXPECT_EQ(flat.getDecomposedTransform().fXScale, 0);
    // past double precision a number reads as 0
    const BoxSvgAttributes past = read("<r transform='translate(" + QString(400, '9') + ",3)'/>");
    EXPECT_EQ(past.getDecomposedTransform().fMoveX, 0);
    // The overflow costs only the number it occurs in: x falls back to 0 while y keeps its 3.
    EXPECT_EQ(past.getDecomposedTransform().fMoveY, 3);
}

TEST(SvgImportAttributes, AppliedToABox)
{
    const auto box = SelfRef::sCreate<RectangleBox>();
    const BoxSvgAttributes attributes =
        read("<r id='named' transform='scale(2)' style='stroke-width:3;stroke:#00ff00;"
             "fill:#ff0000;opacity:0.25'/>");
    // Writes the attributes into the box's own animators, which the checks below read back: the id
    // as name, the scale and opacity into the transform, and the paint into the stroke and fill
    // settings.
    attributes.apply(box.get());
    EXPECT_EQ(box->prp_getName(), "named");
    // the box's scale draws the line twice as wide: the width itself stays
    EXPECT_EQ(box->getStrokeSettings()->getCurrentStrokeWidth(), 3);
    EXPECT_EQ(box->getStrokeSettings()->getPaintType(), PaintType::flat);
    EXPECT_EQ(box->getStrokeSettings()->getColor(), QColor(0, 255, 0));
    EXPECT_EQ(box->getFillSettings()->getPaintType(), PaintType::flat);
    EXPECT_EQ(box->getFillSettings()->getColor(), QColor(255, 0, 0));
    BoxTransformAnimator* const transform = box->getBoxTransformAnimator();
    EXPECT_EQ(transform->getScaleAnimator()->getEffectiveValue(), QPointF(2, 2));
    EXPECT_EQ(transform->getOpacity(), 25);

    const auto unnamed = SelfRef::sCreate<RectangleBox>();
    // Taken before the attributes are applied, since an element without an id must leave the name
    // that the box already has.
    const QString name = unnamed->prp_getName();
    read("<r transform='translate(10,20)'/>").apply(unnamed.get());
    EXPECT_EQ(unnamed->prp_getName(), name);
    EXPECT_EQ(unnamed->getBoxTransformAnimator()->getPosAnimator()->getEffectiveValue(),
              QPointF(10, 20));
}
