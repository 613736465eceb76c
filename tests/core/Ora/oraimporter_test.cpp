/*
 * Imports archives into a scene and checks the two results ImportORA offers: a tree of boxes from
 * loadORAFile and a flat picture from loadMergedORAFile. Most archives are written by CreatorOra
 * from the small models built here; those it cannot express are put together entry by entry. The
 * fixture owns the canvas and passes the importer a function that makes gradients in it, so a test
 * can count what an import left behind. The tree and the flat picture treat a stack differently:
 * its position and opacity are kept on the layer but do not affect the drawn picture.
 */
#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/containerbox.h"
#include "Boxes/paintbox.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/textbox.h"
#include "Ora/creatorora.h"
#include "Ora/importora.h"
#include "Ora/oraimporter.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "zipfilesaver.h"

#include "core/Ora/orasample.h"
#include "core/ziptestutils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orasample;

namespace {

// Both stops have the same blue, so the colour is known at any point of the rectangle while the
// import still has to make a gradient. The document is 3 wide and the rectangle 2, which leaves
// its last column empty.
const QByteArray sGradientRect =
    "<svg xmlns='http://www.w3.org/2000/svg' width='3' height='2'><defs>"
    "<linearGradient id='g'><stop offset='0' stop-color='#0000ff'/>"
    "<stop offset='1' stop-color='#0000ff'/></linearGradient></defs>"
    "<rect width='2' height='2' fill='url(#g)'/></svg>";

// Changes the element in place and returns the same pointer, so a nested initializer can build and
// adjust an element in one expression. Callers have to name T, as a lambda does not let the
// compiler deduce it through std::function.
template <typename T>
std::shared_ptr<T> with(std::shared_ptr<T> element, const std::function<void(T&)>& set)
{
    set(*element);
    return element;
}

std::shared_ptr<OraLayerSVG> svgLayer(const QString& name, const QString& src,
                                      const QByteArray& document)
{
    const auto layer = std::make_shared<OraLayerSVG>();
    layer->name = name;
    layer->src = src;
    layer->document = document;
    return layer;
}

std::shared_ptr<OraText> text(const QString& name, const QString& content)
{
    const auto result = std::make_shared<OraText>();
    result->name = name;
    result->text = content;
    return result;
}

// From the top: a multiplying half-transparent raster layer, a faint stack holding a
// raster layer and a hidden text, an SVG layer of one rectangle in a wider document, a
// text, a hidden raster layer over everything, and white paper under the left part.
OraImageQ sample()
{
    // Expected pixels further down depend on these sizes: the paper is 5 wide, so columns 5 to 7
    // have nothing opaque beneath them.
    OraImageQ image;
    image.width = 8;
    image.height = 6;
    image.children = {
        with<OraLayerPNGQ>(png("top", "data/top.png", filled({2, 2}, Qt::red), {1, 2}),
                           [](OraLayerPNGQ& l) {
                               l.opacity = 0.5;
                               l.blendMode = kBlendMode::kMultiply;
                               l.locked = true;
                           }),
        with<OraStackQ>(
            stack("group", {png("inner", "data/inner.png", filled({2, 2}, Qt::green), {6, 0}),
                            with<OraText>(text("note", "hidden note"),
                                          [](OraText& t) { t.visible = false; })}),
            [](OraStackQ& s) {
                s.opacity = 0.25;
                // The stack gets a position besides its child's own. Were the two added for the
                // flat picture, the inner layer would move from (6, 0) to (9, 1), off the 8 wide
                // canvas.
                s.x = 3;
                s.y = 1;
            }),
        with<OraLayerSVG>(svgLayer("shape", "data/shape.svg", sGradientRect),
                          [](OraLayerSVG& l) {
                              l.x = 5;
                              l.y = 3;
                              l.opacity = 0.75;
                          }),
        text("words", "Hello"),
        with<OraLayerPNGQ>(png("hidden", "data/hidden.png", filled({8, 6}, Qt::yellow)),
                           [](OraLayerPNGQ& l) { l.visible = false; }),
        png("paper", "data/paper.png", filled({5, 6}, Qt::white)),
    };
    return image;
}

// The box and its boxes, top first, each as its kind and name.
QString describe(BoundingBox* const box)
{
    if (const auto layer = box->toContainerBox()) {
        QStringList children;
        for (const auto& child : layer->getContained())
            children << describe(child->toBoundingBox());
        const QString kind = layer->getBoxType() == kBoxType::layer ? "layer" : "group";
        return kind + " '" + box->prp_getName() + "' [" + children.join(", ") + "]";
    }
    // The fallback for a box of another kind, so an unexpected type shows up in the compared text.
    QString kind = "box";
    if (dynamic_cast<PaintBox*>(box))
        kind = "paint";
    else if (dynamic_cast<RectangleBox*>(box))
        kind = "rect";
    else if (dynamic_cast<TextBox*>(box))
        kind = "text";
    return kind + " '" + box->prp_getName() + "'";
}

// Every box of the tree by name.
void collect(BoundingBox* const box, QMap<QString, BoundingBox*>& boxes)
{
    boxes[box->prp_getName()] = box;
    if (const auto layer = box->toContainerBox()) {
        for (const auto& child : layer->getContained())
            collect(child->toBoundingBox(), boxes);
    }
}

// Members are built in the order declared and destroyed in reverse, so the scheduler exists before
// the canvas and outlives it, and the directory is there before the path that is formed from it.
class OraImporterTest : public ::testing::Test
{
protected:
    QSharedPointer<ContainerBox> import() { return ImportORA::loadORAFile(path, creator); }

    TaskScheduler scheduler{1};
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    // Captures the fixture and looks up the canvas when called, so every gradient it makes is
    // counted by the scene's getGradients().
    std::function<Gradient*()> creator = [this]() -> Gradient* {
        return scene->createNewGradient();
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("image.ora");
};

} // namespace

TEST_F(OraImporterTest, StacksBecomeLayersKeepingOrderAndAttributes)
{
    CreatorOra::save(path, sample(), false);
    const auto root = import();
    ASSERT_TRUE(root);
    // The order of the model from top to bottom is kept, and hidden elements are imported too,
    // unlike in the flat picture.
    EXPECT_EQ(describe(root.get()).toStdString(),
              "layer 'Image' [paint 'top', layer 'group' [paint 'inner', text 'note'], "
              "rect 'shape', text 'words', paint 'hidden', paint 'paper']");
    // the SVG layer's gradient belongs to the scene
    EXPECT_EQ(scene->getGradients().count(), 1);

    struct Expected
    {
        const char* name;
        QPointF pos;
        qreal opacity;
        bool visible;
        bool locked;
        kBlendMode blendMode;
    };
    // Opacities go from the file's range of 0 to 1 to percent, so 0.5 becomes 50. Each position is
    // relative to the parent: the child stays at (6, 0) while its stack has (3, 1).
    const Expected expected[] = {
        {"top", {1, 2}, 50, true, true, kBlendMode::kMultiply},
        {"group", {3, 1}, 25, true, false, kBlendMode::kSrcOver},
        {"inner", {6, 0}, 100, true, false, kBlendMode::kSrcOver},
        {"note", {0, 0}, 100, false, false, kBlendMode::kSrcOver},
        {"shape", {5, 3}, 75, true, false, kBlendMode::kSrcOver},
        {"hidden", {0, 0}, 100, false, false, kBlendMode::kSrcOver},
    };
    QMap<QString, BoundingBox*> boxes;
    collect(root.get(), boxes);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        // value() gives null for a name that is not in the map, which the next line turns into a
        // failure instead of a crash.
        BoundingBox* const box = boxes.value(e.name);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->getBoxTransformAnimator()->getPosAnimator()->getEffectiveValue(), e.pos);
        EXPECT_DOUBLE_EQ(box->getOpacity(0), e.opacity);
        EXPECT_EQ(box->isVisible(), e.visible);
        EXPECT_EQ(box->isLocked(), e.locked);
        EXPECT_EQ(box->getBlendMode(), e.blendMode);
    }
    EXPECT_EQ(static_cast<TextBox*>(boxes.value("words"))->getCurrentValue(), "Hello");
    const QImage painted = static_cast<PaintBox*>(boxes.value("top"))
                               ->getSurface()
                               ->getCurrentSurface()
                               ->toImage(false);
    // Surface coordinates start at the picture, not at the canvas, so (1, 1) is the last pixel of
    // the 2 x 2 layer and (2, 2) the first one past it.
    EXPECT_EQ(painted.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(painted.pixelColor(2, 2).alpha(), 0);
}

TEST_F(OraImporterTest, AnSvgLayerThatDrawsNothingAddsNothing)
{
    OraImageQ image;
    image.width = image.height = 4;
    // This document has a title but no shapes. The text after it shows that the import goes on and
    // that no empty box is left in its place.
    image.children = {svgLayer("empty", "data/e.svg", "<svg><title>t</title></svg>"),
                      text("words", "Hi")};
    CreatorOra::save(path, image, false);
    const auto root = import();
    ASSERT_TRUE(root);
    EXPECT_EQ(describe(root.get()).toStdString(), "layer 'Image' [text 'words']");
}

TEST_F(OraImporterTest, AFailedImportGivesNoTreeAndLeavesNoGradient)
{
    // Places the failing element inside a stack and after a layer that imports well, so the
    // failure has to undo work done on an outer level.
    const auto layers = [](const std::shared_ptr<OraElement>& failing) {
        OraImageQ image;
        image.width = image.height = 4;
        // the gradient is made before the failing layer is reached
        image.children = {svgLayer("shape", "data/shape.svg", sGradientRect),
                          stack("group", {failing})};
        return image;
    };
    // Shared by the two cases whose SVG cannot be parsed. The archive itself reads fine, so the
    // message speaks of importing a layer and not of parsing the archive.
    const QStringList notXml = {"Could not import Layer \"bad\" (data/bad.svg)",
                                "Cannot set file as QDomDocument content"};
    struct Case
    {
        const char* name;
        std::function<void()> make;
        QStringList chain; // the outer levels, %1 for the archive's path
    };
    const Case cases[] = {
        {"raster layer that does not decode",
         [&] {
             // the writer encodes every picture, so the archive is put together by hand
             ZipFileSaver saver;
             saver.setZipPath(path);
             const auto add = [&saver](const QString& name, const QByteArray& bytes) {
                 saver.process(
                     name, [&bytes](QIODevice* dst) { dst->write(bytes); }, true);
             };
             add("stack.xml", "<image w='4' h='4'><layer name='shape' src='data/shape.svg'/>"
                              "<stack><layer name='bad' src='data/bad.png'/></stack></image>");
             add("data/shape.svg", sGradientRect);
             add("data/bad.png", "not a png");
             saver.close();
         },
         {"Could not import Layer \"bad\" (data/bad.png)", "Decoding png layer failed"}},
        {"SVG layer that is not XML",
         [&] { CreatorOra::save(path, layers(svgLayer("bad", "data/bad.svg", "<svg")), false); },
         notXml},
        {"SVG layer past the nesting limit",
         [&] {
             // The tags are balanced and well-formed, so the 300 levels of nesting are what gets
             // it refused.
             const QByteArray deep = "<svg>" + QByteArray("<g>").repeated(300) +
                                     QByteArray("</g>").repeated(300) + "</svg>";
             CreatorOra::save(path, layers(svgLayer("bad", "data/bad.svg", deep)), false);
         },
         notXml},
        {"SVG layer without an svg root",
         [&] { CreatorOra::save(path, layers(svgLayer("bad", "data/bad.svg", "<svgx/>")), false); },
         {"Could not import Layer \"bad\" (data/bad.svg)", "File does not have svg root element"}},
        {"no archive", [&] { ziptest::writeFileBytes(path, "not a zip"); }, {"Could not open %1"}},
        {"unknown element in the stack",
         [&] {
             ZipFileSaver saver;
             saver.setZipPath(path);
             // The unknown element is found while the stack is read, before any layer is imported,
             // hence the chain without a layer's name.
             saver.process(
                 "stack.xml", [](QIODevice* dst) { dst->write("<image><filter/></image>"); }, true);
             saver.close();
         },
         {"Could not parse stack.xml from %1", "Unrecognized type filter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Fresh and null for each case. The assignment inside the lambda does not take place when
        // import() throws, so the pointer stays null.
        QSharedPointer<ContainerBox> root;
        const QStringList chain = ziptest::chainOf([&] { root = import(); });
        EXPECT_FALSE(root);
        // The real chain may be longer than the listed one, as inner levels can carry details of
        // the XML parser. It must not be shorter, or the loop below would index past its end.
        ASSERT_GE(chain.count(), c.chain.count()) << chain.join("\n").toStdString();
        for (int i = 0; i < c.chain.count(); i++)
            EXPECT_EQ(chain.at(i), QString(c.chain.at(i)).replace("%1", path));
        // All cases share one scene, so a gradient left by one of them would also be counted in
        // those after it.
        EXPECT_EQ(scene->getGradients().count(), 0);
    }
}

TEST_F(OraImporterTest, MergedImageIsTheStoredOneOrTheVisibleLayersDrawn)
{
    CreatorOra::save(path, sample(), true);
    const QImage stored = ImportORA::loadContainedMerged(path);
    ASSERT_FALSE(stored.isNull());
    // With true the stored picture is preferred. It differs from the drawn one, as the writer's
    // merged image paints hidden layers too.
    EXPECT_EQ(ImportORA::loadMergedORAFile(path, true), stored);

    const QImage drawn = ImportORA::loadMergedORAFile(path, false);
    ASSERT_EQ(drawn.size(), QSize(8, 6));
    EXPECT_EQ(drawn.format(), QImage::Format_ARGB32_Premultiplied);
    struct Pixel
    {
        const char* what;
        QPoint at;
        QColor color;
    };
    // At (1, 2) red times white stays red, and at half opacity over white that gives (255, 128,
    // 128). At (5, 3) the background is empty, so opacity 0.75 shows as alpha 191. At (7, 3) the
    // SVG layer starting at column 5 has reached its empty third column, and the hidden yellow
    // layer would show if it were drawn.
    const Pixel pixels[] = {
        {"paper", {0, 0}, QColor(255, 255, 255)},
        {"red multiplied at half over paper", {1, 2}, QColor(255, 128, 128)},
        {"the stack's child without the stack's opacity", {6, 0}, QColor(0, 255, 0)},
        {"the rectangle at three quarters", {5, 3}, QColor(0, 0, 255, 191)},
        {"what the SVG leaves empty, hidden layer and text left out", {7, 3}, QColor(0, 0, 0, 0)},
    };
    // Allows a difference of 2 in each channel for the rounding of blending and premultiplying,
    // such as 127.5 for half of 255.
    const auto near = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
               qAbs(a.blue() - b.blue()) <= 2 && qAbs(a.alpha() - b.alpha()) <= 2;
    };
    for (const Pixel& p : pixels) {
        const QColor color = drawn.pixelColor(p.at);
        // For a point expected to be empty just the alpha counts, since the colour of a fully
        // transparent pixel means nothing.
        EXPECT_TRUE(p.color.alpha() == 0 ? color.alpha() == 0 : near(color, p.color))
            << p.what << ": " << color.name(QColor::HexArgb).toStdString();
    }

    // without a stored image, or with one that does not decode, the layers are drawn
    CreatorOra::save(path, sample(), false);
    // The request for the stored picture falls back to drawing, and the result matches the drawn
    // one exactly, format included.
    EXPECT_EQ(ImportORA::loadMergedORAFile(path, true), drawn);
    // the same archive with its merged image damaged
    {
        // A file of its own, so the archive at the fixture's path stays as it is.
        const QString damaged = dir.filePath("damaged.ora");
        ZipFileSaver saver;
        saver.setZipPath(damaged);
        saver.process(
            "stack.xml", [](QIODevice* dst) { dst->write("<image w='2' h='1'/>"); }, true);
        saver.process(
            "mergedimage.png", [](QIODevice* dst) { dst->write("not a png"); }, true);
        saver.close();
        const QImage fallback = ImportORA::loadMergedORAFile(damaged, true);
        // The damaged picture has no size to offer, so 2 x 1 must come from the stack. With no
        // layers to draw, the pixel is transparent.
        EXPECT_EQ(fallback.size(), QSize(2, 1));
        EXPECT_EQ(fallback.pixelColor(0, 0).alpha(), 0);
    }
}

TEST_F(OraImporterTest, MergedImageFailsOnAnUnreadableArchiveOrSvgLayer)
{
    // The fallback to drawing does not cover an archive that cannot be opened, as there would be
    // no layers to draw either.
    ziptest::writeFileBytes(path, "not a zip");
    EXPECT_EQ(ziptest::chainOf([&] { ImportORA::loadMergedORAFile(path, true); }),
              QStringList({"Could not open " + path}));

    OraImageQ image;
    image.width = image.height = 4;
    // The root tag lacks its closing bracket, so this is not well-formed XML.
    image.children = {svgLayer("bad", "data/bad.svg", "<svg xmlns='http://www.w3.org/2000/svg'/")};
    CreatorOra::save(path, image, false);
    const QStringList chain = ziptest::chainOf([&] { ImportORA::loadMergedORAFile(path, false); });
    ASSERT_FALSE(chain.isEmpty());
    // Just the outer message is compared here; the levels below it are left open.
    EXPECT_EQ(chain.first(), "Could not draw Layer \"bad\" (data/bad.svg)");
    // well-formed, but nothing the renderer can size
    image.children = {svgLayer("bad", "data/bad.svg", "<notsvg/>")};
    CreatorOra::save(path, image, false);
    // Here the chain is compared in full: the layer that could not be drawn, and one cause.
    EXPECT_EQ(ziptest::chainOf([&] { ImportORA::loadMergedORAFile(path, false); }),
              QStringList({"Could not draw Layer \"bad\" (data/bad.svg)", "Unsupported format"}));
}
