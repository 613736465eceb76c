/*
 * Exports scenes built in code to SVG, has a headless browser play the files, and compares what
 * the browser reports with what the scene's own objects answer for the same frames. playFrames
 * adds a script to the exported document, with the frames and the rate as attributes of the root;
 * playInBrowser runs the browser and reads the JSON the script leaves in another attribute. The
 * dumped document is the only way back, so the script has to finish before the dump is taken. The
 * tests are skipped where the browser is not installed.
 */
#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/circle.h"
#include "Boxes/containerbox.h"
#include "Boxes/imagebox.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/paintbox.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/videobox.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/taskscheduler.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "document.h"
#include "skia/skqtconversions.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"

#include "support/kelotest.h"
#include "support/videoclips.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Plays an exported scene in a headless browser and compares what it shows at a dozen
// frames with the scene itself: the SMIL timing, the transform nesting, the visibility
// animation and the embedded pictures as a real player reads them.
namespace {

// At 24 frames a second the exported animation lasts about one second; the script turns frames
// into seconds by dividing by the rate.
constexpr int sLastFrame = 24;
constexpr double sFps = 24;
const char* const sBrowser = "chromium-headless-shell";

// The frame is in the animator's own time, which differs from the scene's inside a shifted group.
// Eased keys get a handle six frames to either side, so one at 12 has them at 6 and 18; only the
// frames of the handles are set here.
void key(QrealAnimator* const anim, const int frame, const double value, const bool eased = false)
{
    const auto k = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
    anim->anim_appendKey(k);
    if (eased) {
        k->setC0Enabled(true);
        k->setC0Frame(frame - 6);
        k->setC1Enabled(true);
        k->setC1Frame(frame + 6);
    }
}

// The width also serves to find the rectangle in the exported file, so within a scene it must
// differ from one rectangle to the next.
qsptr<RectangleBox> rectangle(const int width)
{
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->setBottomRightPos({double(width), 10});
    return box;
}

// Once loaded, pauses the animations, steps the document's clock through the frames and
// samples each marked element: its matrix to the root, its opacity with its groups', its
// visibility and its box; then decodes the embedded picture. Animation frames never fire in a
// headless dump, so every step is a timeout. The samples land in an attribute of the root.
const char* const sScript = R"(
var root = document.documentElement;
var ids = root.getAttribute('data-ids').split(' ');
var frames = root.getAttribute('data-frames').split(' ').map(Number);
var fps = Number(root.getAttribute('data-fps'));
var out = { frames: [] };
root.pauseAnimations();
function sample(i) {
  if (i === frames.length) return picture();
  root.setCurrentTime(frames[i] / fps);
  var at = {};
  ids.forEach(function (id) {
    var el = document.getElementById(id);
    var m = root.getScreenCTM().inverse().multiply(el.getScreenCTM());
    var opacity = 1;
    for (var n = el; n && n !== root; n = n.parentNode)
      opacity *= parseFloat(getComputedStyle(n).opacity);
    var b = el.getBBox();
    at[id] = { m: [m.a, m.b, m.c, m.d, m.e, m.f], opacity: opacity,
               box: [b.x, b.y, b.width, b.height] };
  });
  // A frame shows for its whole duration; six-digit key times may put a switch a hair
  // after the frame's start, so the switch is read half a frame in.
  root.setCurrentTime((frames[i] + 0.5) / fps);
  ids.forEach(function (id) {
    at[id].visibility = getComputedStyle(document.getElementById(id)).visibility;
  });
  out.frames.push(at);
  setTimeout(function () { sample(i + 1); }, 0);
}
function picture() {
  var use = document.getElementById('picture');
  out.use = use.href.animVal;
  var def = document.getElementById(out.use.substring(1));
  var img = new Image();
  img.onload = function () {
    var c = document.createElementNS('http://www.w3.org/1999/xhtml', 'canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    var g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    out.picture = { width: img.naturalWidth, height: img.naturalHeight,
                    first: Array.from(g.getImageData(0, 0, 1, 1).data),
                    last: Array.from(g.getImageData(c.width - 1, c.height - 1, 1, 1).data) };
    done();
  };
  img.onerror = function () { out.picture = 'undecodable'; done(); };
  img.src = def.href.animVal;
}
function done() { root.setAttribute('data-result', JSON.stringify(out)); }
// the document's clock starts with its load: a time set before then is not applied
window.addEventListener('load', function () { setTimeout(function () { sample(0); }, 0); });
)";

// Runs the browser on the file and returns the samples, or fails naming what went wrong.
QJsonObject playInBrowser(const QString& browser, const QString& path)
{
    QProcess process;
    // The virtual time budget lets the page's timers run on before the document is dumped. Without
    // it the dump could be taken while the script is still stepping through its timeouts.
    process.start(browser,
                  {"--no-sandbox", "--virtual-time-budget=10000", "--dump-dom", "file://" + path});
    if (!process.waitForFinished(60000)) {
        // The second wait lets the killed process end before the QProcess object is destroyed.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << sBrowser << " did not finish";
        return {};
    }
    QDomDocument dom;
    const QByteArray out = process.readAllStandardOutput();
    // An SVG document is dumped as XML, so anything else means the browser showed something other
    // than the file; the start of the dump goes into the message.
    if (!dom.setContent(out)) {
        ADD_FAILURE() << "the dump is not XML: " << out.left(400).toStdString();
        return {};
    }
    // The script sets this attribute as its very last step, so an empty one means it did not get
    // to the end.
    const QString result = dom.documentElement().attribute("data-result");
    if (result.isEmpty())
        ADD_FAILURE() << "no samples; the dump: " << out.left(400).toStdString();
    // Without samples this is an empty object. Callers see it as a count of 0 frames and stop at
    // their own check.
    return QJsonDocument::fromJson(result.toUtf8()).object();
}

// Adds the script and the frames and rate it samples at to the exported document, writes
// it to path and plays it.
QJsonObject playFrames(const QString& browser, QDomDocument& doc, const QList<int>& frames,
                       const double fps, const char* const script, const QString& path)
{
    QStringList frameTexts;
    for (const int frame : frames)
        frameTexts << QString::number(frame);
    // This changes the caller's document. A second call with the same one would add a second
    // script, so each playback needs a freshly parsed document.
    QDomElement root = doc.documentElement();
    root.setAttribute("data-frames", frameTexts.join(' '));
    root.setAttribute("data-fps", fps);
    QDomElement element = doc.createElement("script");
    // The script contains less-than signs and ampersands, which would break the XML outside a
    // CDATA section.
    element.appendChild(doc.createCDATASection(script));
    // The script goes last in the root. The one for pictures collects the "use" elements as soon
    // as it is read, and would miss any that came after it.
    root.appendChild(element);
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    copy.write(doc.toByteArray(1));
    // Closed before the browser starts, so that it reads the whole file.
    copy.close();
    return playInBrowser(browser, path);
}

// Gives the first element named tag, with the attribute at the value when one is given,
// the id the script looks for.
bool mark(const QDomElement& root, const QString& tag, const QString& attribute,
          const QString& value, const QString& id)
{
    // The elements come in document order. With no attribute given, the first element of that tag
    // is taken whatever it holds.
    const auto found = root.elementsByTagName(tag);
    for (int i = 0; i < found.count(); i++) {
        // A QDomElement is a handle on a shared node, so setting the id changes the document
        // itself although the root is passed as const. An id already there is replaced.
        QDomElement ele = found.at(i).toElement();
        if (attribute.isEmpty() || ele.attribute(attribute) == value) {
            ele.setAttribute("id", id);
            return true;
        }
    }
    // Callers assert on this: without its id an element would be missing from the document when
    // the script looks it up.
    return false;
}

TEST(SvgExportInBrowser, TheExportPlaysAsTheSceneAnimates)
{
    // Looked up before anything is built, so a machine without the browser skips the test at once.
    const QString browser = QStandardPaths::findExecutable(sBrowser);
    if (browser.isEmpty())
        GTEST_SKIP() << sBrowser << " (the Debian package " << sBrowser
                     << ") is not installed; ./deps.sh installs it";

    // Declared before the scene, so it is destroyed after it.
    TaskScheduler scheduler{1};
    const auto scene = SelfRef::sCreate<Canvas>();
    scene->setCanvasSize(200, 100);

    const auto moving = rectangle(20);
    // The two axes have different key frames: x is eased through 0, 12 and 24, while y has keys
    // only at 0 and 24. The browser has to show both in one position.
    const auto movingPos = moving->getBoxTransformAnimator()->getPosAnimator();
    key(movingPos->getXAnimator(), 0, 10, true);
    key(movingPos->getXAnimator(), 12, 150, true);
    key(movingPos->getXAnimator(), 24, 40, true);
    key(movingPos->getYAnimator(), 0, 10);
    key(movingPos->getYAnimator(), 24, 60);

    // The pivot lies off the origin, so the rotation also shifts the shape. With keys at 3 and 20,
    // the samples at 0, 2, 22 and 24 fall outside the keyed span.
    const auto turning = SelfRef::sCreate<Circle>();
    turning->setRadius(8);
    const auto turningTransform = turning->getBoxTransformAnimator();
    turningTransform->getPosAnimator()->setBaseValue({100, 50});
    turningTransform->getPivotAnimator()->setBaseValue({4, 2});
    key(turningTransform->getRotAnimator(), 3, -30, true);
    key(turningTransform->getRotAnimator(), 20, 200);

    // Here too the axes differ: x grows over the whole range, y only between 6 and 18.
    const auto scaling = rectangle(30);
    const auto scale = scaling->getBoxTransformAnimator()->getScaleAnimator();
    key(scale->getXAnimator(), 0, 1);
    key(scale->getXAnimator(), 24, 2.5);
    key(scale->getYAnimator(), 6, 0.5, true);
    key(scale->getYAnimator(), 18, 1.5, true);

    // Opacity is given in percent here, while the browser reports a fraction.
    const auto fading = rectangle(40);
    key(fading->getBoxTransformAnimator()->getOpacityAnimator(), 0, 100);
    key(fading->getBoxTransformAnimator()->getOpacityAnimator(), 24, 10);

    const auto ranged = rectangle(50);
    ranged->createDurationRectangle();
    // The range lies inside the exported 0 to 24, so the rectangle has to appear and disappear
    // again during playback.
    ranged->getDurationRectangle()->setValues({0, 6, 17});

    // keys at the group's own frames 0 and 10 play at the scene's 5 and 15
    const auto shiftedGroup = SelfRef::sCreate<ContainerBox>(kBoxType::group);
    shiftedGroup->createDurationRectangle();
    // Shifted by 5, the group's own frames -5 to 100 cover the scene's 0 to 105, so the group is
    // there throughout and only its timing is tested.
    shiftedGroup->getDurationRectangle()->setValues({5, -5, 100});
    const auto shifted = rectangle(25);
    shiftedGroup->addContained(shifted);
    const auto shiftedX = shifted->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
    key(shiftedX, 0, 0);
    key(shiftedX, 10, 100);

    const auto morph = SelfRef::sCreate<SmartVectorPath>();
    kPath small;
    small.addRect(kRect(0, 0, 20, 20));
    morph->loadSkPath(small);
    // The collection holds the single path just loaded, which is therefore child 0.
    const auto path = morph->getPathAnimator()->ca_getChildAt<SmartPathAnimator>(0);

    for (const auto& box : std::initializer_list<qsptr<BoundingBox>>{
             moving, turning, scaling, fading, ranged, shiftedGroup, morph})
        scene->addContained(box);
    // The boxes are in the scene by now, as it is the scene's frame that is moved. Recording is
    // switched on before the second shape is pasted at 16, and the scene goes back to 0 before the
    // export.
    path->anim_setRecording(true);
    scene->anim_setAbsFrame(16);
    kPath big;
    // The shape goes from 20 by 20 at the origin to 80 by 60 at (10, 5), so its place changes
    // along with its size.
    big.addRect(kRect(10, 5, 90, 65));
    path->pastePath(16, SmartPath(big));
    scene->anim_setAbsFrame(0);

    QTemporaryDir dir;
    const QString exportPath = dir.filePath("scene.svg");
    {
        // The exporter lives only in this block and is gone before the file is read back.
        SvgExporter exporter(exportPath, scene.get(), {0, sLastFrame}, sFps, false, true, false);
        // a picture embedded as the image writers embed theirs
        QImage image(6, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(255, 0, 0));
        // One blue pixel in the far corner of a red picture: a flipped, cut or resized picture
        // would not have it at the bottom right.
        image.setPixelColor(5, 3, QColor(0, 0, 255));
        SvgExportHelpers::defImage(exporter, image, "pixels");
        QDomElement use = exporter.createElement("use");
        // The script looks for the "use" by this id and follows its link to the definition named
        // "pixels". Both are in place before the export starts.
        use.setAttribute("id", "picture");
        use.setAttribute("xlink:href", "#pixels");
        exporter.svg().appendChild(use);
        exporter.nextStep();
        ASSERT_TRUE(kelotest::waitUntil([&]() { return exporter.done(); }));
    }

    QFile exported(exportPath);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&exported));
    QDomElement root = doc.documentElement();
    // The names tie three things together: the ids given to the elements below, the keys in the
    // script's samples and the box each sample is compared with. The pointers do not own the
    // boxes.
    const std::map<QString, const BoundingBox*> boxes{
        {"moving", moving.get()}, {"turning", turning.get()}, {"scaling", scaling.get()},
        {"fading", fading.get()}, {"ranged", ranged.get()},   {"shifted", shifted.get()},
        {"morph", morph.get()}};
    ASSERT_TRUE(mark(root, "rect", "width", "20", "moving"));
    // The circle is the scene's only ellipse and the morph its only shape found as a path, so the
    // first element of the tag is enough.
    ASSERT_TRUE(mark(root, "ellipse", "", "", "turning"));
    ASSERT_TRUE(mark(root, "rect", "width", "30", "scaling"));
    ASSERT_TRUE(mark(root, "rect", "width", "40", "fading"));
    ASSERT_TRUE(mark(root, "rect", "width", "50", "ranged"));
    ASSERT_TRUE(mark(root, "rect", "width", "25", "shifted"));
    ASSERT_TRUE(mark(root, "path", "", "", "morph"));
    QStringList ids;
    for (const auto& box : boxes)
        ids << box.first;
    QList<int> frames;
    // Every second frame from 0 to 24, both included, gives 13 samples.
    for (int f = 0; f <= sLastFrame; f += 2)
        frames << f;
    root.setAttribute("data-ids", ids.join(' '));

    const QJsonObject result =
        playFrames(browser, doc, frames, sFps, sScript, dir.filePath("played.svg"));
    const QJsonArray samples = result.value("frames").toArray();
    // A failed playback has already reported itself and gives 0 samples; going on would only add
    // failures for each box.
    ASSERT_EQ(samples.count(), frames.count());
    for (int i = 0; i < frames.count(); i++) {
        const int frame = frames.at(i);
        const QJsonObject at = samples.at(i).toObject();
        for (const auto& named : boxes) {
            SCOPED_TRACE(testing::Message() << named.first.toStdString() << " at " << frame);
            const BoundingBox* const box = named.second;
            const QJsonObject sample = at.value(named.first).toObject();
            // The scene's objects answer in their own time. For the rectangle in the shifted
            // group, the scene's frame 10 is its frame 5.
            const qreal relFrame = box->prp_absFrameToRelFrameF(frame);
            // the box's outline corners where the browser puts them and where the scene does
            const QJsonArray m = sample.value("m").toArray();
            // The six numbers of an SVG matrix come in the order this constructor takes them, with
            // the translation last.
            const QTransform shown(m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(),
                                   m.at(3).toDouble(), m.at(4).toDouble(), m.at(5).toDouble());
            const QJsonArray b = sample.value("box").toArray();
            const QRectF shownBox(b.at(0).toDouble(), b.at(1).toDouble(), b.at(2).toDouble(),
                                  b.at(3).toDouble());
            const QTransform expected(box->getTotalTransformAtFrame(relFrame));
            QRectF expectedBox;
            // Only the morph changes its outline, so its box is asked of the scene's path at this
            // frame. For the other boxes the browser's own box is used on both sides, and what is
            // compared is the matrix.
            if (box == morph.get())
                expectedBox = toQRectF(
                    morph->getPathAnimator()->getPathAtRelFrame(relFrame).computeTightBounds());
            else
                expectedBox = shownBox;
            // Three corners settle an affine transform; the fourth would follow from them.
            for (const QPointF& corner :
                 {expectedBox.topLeft(), expectedBox.topRight(), expectedBox.bottomLeft()}) {
                const QPointF scenePoint = expected.map(corner);
                // Moves the corner from the scene's box to the browser's before mapping it. For
                // boxes other than the morph the two are the same and the shift is zero.
                const QPointF shownPoint =
                    shown.map(corner - expectedBox.topLeft() + shownBox.topLeft());
                EXPECT_NEAR(shownPoint.x(), scenePoint.x(), 0.5);
                EXPECT_NEAR(shownPoint.y(), scenePoint.y(), 0.5);
            }
            // The scene's percentage is divided by 100: 55 in the scene has to be 0.55 in the
            // browser. The script has already multiplied in the opacity of the groups around the
            // element.
            EXPECT_NEAR(sample.value("opacity").toDouble(), box->getOpacity(relFrame) / 100, 0.01);
            // Visibility is asked for a whole frame, unlike the matrix, since a box is there or
            // not for the full length of a frame.
            const bool visible = box->isFrameInDurationRect(box->prp_absFrameToRelFrame(frame));
            EXPECT_EQ(sample.value("visibility").toString().toStdString(),
                      visible ? "visible" : "hidden");
        }
    }
    EXPECT_EQ(result.value("use").toString(), "#pixels");
    const QJsonObject picture = result.value("picture").toObject();
    EXPECT_EQ(picture.value("width").toInt(), 6);
    EXPECT_EQ(picture.value("height").toInt(), 4);
    // The values are red, green, blue and alpha, as a canvas gives them.
    EXPECT_EQ(picture.value("first").toArray(), (QJsonArray{255, 0, 0, 255}));
    EXPECT_EQ(picture.value("last").toArray(), (QJsonArray{0, 0, 255, 255}));
}

// Exports the scene's frames in range to path and parses the file back; a null document
// after a failure.
QDomDocument exportScene(Canvas* const scene, const iValueRange& range, const double fps,
                         const QString& path)
{
    {
        // The block ends the exporter before the file is opened again below.
        SvgExporter exporter(path, scene, range, fps, false, false, false);
        exporter.nextStep();
        // The wait runs until the exporter is done or 20 seconds have passed; the null document
        // returned then is what callers assert on.
        if (!kelotest::waitUntil([&]() { return exporter.done(); }, 20000)) {
            ADD_FAILURE() << "the export did not finish";
            return {};
        }
    }
    QFile exported(path);
    QDomDocument doc;
    if (!exported.open(QIODevice::ReadOnly) || !doc.setContent(&exported))
        ADD_FAILURE() << "cannot read the export back";
    return doc;
}

// Steps the clock through the frames and notes the picture each "use" shows there and
// where, then decodes each picture shown and notes its first opaque pixel (a painted
// picture's grid may start with transparent tiles).
const char* const sPicturesScript = R"(
var root = document.documentElement;
var frames = root.getAttribute('data-frames').split(' ').map(Number);
var fps = Number(root.getAttribute('data-fps'));
var uses = Array.from(document.getElementsByTagName('use'));
var out = { frames: [], pictures: {} };
root.pauseAnimations();
function sample(i) {
  if (i === frames.length) return decode(Object.keys(out.pictures), 0);
  root.setCurrentTime((frames[i] + 0.5) / fps);
  out.frames.push(uses.map(function (use) {
    var href = use.href.animVal;
    out.pictures[href] = null;
    return { href: href, x: use.x.animVal.value, y: use.y.animVal.value };
  }));
  setTimeout(function () { sample(i + 1); }, 0);
}
function decode(hrefs, i) {
  if (i === hrefs.length) return done();
  var def = document.getElementById(hrefs[i].substring(1));
  var img = new Image();
  img.onload = function () {
    var c = document.createElementNS('http://www.w3.org/1999/xhtml', 'canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    c.getContext('2d').drawImage(img, 0, 0);
    var data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    var at = 0;
    while (at < data.length && data[at + 3] !== 255) at += 4;
    out.pictures[hrefs[i]] = Array.from(data.slice(at, at + 4));
    decode(hrefs, i + 1);
  };
  img.onerror = function () { out.pictures[hrefs[i]] = 'undecodable'; decode(hrefs, i + 1); };
  if (def) img.src = def.href.animVal; else img.onerror();
}
function done() { root.setAttribute('data-result', JSON.stringify(out)); }
window.addEventListener('load', function () { setTimeout(function () { sample(0); }, 0); });
)";

// Two image boxes of one file, and a frame sequence and a clip of the same pictures,
// stretched by 2 and reversed: at each frame the browser shows the picture each box shows.
TEST(SvgExportInBrowser, ImageBoxesAndFrameSequencesShowTheirPictures)
{
    const QString browser = QStandardPaths::findExecutable(sBrowser);
    if (browser.isEmpty())
        GTEST_SKIP() << sBrowser << " is not installed; ./deps.sh installs it";

    const double stretches[] = {2, -1};
    QTemporaryDir dir;
    // The five pictures get the reds 20, 60, 100, 140 and 180, so a single pixel tells which
    // picture is shown.
    const auto red = [](const int picture) { return 40 * picture + 20; };
    const QString folder = dir.filePath("frames");
    QDir().mkpath(folder);
    for (int i = 0; i < 5; i++) {
        QImage image(6, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(red(i), 0, 0));
        // The files are numbered from 0 without a gap, as ffmpeg's numbered input below expects.
        ASSERT_TRUE(image.save(folder + QString("/f%1.png").arg(i)));
    }
    // the same pictures as a clip, kept exact
    const QString clip = dir.filePath("frames.mov");
    // The clip has the scene's 25 frames a second, so one picture lasts one frame before any
    // stretching.
    kelotest::runFfmpeg(
        {"-nostdin", "-y", "-framerate", "25", "-i", folder + "/f%d.png", "-c:v", "png", clip});
    ASSERT_TRUE(QFileInfo::exists(clip));
    QImage green(3, 3, QImage::Format_ARGB32_Premultiplied);
    // No red at all, so these two boxes cannot be taken for a picture of the sequence.
    green.fill(QColor(0, 200, 0));
    const QString greenPath = dir.filePath("green.png");
    ASSERT_TRUE(green.save(greenPath));

    for (const double stretch : stretches) {
        SCOPED_TRACE(stretch);
        // Each stretch gets a new scheduler, document and scene. The document refers to the
        // scheduler, so it has to be the later of the two and is destroyed first.
        TaskScheduler scheduler{2};
        Document document{scheduler};
        Canvas* const scene = document.createNewScene();
        scene->setCanvasSize(16, 16);
        scene->setFps(25);
        // The same file twice: both boxes have to show it, even when they refer to one embedded
        // picture.
        scene->addContained(SelfRef::sCreate<ImageBox>(greenPath));
        scene->addContained(SelfRef::sCreate<ImageBox>(greenPath));
        const auto sequence = SelfRef::sCreate<ImageSequenceBox>();
        sequence->setFolderPath(folder);
        sequence->setStretch(stretch);
        scene->addContained(sequence);
        const auto video = SelfRef::sCreate<VideoBox>();
        video->setFilePathNoRename(clip);
        video->setStretch(stretch);
        scene->addContained(video);

        // Five pictures stretched by 2 fill frames 0 to 9, so the range also takes in the frame
        // after their end.
        QDomDocument doc = exportScene(scene, {0, 10}, 25, dir.filePath("scene.svg"));
        ASSERT_FALSE(doc.isNull());
        const QList<int> frames{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        const QJsonObject result =
            playFrames(browser, doc, frames, 25, sPicturesScript, dir.filePath("played.svg"));
        const QJsonObject pictures = result.value("pictures").toObject();
        const QJsonArray samples = result.value("frames").toArray();
        ASSERT_EQ(samples.count(), frames.count());
        for (int f = 0; f < samples.count(); f++) {
            SCOPED_TRACE(f);
            QList<QJsonArray> shown;
            for (const QJsonValue& use : samples.at(f).toArray())
                shown << pictures.value(use.toObject().value("href").toString()).toArray();
            ASSERT_EQ(shown.count(), 4);
            // Colours are counted, not looked up by position, so the order of the boxes in the
            // file does not matter.
            EXPECT_EQ(shown.count(QJsonArray{0, 200, 0, 255}), 2);
            // The clip and the folder hold the same pictures and must agree on the one due now, or
            // the shared count below would make no sense.
            ASSERT_EQ(sequence->getAnimationFrameForRelFrame(f),
                      video->getAnimationFrameForRelFrame(f));
            // When picture 3 is due, for example, exactly two of the four have to be (140, 0, 0,
            // 255).
            EXPECT_EQ(
                shown.count(QJsonArray{red(sequence->getAnimationFrameForRelFrame(f)), 0, 0, 255}),
                2);
        }
    }
}

// A painted box with keys at 0, 12 and 36 whose pictures grow leftwards: from each key's
// frame until the next, the browser shows its picture where its grid starts, with no
// sliding in between, also when the range starts after the first key or a key's surface
// is on disk.
TEST(SvgExportInBrowser, PaintedKeysSwitchPictureAndPlaceTogether)
{
    const QString browser = QStandardPaths::findExecutable(sBrowser);
    if (browser.isEmpty())
        GTEST_SKIP() << sBrowser << " is not installed; ./deps.sh installs it";

    const QList<int> keys{0, 12, 36};
    // Gives the last key at or before the frame: 11 belongs to key 0, while 12 and 35 belong to
    // key 12. This relies on the keys being in rising order.
    const auto keyAt = [&](const int frame) {
        int at = keys.first();
        for (const int key : keys)
            if (key <= frame)
                at = key;
        return at;
    };
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* const scene = document.createNewScene();
    scene->setCanvasSize(16, 16);
    scene->setFps(24);
    const auto paint = SelfRef::sCreate<PaintBox>();
    scene->addContained(paint);
    AnimatedSurface* const surface = paint->getSurface();
    // Recording is on before the first picture is loaded, so that loading at a new frame gives a
    // key there; the checks below fetch the keys at these frames.
    surface->anim_setRecording(true);
    for (const int key : keys) {
        surface->anim_setAbsFrame(key);
        // The widths are 64, 88 and 136, and the pictures are moved left by 0, 24 and 72. The
        // right edge therefore stays at 64 and only the left one moves out.
        QImage image(64 + key * 2, 8, QImage::Format_ARGB32_Premultiplied);
        // The reds are 0, 60 and 180, so the pixel sampled tells which key's picture is shown; the
        // picture at key 0 is opaque black.
        image.fill(QColor(key * 5, 0, 0));
        surface->loadPixmap(image);
        if (key)
            surface->getCurrentSurface()->move(-key * 2, 0);
    }

    QTemporaryDir dir;
    const struct
    {
        int first;
        bool keyOnDisk; // the key at 12 swapped out before the export
    } cases[] = {{0, false}, {6, false}, {0, true}};
    // The cases share one scene. The one that moves a surface to disk changes it, and so comes
    // last.
    for (const auto& each : cases) {
        const int first = each.first;
        SCOPED_TRACE(testing::Message() << first << (each.keyOnDisk ? " on disk" : ""));
        if (each.keyOnDisk) {
            DrawableAutoTiledSurface& swapped =
                surface->anim_getKeyAtRelFrame<ASKey>(12)->dSurface();
            ASSERT_TRUE(swapped.scheduleSaveToTmpFile());
            // Memory may be freed only once the pixels are in the file, so the wait comes before
            // free_RAM_k(). The check after it makes sure that the export really starts without
            // them in memory.
            ASSERT_TRUE(kelotest::waitUntil([&]() { return swapped.storesDataInTmpFile(); }));
            swapped.free_RAM_k();
            ASSERT_FALSE(swapped.storesDataInMemory());
        }
        QDomDocument doc = exportScene(scene, {first, 48}, 24, dir.filePath("scene.svg"));
        ASSERT_FALSE(doc.isNull());
        // the document's time starts at the range's first frame
        QList<int> frames;
        QList<int> times;
        // Steps of 3 from 0 or from 6 land exactly on the keys at 12 and 36, and on the frames 9
        // and 33 shortly before them.
        for (int f = first; f < 48; f += 3) {
            frames << f;
            // With a range from 6, the scene's frame 12 plays at time 6. The script gets the
            // times, while the checks below use the frames.
            times << f - first;
        }
        const QJsonObject result =
            playFrames(browser, doc, times, 24, sPicturesScript, dir.filePath("played.svg"));
        const QJsonObject pictures = result.value("pictures").toObject();
        const QJsonArray samples = result.value("frames").toArray();
        ASSERT_EQ(samples.count(), frames.count());
        for (int i = 0; i < frames.count(); i++) {
            const int frame = frames.at(i);
            SCOPED_TRACE(frame);
            const QJsonArray uses = samples.at(i).toArray();
            // One box gives one "use", whose link and position are both animated; they have to
            // switch at the same frame.
            ASSERT_EQ(uses.count(), 1);
            const QJsonObject use = uses.first().toObject();
            // With a range from 6, the first samples still belong to key 0, which lies before the
            // range.
            const int key = keyAt(frame);
            EXPECT_EQ(pictures.value(use.value("href").toString()).toArray(),
                      (QJsonArray{key * 5, 0, 0, 255}));
            // where the key's grid starts in the scene, the box being at the origin
            const QRect grid =
                surface->anim_getKeyAtRelFrame<ASKey>(key)->dSurface().pixelBoundingRect();
            // Compared exactly: a grid starts at whole pixels, and a position sliding from one key
            // to the next would give values in between.
            EXPECT_EQ(use.value("x").toDouble(), grid.x());
            EXPECT_EQ(use.value("y").toDouble(), grid.y());
        }
    }
}

} // namespace
