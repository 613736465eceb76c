/*
 * Imports SVG text and files and checks the boxes that come out: the tree of groups and shapes,
 * their geometry, gradients, failures and names. The fixture wraps a fragment in an "svg" root,
 * hands it to ImportSVG with a creator that makes gradients in its scene, and describe() turns the
 * resulting tree into text that a table can state. Two static tables hold the gradients and the
 * unresolved links during an import, and they have to be empty after it, whether it succeeds or
 * throws. The last tests compare imports with trees built by hand and with a path written by the
 * exporter.
 */
#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/gradient.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/textbox.h"
#include "Private/Tasks/taskscheduler.h"
#include "XML/xmllimits.h"
#include "canvas.h"
#include "exceptions.h"
#include "svgexporter.h"
#include "svgimportattributes.h"
#include "svgimporter.h"
#include "zipfileloader.h"

#include "core/ziptestutils.h"
#include "support/kelotest.h"

#include <QFile>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Debug lines written while it lives.
class DebugLog
{
public:
    // Qt takes a plain function as message handler, so the lambda cannot capture the object and
    // the lines have to be static. Two logs alive at once would share them, and creating the
    // second would clear the first one's lines. The handler ignores the message type, so warnings
    // are caught along with debug lines.
    DebugLog()
    {
        sLines.clear();
        mPrevious = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { sLines << text; });
    }
    // Puts the earlier handler back, so messages written after the scope go where they went
    // before.
    ~DebugLog() { qInstallMessageHandler(mPrevious); }
    const QStringList& lines() const { return sLines; }
    // Looks for the text within each line, whereas lines().contains() wants a whole line to be
    // equal.
    bool contains(const QString& text) const
    {
        for (const QString& line : sLines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static QStringList sLines;
    QtMessageHandler mPrevious;
};
QStringList DebugLog::sLines;

// Wraps a fragment in a root with both namespaces declared. The xlink one is needed by the tests
// in which gradients link to each other through xlink:href.
QString svg(const QString& content)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
           content + "</svg>";
}

// The box as text: its kind and name, and a group's boxes top first.
QString describe(BoundingBox* const box)
{
    // An import can give no box without failing, so null has its own text and can be an expected
    // result.
    if (!box)
        return "null";
    QString kind = "box";
    if (const auto group = box->toContainerBox()) {
        QStringList children;
        // Goes down into nested groups, so that one string holds the whole tree. A group ends
        // here, and the casts below see only boxes without children.
        for (const auto& child : group->getContained())
            children << describe(child->toBoundingBox());
        return QString(box->isLayer() ? "layer '" : "g '") + box->prp_getName() + "' [" +
               children.join(", ") + "]";
    }
    if (dynamic_cast<SmartVectorPath*>(box))
        kind = "path";
    else if (dynamic_cast<RectangleBox*>(box))
        kind = "rect";
    else if (dynamic_cast<Circle*>(box))
        kind = "circle";
    else if (dynamic_cast<TextBox*>(box))
        kind = "text";
    return kind + " '" + box->prp_getName() + "'";
}

class SvgImporterTest : public ::testing::Test
{
protected:
    // Runs the overload that takes bytes, with the fixture's creator. A failure comes out as an
    // exception, and an empty drawing as a null pointer.
    QSharedPointer<BoundingBox> import(const QString& content)
    {
        return ImportSVG::loadSVGFile(svg(content).toUtf8(), creator);
    }
    // The imported box is a temporary that lives until the end of the full expression, which is
    // long enough for describe() to read it.
    QString described(const QString& content) { return describe(import(content).get()); }

    TaskScheduler scheduler{1};
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    // Gradients are made in the fixture's scene, so tests can count them there to see whether a
    // failed import took its own back.
    ImportSVG::GradientCreator creator = [this]() -> Gradient* {
        return scene->createNewGradient();
    };
};

// Gives null both for a box of another kind and for no box at all, so one ASSERT_TRUE on the
// result covers the two.
template <typename T> T* as(const QSharedPointer<BoundingBox>& box)
{
    return dynamic_cast<T*>(box.get());
}

} // namespace

TEST_F(SvgImporterTest, TheTreeOfGroupsAndShapes)
{
    struct Case
    {
        const char* name;
        QString content;
        QString tree;
    };
    // Groups are kept only where they matter. One with a transform or part opacity stays even
    // around a single box, while a plain group of one gives way to its child. A group left empty
    // disappears, and the document's own group, named 'Group', appears only once there is a second
    // box. In the texts the later element comes first, as it lies on top.
    const Case cases[] = {
        {"one path is the result itself", "<path id='only' d='M0 0 L10 10 L0 10 Z'/>",
         "path 'only'"},
        {"two shapes in a group, the later on top",
         "<rect id='a' width='5' height='5'/><circle id='b' r='3'/>",
         "g 'Group' [circle 'b', rect 'a']"},
        {"nothing drawable", "<title>x</title>", "null"},
        {"a transformed group of one", "<g id='t' transform='translate(5,5)'><rect id='r'/></g>",
         "g 't' [rect 'r']"},
        {"a plain group of one merges", "<g id='plain'><rect id='r'/></g><rect id='s'/>",
         "g 'Group' [rect 's', rect 'r']"},
        // drawn as one at part opacity, as only a layer draws
        {"a group at part opacity is a layer",
         "<g id='half' opacity='0.5'><rect id='r'/></g><rect id='s'/>",
         "g 'Group' [rect 's', layer 'half' [rect 'r']]"},
        {"an emptied transformed group goes, its later siblings stay",
         "<rect id='a'/><g transform='scale(2)'><image/></g><rect id='b'/>",
         "g 'Group' [rect 'b', rect 'a']"},
        {"a plain group of an unknown element, then a rectangle",
         "<g id='outer'><g><use/></g><rect id='r'/></g>", "g 'outer' [rect 'r']"},
        {"shapes inside defs are shapes", "<defs><rect id='d'/></defs>", "rect 'd'"},
        {"circles without a usable radius",
         "<circle r='0'/><circle cx='4'/><ellipse id='e' rx='5'/>", "circle 'e'"},
        {"unknown elements", "<image/><use/><line x2='5'/><style>p{}</style>", "null"},
        {"text only through spans",
         "<text>loose<tspan id='s' x='1' y='2'>span</tspan></text><text>alone</text>",
         "g 'Group' [text 's']"},
        {"an unparsable or empty path", "<path d='M0 0 L'/><path d=''/>", "null"},
        // the first box waits outside the document's group until a second comes
        {"the only box is named as a group would name it", "<rect id='my-rect 2'/>",
         "rect 'myrect 2'"},
        {"an emptied first group, then the only box",
         "<g transform='scale(2)'><image/></g><rect id='b'/>", "rect 'b'"},
        {"a first group, then a box",
         "<g id='t' transform='scale(2)'><rect id='r'/></g><rect id='s'/>",
         "g 'Group' [rect 's', g 't' [rect 'r']]"},
        {"a first box, then an emptied group", "<rect id='a'/><g transform='scale(2)'><image/></g>",
         "rect 'a'"},
    };
    for (const Case& c : cases) {
        // Catches the messages about elements that the import does not know, which several cases
        // cause on purpose.
        DebugLog log;
        EXPECT_EQ(described(c.content).toStdString(), c.tree.toStdString()) << c.name;
    }
    // A log of its own for a single import, so the line looked for can only come from this
    // "image".
    DebugLog log;
    import("<image/>");
    EXPECT_TRUE(log.contains("Unrecognized tagName \"image\""));
}

TEST_F(SvgImporterTest, ShapesTakeTheirGeometry)
{
    const auto rect = import("<rect x='1' y='2' width='10' height='20' rx='3'/>");
    ASSERT_TRUE(as<RectangleBox>(rect));
    const auto* r = as<RectangleBox>(rect);
    EXPECT_EQ(r->getTopLeftAnimator()->getEffectiveValue(), QPointF(1, 2));
    // The rectangle is stored by two corners, so the size is added to the origin: (1 + 10, 2 + 20)
    // = (11, 22).
    EXPECT_EQ(r->getBottomRightAnimator()->getEffectiveValue(), QPointF(11, 22));
    EXPECT_EQ(r->getRadiusAnimator()->getEffectiveValue(), QPointF(3, 3));
    const auto onlyRy = import("<rect width='10' height='20' ry='4'/>");
    // With just one of rx and ry given, the other takes the same value, whichever of them it is.
    EXPECT_EQ(as<RectangleBox>(onlyRy)->getRadiusAnimator()->getEffectiveValue(), QPointF(4, 4));

    const auto ellipse = import("<ellipse cx='7' cy='8' rx='5'/>");
    ASSERT_TRUE(as<Circle>(ellipse));
    EXPECT_EQ(as<Circle>(ellipse)->getCurrentXRadius(), 5);
    // No ry was given, so the vertical radius follows rx and the ellipse becomes a circle.
    EXPECT_EQ(as<Circle>(ellipse)->getCurrentYRadius(), 5);
    EXPECT_EQ(as<Circle>(ellipse)->getCenterAnimator()->getEffectiveValue(), QPointF(7, 8));

    struct Polyline
    {
        QString element;
        // The verbs expected in the outline. A polyline that returns to its start has its last
        // point replaced by a close, so 4 points give move, line, line, close. The polygon gets
        // the same 4 verbs from 3 points.
        int verbs;
        bool closed;
    };
    // Points are read in pairs up to the first thing that is not one. In the third case the lone
    // 10 is dropped, and in the fourth the "x" ends the list, so the point 20,20 after it is not
    // read. Both keep a move and a line.
    for (const Polyline& p : {Polyline{"<polyline points='0,0 10,0 10,10 0,0'/>", 4, true},
                              Polyline{"<polygon points='0,0 10,0 10,10'/>", 4, true},
                              Polyline{"<polyline points='0,0 10,0 10'/>", 2, false},
                              Polyline{"<polyline points='0,0 10,0 x 20,20'/>", 2, false}}) {
        const auto path = import(p.element);
        ASSERT_TRUE(as<SmartVectorPath>(path)) << p.element.toStdString();
        const kPath outline = as<SmartVectorPath>(path)->getPathAnimator()->getPathAtRelFrame(0);
        EXPECT_EQ(outline.countVerbs(), p.verbs) << p.element.toStdString();
        EXPECT_EQ(outline.verbs().last() == kPath::Verb::close, p.closed)
            << p.element.toStdString();
    }
}

TEST_F(SvgImporterTest, GradientsAndTheirLinks)
{
    const auto filled = import("<linearGradient id='g'><stop style='stop-color:#ff0000'/>"
                               "<stop stop-color='rgb(0,0,255)' stop-opacity='0.5'/>"
                               "</linearGradient><rect fill='url(#g)' width='4' height='4'/>");
    ASSERT_TRUE(filled);
    PaintSettingsAnimator* const fill = filled->getFillSettings();
    EXPECT_EQ(fill->getPaintType(), PaintType::gradient);
    ASSERT_TRUE(fill->getGradient());
    // The colours are asked for by the index of the stop. The stops have no offset here, and they
    // can take their colour from a style as well as from an attribute.
    EXPECT_EQ(fill->getGradient()->getColorAt(0), QColor(255, 0, 0));
    const QColor half = fill->getGradient()->getColorAt(1);
    // rgb() leaves the alpha out, so the colour and the opacity of the half transparent stop are
    // checked apart.
    EXPECT_EQ(half.rgb(), QColor(0, 0, 255).rgb());
    EXPECT_NEAR(half.alphaF(), 0.5, 0.01);

    const auto keywords = import("<linearGradient id='k'><stop stop-color='red'/></linearGradient>"
                                 "<rect fill='url(#k)'/>");
    EXPECT_EQ(keywords->getFillSettings()->getGradient()->getColorAt(0), QColor(255, 0, 0));

    // a link to an earlier gradient shares its stops and keeps its own type
    const auto earlier =
        import("<linearGradient id='a'><stop stop-color='#00ff00'/></linearGradient>"
               "<radialGradient id='b' xlink:href='#a' r='2'/><rect fill='url(#b)'/>");
    // The link goes back to a gradient already read: "b" stays radial as it was declared, and only
    // the green stop comes from "a".
    EXPECT_EQ(earlier->getFillSettings()->getGradientType(), GradientType::radial);
    EXPECT_EQ(earlier->getFillSettings()->getGradient()->getColorAt(0), QColor(0, 255, 0));
    // to a later one it waits, then takes its stops and its type
    const auto later = import("<radialGradient id='b' xlink:href='#a'/>"
                              "<linearGradient id='a'><stop stop-color='#00ff00'/></linearGradient>"
                              "<rect fill='url(#b)'/>");
    // The same link pointing forward behaves differently: "b" is declared radial but ends up
    // linear, as its target is. Code that changes how links are resolved has to keep both cases in
    // mind.
    EXPECT_EQ(later->getFillSettings()->getGradientType(), GradientType::linear);
    EXPECT_EQ(later->getFillSettings()->getGradient()->getColorAt(0), QColor(0, 255, 0));

    DebugLog log;
    // A fill, unlike a link between gradients, does not wait for its target. The rectangle comes
    // before the gradient, so the id is unknown when the fill is read, and the fill does not
    // become a gradient.
    const auto forward = import("<rect fill='url(#late)' width='1'/><linearGradient id='late'/>");
    EXPECT_NE(forward->getFillSettings()->getPaintType(), PaintType::gradient);
    EXPECT_TRUE(log.contains("setFillAttribute - format not recognised:\nurl(#late)"));
    import("<linearGradient id='x' xlink:href='#never'/><linearGradient id='y' "
           "xlink:href='#never'/><rect/>");
    // Links that never find their target are reported together once: a line that names the missing
    // id, then a line with the gradients that wanted it.
    EXPECT_TRUE(log.lines().contains("unresolved gradient links to never:"));
    EXPECT_TRUE(log.lines().contains("x, y"));
}

TEST_F(SvgImporterTest, AFailedImportLeavesNoTablesAndTakesBackItsGradients)
{
    const int before = scene->getGradients().count();
    int calls = 0;
    // Lets the first gradient through and throws on the second, so the import fails when one
    // gradient already exists in the scene. That one has to be gone afterwards, which the
    // comparison with the earlier count shows.
    const ImportSVG::GradientCreator failingSecond = [&]() -> Gradient* {
        if (++calls == 2)
            throw std::runtime_error("no more gradients");
        return scene->createNewGradient();
    };
    const QString content = svg("<linearGradient id='one'/><linearGradient id='two'/><rect/>");
    EXPECT_THROW(ImportSVG::loadSVGFile(content.toUtf8(), failingSecond), std::runtime_error);
    // The tables are static, so anything left in them would be seen by the next import, where an
    // id such as "one" could meet a gradient of the failed file.
    EXPECT_TRUE(SvgImportTables::sGradients.isEmpty());
    EXPECT_TRUE(SvgImportTables::sPendingLinks.isEmpty());
    EXPECT_EQ(scene->getGradients().count(), before);
    // an empty creator fails the same way at the first gradient
    EXPECT_THROW(ImportSVG::loadSVGFile(content.toUtf8(), ImportSVG::GradientCreator()),
                 std::bad_function_call);
    EXPECT_TRUE(SvgImportTables::sGradients.isEmpty());
    // and a good import leaves them empty too
    import("<linearGradient id='g' xlink:href='#h'/><rect/>");
    EXPECT_TRUE(SvgImportTables::sGradients.isEmpty());
    // The link to "h" was never resolved, and still it must not stay behind once the import is
    // over.
    EXPECT_TRUE(SvgImportTables::sPendingLinks.isEmpty());
}

// Clip art often wraps its whole drawing in a switch, which the import passes over with
// all it holds. A file that gives nothing says where its drawing lies, or, imported by the
// user, that it holds none; either way its gradients are taken back.
TEST_F(SvgImporterTest, AFileThatGivesNothingSaysWhereItsDrawingLies)
{
    // The end of the message when everything that could be drawn lies in an element the import
    // passes over. The other cases spell out their own wording, with each tag named once and in
    // the order of the file.
    const QString inSwitch = "its drawing is inside <switch>, which is not supported";
    const QString noDrawing = "it holds no drawing";
    // An empty why means that the call is expected to return the tree, and a filled one that it
    // throws. For a file without any drawing the two calls differ: a load returns null, while the
    // user's import fails with a message.
    const struct
    {
        const char* name;
        QString content;
        QString tree;    // what it gives, when it does not fail
        QString why;     // its failure
        QString userWhy; // its failure when the user imports it
    } cases[] = {
        {"clip art in a switch",
         "<defs><linearGradient id='sky'><stop stop-color='#00f'/></linearGradient></defs>"
         "<switch><foreignObject width='1' height='1'><p>for another program</p></foreignObject>"
         "<g><rect width='5' height='5' fill='url(#sky)'/><circle r='2'/></g></switch>",
         "", inSwitch, inSwitch},
        {"several kinds, each named once",
         "<a><circle r='2'/></a><switch><g><path d='M0 0 L5 5'/></g></switch><a><rect/></a>", "",
         "its drawing is inside <a> and <switch>, which are not supported",
         "its drawing is inside <a> and <switch>, which are not supported"},
        {"shapes it does not read",
         "<line x2='5'/><use href='#x'/><image width='2' height='2'/><line x2='9'/>", "",
         "its drawing is made of <line>, <use> and <image>, which are not supported",
         "its drawing is made of <line>, <use> and <image>, which are not supported"},
        {"a symbol and its use", "<symbol id='s'><path d='M0 0 L5 5'/></symbol><use href='#s'/>",
         "", "its drawing is inside <symbol> and made of <use>, which are not supported",
         "its drawing is inside <symbol> and made of <use>, which are not supported"},
        {"no drawing anywhere",
         "<title>x</title><switch><foreignObject/></switch><linearGradient id='g'/>", "null", "",
         noDrawing},
        {"shapes that draw nothing", "<circle r='0'/><path d=''/>", "null", "", noDrawing},
        {"drawing beside the switch is imported",
         "<switch><g><path d='M0 0 L5 5'/></g></switch><rect id='r' width='2' height='2'/>",
         "rect 'r'", "", ""},
    };
    const QTemporaryDir dir;
    const QString path = dir.filePath("clip art.svg");
    using Import =
        QSharedPointer<BoundingBox> (*)(const QString&, const ImportSVG::GradientCreator&);
    // Each case runs through both entry points from the same file on disk. loadSVGFile has an
    // overload for bytes as well, so the cast to the pointer type picks the one that takes a path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ziptest::writeFileBytes(path, svg(c.content).toUtf8());
        for (const Import import : {Import(ImportSVG::loadSVGFile), &ImportSVG::importSVGFile}) {
            const bool user = import == &ImportSVG::importSVGFile;
            SCOPED_TRACE(user ? "the user's import" : "a load");
            const QString why = user ? c.userWhy : c.why;
            // Counted anew for each import, since gradients of imports that succeed may stay in
            // the scene and raise the number for those that follow.
            const int gradients = scene->getGradients().count();
            try {
                const auto box = import(path, creator);
                // Reached only when nothing was thrown, so a case that ought to fail is caught
                // here. The reverse, a throw where why is empty, fails below because the message
                // has no reason to match.
                EXPECT_TRUE(why.isEmpty()) << "gave " << describe(box.get()).toStdString();
                EXPECT_EQ(describe(box.get()).toStdString(), c.tree.toStdString());
            } catch (const std::exception& e) {
                // Exceptions can be nested, each adding context around its cause. The innermost
                // one carries the reason, and with it the path of the file.
                EXPECT_EQ(gInnermostMessage(e).toStdString(),
                          ("Nothing could be imported from " + path + ": " + why).toStdString());
                // In the first case the gradient "sky" was created before the import found nothing
                // to draw, so it has to be removed again for the counts to be equal.
                EXPECT_EQ(scene->getGradients().count(), gradients);
            }
            EXPECT_TRUE(SvgImportTables::sGradients.isEmpty());
        }
    }
}

TEST_F(SvgImporterTest, OutsideInputFailsClearlyOrReadsSafely)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    ziptest::writeFileBytes(secret, "do not read");
    // Each entity repeats the one before it ten times. "a" has 10 characters, "b" has 100, and "g"
    // would reach 10,000,000 from a text of a few hundred bytes. The import is expected to refuse
    // it.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                              "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                              "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
                              "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                              "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
                              "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                              "]><svg><text><tspan>&g;</tspan></text></svg>";
    const QString levels = QString::number(XmlLimits::sMaxDepth);
    // Well-formed, with as many closing tags as opening ones, so that the depth is the only reason
    // to refuse it.
    const QByteArray deep = "<svg>" + QByteArray("<g>").repeated(300000) +
                            QByteArray("</g>").repeated(300000) + "</svg>";
    QByteArray oversized = "<svg>";
    // The spaces alone reach the limit, and the opening and closing tags add 11 bytes, so the text
    // is just past it.
    oversized += QByteArray(int(ZipFileLoader::sMaxXmlEntrySize), ' ');
    oversized += "</svg>";
    const QString content = "Cannot set file as QDomDocument content";
    struct Case
    {
        const char* name;
        QByteArray data;
        // The messages expected from the outermost exception inwards: first what could not be
        // done, then the cause.
        QStringList chain;
    };
    const Case cases[] = {
        {"not XML", "<svg><rect></svg>", {content}},
        {"exponential entities", laughs, {content}},
        {"300000 levels",
         deep,
         {content, "The XML nests deeper than the limit of " + levels + " levels (line 1)"}},
        {"oversized",
         oversized,
         {content, "The XML text exceeds the limit of " +
                       QString::number(ZipFileLoader::sMaxXmlEntrySize) + " bytes"}},
        {"a prefixed root",
         "<s:svg xmlns:s='http://www.w3.org/2000/svg'/>",
         {"File does not have svg root element"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList chain =
            ziptest::chainOf([&] { ImportSVG::loadSVGFile(c.data, creator); });
        // The chain may go on with further causes, for example the parser's own words, so only its
        // start is compared. The length is asserted first because a chain that is too short should
        // end the test here.
        ASSERT_GE(chain.count(), c.chain.count());
        EXPECT_EQ(chain.mid(0, c.chain.count()), c.chain);
    }
    // a file of that size from a path too, without reading it whole first
    const QString big = dir.filePath("big.svg");
    ziptest::writeFileBytes(big, oversized);
    EXPECT_EQ(ziptest::chainOf([&] { ImportSVG::loadSVGFile(big, creator); }).mid(0, 1),
              QStringList{content});
    // Here the chain is compared whole: a missing file gives a single message without any cause
    // beneath it.
    EXPECT_EQ(ziptest::chainOf([&] { ImportSVG::loadSVGFile(dir.filePath("none.svg"), creator); }),
              QStringList{"Cannot open file " + dir.filePath("none.svg")});

    // an external entity reads as nothing and its file stays as it was
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file://" + secret.toUtf8() +
        "\">]><svg><text><tspan id='t'>&x;</tspan></text></svg>";
    // The entity points to a file that does exist, so a text without its content shows that the
    // entity was not followed, rather than that there was nothing to find.
    const auto text = ImportSVG::loadSVGFile(external, creator);
    ASSERT_TRUE(as<TextBox>(text));
    EXPECT_FALSE(as<TextBox>(text)->getCurrentValue().contains("do not"));
    // Checks the other side too: the import must not have written to or emptied the file it was
    // pointed to.
    EXPECT_EQ(ziptest::fileBytes(secret), "do not read");

    // numbers past what a double holds read as 0
    const auto odd = import("<rect x='nan' y='1e999' width='inf' height='4' "
                            "style='stroke-width:1e999;opacity:nan;font-size:1e300'/>");
    const auto* rect = as<RectangleBox>(odd);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->getTopLeftAnimator()->getEffectiveValue(), QPointF(0, 0));
    // The width "inf" counts as 0, so the right edge falls on the left one at 0. The valid height
    // of 4 is kept, as each attribute falls back on its own.
    EXPECT_EQ(rect->getBottomRightAnimator()->getEffectiveValue(), QPointF(0, 4));
    EXPECT_EQ(rect->getStrokeSettings()->getCurrentStrokeWidth(), 0);
    const auto flat = import("<rect transform='scale(0)' width='4' height='4'/>");
    ASSERT_TRUE(flat);
    // A scale of 0 makes the box invisible but is a valid number, so the box is kept together with
    // its scale and not dropped or reset to 1.
    EXPECT_EQ(flat->getBoxTransformAnimator()->getScaleAnimator()->getEffectiveValue(),
              QPointF(0, 0));
}

TEST_F(SvgImporterTest, ManyElementsGetTheNamesAndIndicesOfBoxesAddedOneByOne)
{
    // the tree of the document built by hand in the same order: each group added to its
    // parent before its children, every box on top of the ones before it. levels groups
    // below the outer one, each holding fanout groups, the innermost perGroup shapes.
    struct Case
    {
        int levels;
        int fanout;
        int perGroup;
    };
    // Held in a std::function so that the lambda can call itself through the captured reference,
    // which a plain auto lambda could not do.
    const std::function<void(ContainerBox*, int, const Case&)> fill =
        [&fill](ContainerBox* const parent, const int level, const Case& c) {
            if (level == c.levels) {
                for (int i = 0; i < c.perGroup; i++) {
                    // Circles at even and rectangles at odd places, the same alternation as in the
                    // text that content() writes. If only one of the two changed, the trees would
                    // no longer match.
                    if (i % 2)
                        parent->addContained(SelfRef::sCreate<RectangleBox>());
                    else
                        parent->addContained(SelfRef::sCreate<Circle>());
                }
                return;
            }
            for (int k = 0; k < c.fanout; k++) {
                const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
                // The group joins its parent before it is filled. Names depend on which boxes are
                // already there, so filling it first could name the boxes differently from the
                // order this test describes.
                parent->addContained(group);
                fill(group.get(), level + 1, c);
            }
        };
    // Writes the same tree as SVG text. Every group has a transform, since without one a group
    // around a single child could be merged away.
    const std::function<QString(int, const Case&)> content = [&content](const int level,
                                                                        const Case& c) {
        QString text;
        if (level == c.levels) {
            for (int i = 0; i < c.perGroup; i++)
                text += i % 2 ? "<rect width='2' height='2'/>" : "<circle r='1'/>";
            return text;
        }
        for (int k = 0; k < c.fanout; k++)
            text += "<g transform='scale(2)'>" + content(level + 1, c) + "</g>";
        return text;
    };
    // 2,000 shapes in one group, and in 16 groups five levels deep
    for (const Case c : {Case{0, 1, 2000}, Case{4, 2, 125}}) {
        // The second case has 2 groups on each of 4 levels, so 2 * 2 * 2 * 2 = 16 innermost groups
        // of 125 shapes, 2,000 in all as in the first.
        SCOPED_TRACE(c.levels);
        const auto root = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        const auto expected = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        // The outer group is put into a root of its own, so that it is a contained box with a
        // parent when the others are added below it.
        root->addContained(expected);
        fill(expected.get(), 0, c);
        // The translation keeps the outer group in the result, even though it is the only box in
        // the document.
        const auto imported = import("<g transform='translate(1,1)'>" + content(0, c) + "</g>");
        ASSERT_TRUE(imported);
        // The name 'Group' is taken out of both texts, so a group with exactly that name compares
        // equal to another such group. All other names, and the order of the boxes, still have to
        // match.
        EXPECT_EQ(describe(imported.get()).replace("g 'Group'", "g"),
                  describe(expected.get()).replace("g 'Group'", "g"));
        const std::function<void(ContainerBox*)> checkIds = [&](ContainerBox* group) {
            for (int i = 0; i < group->getContained().count(); i++) {
                const auto& child = group->getContained().at(i);
                // Every box stores its own index in the group, and this has to agree with its real
                // place. The ASSERT leaves only the current call of the lambda, so the outer loops
                // go on after a failure.
                ASSERT_EQ(child->getContainedId(), i);
                if (const auto inner = child->toContainerBox())
                    checkIds(inner);
            }
        };
        checkIds(imported->toContainerBox());
    }
}

TEST_F(SvgImporterTest, AnExportedPathImportsAsTheSameOutline)
{
    const auto box = SelfRef::sCreate<SmartVectorPath>();
    // Two contours with every kind of segment: a closed one with a cubic and a line, and an open
    // one with a quadratic curve. A mistake with a single verb or with the close would therefore
    // show.
    kPath outline;
    outline.moveTo(3, 4);
    outline.cubicTo(40, -10, 60, 90, 20, 50);
    outline.lineTo(0, 30);
    outline.close();
    outline.moveTo(50, 50);
    outline.quadTo(70, 20, 90, 60);
    box->loadSkPath(outline);
    // Moves and turns the box, so that the position written to the file depends on the transform
    // as well as on the points.
    box->getBoxTransformAnimator()->getPosAnimator()->setBaseValue({7, -3});
    box->getBoxTransformAnimator()->getRotAnimator()->setCurrentBaseValue(30);
    scene->addContained(box);
    QTemporaryDir dir;
    const QString path = dir.filePath("path.svg");
    {
        // A range of one frame and no loop, so the file holds the outline as it is at frame 0,
        // without animation over time.
        SvgExporter exporter(path, scene.get(), {0, 0}, 24, false, false, false);
        exporter.nextStep();
        // The exporter lives in a block of its own and is destroyed before the import opens the
        // file, so nothing of the export is still under way by then.
        ASSERT_TRUE(kelotest::waitUntil([&]() { return exporter.done(); }));
    }
    const auto imported = ImportSVG::loadSVGFile(path, creator);
    ASSERT_TRUE(imported);
    SmartVectorPath* read = nullptr;
    // Walks down through the groups, because the path need not be the result itself. The first box
    // without children decides, and once a path is found the later ones do not replace it.
    const std::function<void(BoundingBox*)> find = [&](BoundingBox* const b) {
        if (const auto group = b->toContainerBox()) {
            for (const auto& child : group->getContained())
                find(child->toBoundingBox());
        } else if (!read) {
            read = dynamic_cast<SmartVectorPath*>(b);
        }
    };
    find(imported.get());
    ASSERT_TRUE(read) << describe(imported.get()).toStdString();
    // the outlines where each box puts them in the scene
    const auto placed = [](const SmartVectorPath* const b) {
        // Maps the points through all transforms up to the scene. The import may spread the
        // position and the turn over other boxes than the original did, and the outlines have to
        // agree only in the end.
        return b->getTotalTransformAtFrame(0).map(
            b->getPathAnimator()->getPathAtRelFrame(0).toQPainterPath());
    };
    const QPainterPath expected = placed(box.get());
    const QPainterPath actual = placed(read);
    // Both have to be equally long, as the loop below reads the two paths with the same index.
    ASSERT_EQ(actual.elementCount(), expected.elementCount());
    for (int i = 0; i < expected.elementCount(); i++) {
        EXPECT_EQ(actual.elementAt(i).type, expected.elementAt(i).type) << i;
        // The file holds the coordinates and the matrix as decimal text, so small rounding errors
        // are to be expected and the points need only agree within a thousandth of a pixel.
        EXPECT_NEAR(actual.elementAt(i).x, expected.elementAt(i).x, 1e-3) << i;
        EXPECT_NEAR(actual.elementAt(i).y, expected.elementAt(i).y, 1e-3) << i;
    }
}
