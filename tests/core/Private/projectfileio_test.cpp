/*
 * Saves whole projects and reads them back in the binary kl format and the zipped XML xkl format,
 * then compares the two documents property by property. Tests on the parameterized fixture run
 * once per format through a pair of save and load functions. Others pin the exact bytes and the
 * file version, or feed damaged files to an open project. Two rules run through them: a failed
 * save leaves the old file in place, and a failed read leaves the open document unchanged.
 * Failures are compared as text that joins nested messages, so both the file's message and its
 * cause can be found.
 */
#include "Animators/boxtransformanimator.h"
#include "Animators/gradient.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/circle.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/rectanglebox.h"
#include "Private/projectfileio.h"
#include "ReadWrite/filefooter.h"
#include "ReadWrite/kwritestream.h"
#include "Sound/kindependentsound.h"
#include "Timeline/durationrectangle.h"
#include "XML/xklzipfilesaver.h"
#include "canvas.h"
#include "document.h"
#include "zipfileloader.h"
#include "zipfilesaver.h"

#include "core/ziptestutils.h"
#include "support/damagedproject.h"
#include "support/filesizelimit.h"
#include "support/kelotest.h"
#include "support/projectfile.h"
#include "support/scenesettings.h"
#include "support/soundfiles.h"
#include "support/streams.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <typeinfo>

namespace {

qsptr<RectangleBox> rectangle(const QString& name)
{
    const auto box = SelfRef::sCreate<RectangleBox>();
    box->prp_setName(name);
    box->setBottomRightPos(QPointF(40, 30));
    return box;
}

// Two scenes: the first with two gradients, a rectangle filled with the second,
// and a keyed rectangle two groups deep; the second with a hidden circle. One
// bookmark is translucent.
void fillProject(Document& document)
{
    Canvas* const first = document.createNewScene();
    first->prp_setName("First");
    first->setCanvasSize(640, 360);
    first->setFrameRange({0, 48});
    // The first gradient only takes up index 0. The fill uses the one at index 1, so a reader that
    // picks the first gradient, or none, is caught.
    first->createNewGradient()->addColor(Qt::red);
    SceneBoundGradient* const second = first->createNewGradient();
    second->addColor(Qt::green);
    second->addColor(QColor(0, 0, 255, 100));
    const auto filled = rectangle("filled");
    filled->getFillSettings()->setPaintType(PaintType::gradient);
    filled->getFillSettings()->setGradient(second);
    // A new object goes to the front of its container. This box is added before the outer group,
    // so the tests find it with last() and the group with first().
    first->addContained(filled);

    const auto outer = SelfRef::sCreate<ContainerBox>("outer", kBoxType::group);
    const auto inner = SelfRef::sCreate<ContainerBox>("inner", kBoxType::group);
    outer->addContained(inner);
    const auto keyed = rectangle("keyed");
    QrealAnimator* const x = keyed->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
    // The keys get the values 0, 30 and 75 at the frames 0, 12 and 30, all on one straight line.
    for (const int frame : {0, 12, 30})
        x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(frame * 2.5, frame, x));
    // a key whose handles are in use, as a corner
    const auto middle = x->anim_getKeyAtIndex<QrealKey>(1);
    // The key at index 1 is at frame 12 with value 30. Its handles at (8, 20) and (16, 45) give
    // slopes of 2.5 and 3.75, so they do not lie on one line through the key and only the corner
    // mode fits them.
    middle->setC0Enabled(true);
    middle->setC1Enabled(true);
    middle->setCtrlsMode(CtrlsMode::corner);
    middle->setC0FrameVar(8);
    middle->setC0ValueVar(20);
    middle->setC1FrameVar(16);
    middle->setC1ValueVar(45);
    inner->addContained(keyed);
    first->addContained(outer);

    Canvas* const other = document.createNewScene();
    other->prp_setName("Second");
    // Frame rate, clipping and current frame are set in this scene only, so settings swapped
    // between the two scenes would show.
    other->setFps(30);
    other->setClipToCanvas(true);
    other->anim_setAbsFrame(7);
    const auto circle = SelfRef::sCreate<Circle>();
    circle->setRadius(12);
    circle->hide();
    other->addContained(circle);

    document.addBookmarkColor(QColor(10, 20, 30, 128));
    document.addBookmarkColor(Qt::red);
}

// Gradient references are written by id; both sides use the list index.
void numberGradients(const Document& document)
{
    // Numbers start at 0 again in each scene, so an id is unique only within its own scene.
    for (const auto& scene : document.getScenes()) {
        for (int i = 0; i < scene->getGradients().count(); i++)
            scene->getGradients().at(i)->setReadWriteId(i);
    }
}

QByteArray recordOf(const Property& property)
{
    // The bytes a property writes stand in for a comparison of its values, which lets leaves of
    // any type be compared in the same way.
    return kelotest::written([&property](kWriteStream& dst) { property.prp_writeProperty(dst); });
}

int gradientIndex(const PaintSettingsAnimator& paint)
{
    const Canvas* const scene = paint.getParentScene();
    // The result is -1 without a scene, without a gradient, and for a gradient that is not in the
    // scene's list. Two such cases therefore count as equal.
    for (int i = 0; scene && i < scene->getGradients().count(); i++) {
        if (scene->getGradients().at(i).get() == paint.getGradient())
            return i;
    }
    return -1;
}

// A handle that is off is not stored in zipped XML, so only handles in use compare.
void expectSameKeys(const QrealAnimator& read, const QrealAnimator& written, const QString& path)
{
    EXPECT_EQ(read.getCurrentBaseValue(), written.getCurrentBaseValue()) << qPrintable(path);
    // The loop uses one index for both sides, so the counts have to agree first. A failed
    // assertion returns from this helper only, and the caller goes on with the next property.
    ASSERT_EQ(read.anim_getKeyCount(), written.anim_getKeyCount()) << qPrintable(path);
    for (int i = 0; i < written.anim_getKeyCount(); i++) {
        const auto a = read.anim_getKeyAtIndex<QrealKey>(i);
        const auto b = written.anim_getKeyAtIndex<QrealKey>(i);
        EXPECT_EQ(a->getRelFrame(), b->getRelFrame()) << qPrintable(path);
        EXPECT_EQ(a->getValue(), b->getValue()) << qPrintable(path);
        // The handles below are read by the flags of the written key, so the flags must be equal
        // before the positions are compared.
        ASSERT_EQ(a->getC0Enabled(), b->getC0Enabled()) << qPrintable(path);
        ASSERT_EQ(a->getC1Enabled(), b->getC1Enabled()) << qPrintable(path);
        // the binary record keeps no mode: it follows from the handles in use
        if (b->getC0Enabled() && b->getC1Enabled()) {
            EXPECT_EQ(a->getCtrlsMode(), b->getCtrlsMode()) << qPrintable(path);
        }
        if (b->getC0Enabled()) {
            // QPointF compares with a small tolerance, so a handle may differ by rounding, whereas
            // the key's own value above has to match exactly.
            EXPECT_EQ(QPointF(a->getC0Frame(), a->getC0Value()),
                      QPointF(b->getC0Frame(), b->getC0Value()))
                << qPrintable(path);
        }
        if (b->getC1Enabled()) {
            EXPECT_EQ(QPointF(a->getC1Frame(), a->getC1Value()),
                      QPointF(b->getC1Frame(), b->getC1Value()))
                << qPrintable(path);
        }
    }
}

// Leaves compare by their records; a paint setting's own record holds the
// gradient's run-time id, so it compares by what that id stands for.
void expectSameProperty(const Property& read, const Property& written, const QString& path)
{
    const QString here = path + "/" + written.prp_getName();
    ASSERT_EQ(read.prp_getName(), written.prp_getName()) << qPrintable(here);
    // Once the types are known to be equal, the casts of the read side below follow the type found
    // on the written side.
    ASSERT_EQ(typeid(read), typeid(written)) << qPrintable(here);
    // There is no return after this block: the code below goes on to compare the rest of the paint
    // settings.
    if (const auto paint = dynamic_cast<const PaintSettingsAnimator*>(&written)) {
        const auto& readPaint = static_cast<const PaintSettingsAnimator&>(read);
        EXPECT_EQ(readPaint.getPaintType(), paint->getPaintType()) << qPrintable(here);
        EXPECT_EQ(readPaint.getGradientType(), paint->getGradientType()) << qPrintable(here);
        EXPECT_EQ(gradientIndex(readPaint), gradientIndex(*paint)) << qPrintable(here);
    }
    const auto readComplex = dynamic_cast<const ComplexAnimator*>(&read);
    const auto writtenComplex = dynamic_cast<const ComplexAnimator*>(&written);
    // Numbers are taken out before the comparison by records, because a handle that is off is lost
    // in zipped XML and would make the bytes differ.
    if (const auto number = dynamic_cast<const QrealAnimator*>(&written))
        return expectSameKeys(static_cast<const QrealAnimator&>(read), *number, here);
    if (!writtenComplex) {
        EXPECT_EQ(recordOf(read), recordOf(written)) << qPrintable(here);
        return;
    }
    // Children are paired by position, so a different count ends the comparison of this branch.
    ASSERT_EQ(readComplex->ca_getNumberOfChildren(), writtenComplex->ca_getNumberOfChildren())
        << qPrintable(here);
    for (int i = 0; i < writtenComplex->ca_getNumberOfChildren(); i++)
        expectSameProperty(*readComplex->ca_getChildAt(i), *writtenComplex->ca_getChildAt(i), here);
}

void expectSameBoxes(const ContainerBox& read, const ContainerBox& written, const QString& path)
{
    const auto& readBoxes = read.getContainedBoxes();
    const auto& writtenBoxes = written.getContainedBoxes();
    ASSERT_EQ(readBoxes.count(), writtenBoxes.count()) << qPrintable(path);
    for (int i = 0; i < writtenBoxes.count(); i++) {
        const BoundingBox& a = *readBoxes.at(i);
        const BoundingBox& b = *writtenBoxes.at(i);
        const QString here = path + "/" + b.prp_getName();
        EXPECT_EQ(a.isVisible(), b.isVisible()) << qPrintable(here);
        // The parent's path is passed on, not the local one, because the callee adds the name
        // itself. With the local path the name would appear twice in a message.
        expectSameProperty(a, b, path);
        const auto group = dynamic_cast<const ContainerBox*>(&b);
        if (group)
            expectSameBoxes(static_cast<const ContainerBox&>(a), *group, here);
    }
}

void expectSameProject(const Document& read, const Document& written)
{
    // Both documents are numbered before any record is written, so that a gradient's id means the
    // same position on both sides.
    numberGradients(read);
    numberGradients(written);
    EXPECT_EQ(read.getColorBookmarks(), written.getColorBookmarks());
    ASSERT_EQ(read.getScenes().count(), written.getScenes().count());
    for (int i = 0; i < written.getScenes().count(); i++) {
        const Canvas& a = *read.getScenes().at(i);
        const Canvas& b = *written.getScenes().at(i);
        kelotest::expectSameSceneSettings(a, b, i);
        ASSERT_EQ(a.getGradients().count(), b.getGradients().count()) << i;
        for (int j = 0; j < b.getGradients().count(); j++)
            expectSameProperty(*a.getGradients().at(j), *b.getGradients().at(j), "gradients");
        // A scene is a property and a container at once. This call compares its own properties,
        // and the next one walks through the boxes inside it.
        expectSameProperty(a, b, "");
        expectSameBoxes(a, b, b.prp_getName());
    }
}

struct Format
{
    // Serves both as the file's extension and as the name of the test instance.
    const char* suffix;
    void (*save)(const Document&, const QString&);
    void (*load)(Document&, const QString&);
};

class ProjectFile : public ::testing::TestWithParam<Format>
{
protected:
    // The path stays the same within a test, so a save and a later load meet at the same file.
    // Each test has its own directory, which is removed with the fixture.
    QString path() const { return mDir.filePath(QString("project.") + GetParam().suffix); }
    void save(const Document& document) { GetParam().save(document, path()); }
    void load(Document& document) { GetParam().load(document, path()); }

private:
    QTemporaryDir mDir;
};

TEST_P(ProjectFile, RoundTripKeepsEveryProperty)
{
    Document written;
    fillProject(written);
    save(written);
    Document read;
    const auto failure = kelotest::failureChainOf([&]() { load(read); });
    // A document that was read only in part would give a long list of differences, so the test
    // stops here with the reason.
    ASSERT_EQ(failure, "");
    expectSameProject(read, written);

    // the filled box finds the second gradient again, not just any gradient
    const Canvas& scene = *read.getScenes().at(0);
    const auto filled = static_cast<RectangleBox*>(scene.getContainedBoxes().last());
    ASSERT_EQ(filled->prp_getName(), "filled");
    // Compares pointers within the document that was read: the fill must refer to the scene's own
    // gradient, not to an equal copy.
    EXPECT_EQ(filled->getFillSettings()->getGradient(), scene.getGradients().at(1).get());
}

// An expression baked over a long scene leaves a key on every frame.
TEST_P(ProjectFile, AnyNumberOfKeysThatSavesReadsBack)
{
    for (const int count : {10001, 100000}) {
        Document written;
        Canvas* const scene = written.createNewScene();
        const auto box = rectangle("baked");
        QrealAnimator* const x = box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
        // Values repeat after 97 frames, so neighbouring keys differ and a key shifted by one
        // frame would show: frame 96 has 96, and frame 97 has 0 again.
        for (int frame = 0; frame < count; frame++)
            x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(frame % 97, frame, x));
        scene->addContained(box);
        const auto saved = kelotest::failureChainOf([&]() { save(written); });
        ASSERT_EQ(saved, "") << count;
        Document read;
        const auto loaded = kelotest::failureChainOf([&]() { load(read); });
        ASSERT_EQ(loaded, "") << count;
        const auto readBox = read.getScenes().at(0)->getContainedBoxes().at(0);
        const auto readX = readBox->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
        ASSERT_EQ(readX->anim_getKeyCount(), count);
        // Spot checks at both ends and in the middle. For 100000 keys, frame 50000 must give 45
        // and frame 99999 must give 89.
        for (const int frame : {0, 1, count / 2, count - 1})
            EXPECT_EQ(readX->getEffectiveValue(frame), frame % 97) << count << " " << frame;
    }
}

// The application empties the document before it opens a file; the readers
// themselves only append, so that a failed read can leave the open scenes alone.
TEST_P(ProjectFile, ReadersLeaveEmptyingTheDocumentToTheirCaller)
{
    Document written;
    fillProject(written);
    save(written);
    Document read;
    Canvas* const open = read.createNewScene();
    load(read);
    // The scene that was open and the two from the file make three. Those read are appended in
    // file order, so the second of them is at index 2.
    ASSERT_EQ(read.getScenes().count(), 3);
    EXPECT_EQ(read.getScenes().at(0).get(), open);
    EXPECT_EQ(read.getScenes().at(2)->prp_getName(), "Second");
}

TEST_P(ProjectFile, FailuresNameTheFileAndLeaveTheDocumentAsItWas)
{
    Document document;
    Canvas* const open = document.createNewScene();
    document.setActiveScene(open);
    document.addBookmarkColor(Qt::blue);
    // The three things a read could leave changed: the list of scenes, the active scene and the
    // bookmarks.
    const auto expectUnchanged = [&]() {
        ASSERT_EQ(document.getScenes().count(), 1);
        EXPECT_EQ(document.getActiveScene(), open);
        EXPECT_EQ(document.getColorBookmarks(), (QList<QColor>{Qt::blue}));
    };
    // no file yet
    auto failure = kelotest::failureChainOf([&]() { load(document); });
    EXPECT_NE(failure.find(path().toStdString()), std::string::npos) << failure;
    expectUnchanged();

    Document written;
    fillProject(written);
    save(written);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Both formats end with data a reader depends on, the footer in kl and the zip directory in
    // xkl, so a file cut at its end is incomplete in either case.
    file.resize(file.size() - 100);
    file.close();
    failure = kelotest::failureChainOf([&]() { load(document); });
    const auto message = "Error while reading from file " + path();
    EXPECT_NE(failure.find(message.toStdString()), std::string::npos) << failure;
    expectUnchanged();
}

// What a project reads back starts unselected in both formats, as the binary format
// stores no selection: a selected flag that the scene's lists did not hold made the
// object unpickable by a click or a rubber band.
TEST_P(ProjectFile, ObjectsReadBackUnselectedAndSelectAsNewOnes)
{
    Document written;
    fillProject(written);
    Canvas* const first = written.getScenes().at(0).get();
    Canvas* const second = written.getScenes().at(1).get();
    // The sound file lies beside the project in the test's own directory and is still there when
    // the project is read back.
    const QString soundPath = QFileInfo(path()).dir().filePath("tone.wav");
    kelotest::makeSound(soundPath, kelotest::SoundSignal::sine, 8000, 1, 0.5);
    const auto sound = SelfRef::sCreate<kIndependentSound>();
    sound->setFilePathNoRename(soundPath);
    second->addContained(sound);
    // a click on each row of the tree: the deep one joins the selection
    first->getContainedBoxes().last()->selectionChangeTriggered(false);
    // The way down from the front of the list is outer, inner, keyed. The argument true adds the
    // deep box to the selection, where false had selected the first box alone.
    const auto outer = first->getContainedBoxes().first()->toContainerBox();
    const auto inner = outer->getContainedBoxes().first()->toContainerBox();
    inner->getContainedBoxes().first()->selectionChangeTriggered(true);
    sound->selectionChangeTriggered(false);
    // Makes sure that something is selected when the project is saved. Otherwise the result below
    // would prove nothing.
    ASSERT_EQ(first->getSelectedBoxes().count(), 2);
    ASSERT_TRUE(sound->isSelected());
    save(written);

    Document read;
    ASSERT_EQ(kelotest::failureChainOf([&]() { load(read); }), "");
    // every object of a scene as "name" or "name selected", with what its scene holds
    const std::function<void(const ContainerBox&, const Canvas&, QStringList&)> walk =
        [&walk](const ContainerBox& group, const Canvas& scene, QStringList& out) {
            for (const auto& obj : group.getContained()) {
                // Both of the scene's lists are searched, because a sound is not a box. The
                // object's flag and the lists are recorded apart, so a flag without an entry in a
                // list shows up.
                const bool held = scene.getSelectedBoxes().contains(obj->toBoundingBox()) ||
                                  scene.getSelectedProps().contains(obj.get());
                out << obj->prp_getName() + (obj->isSelected() ? " selected" : "") +
                           (held ? " held" : "");
                // The lambda holds a reference to the std::function it is stored in, which lets it
                // call itself for groups within groups.
                if (const auto sub = obj->toContainerBox())
                    walk(*sub, scene, out);
            }
        };
    QStringList states;
    for (const auto& scene : read.getScenes())
        walk(*scene, *scene, states);
    // A group's name comes before its contents, and the object added last comes first, so the
    // sound stands before the circle. No name is followed by "selected" or "held".
    EXPECT_EQ(states.join(", ").toStdString(), "outer, inner, keyed, filled, sound, Circle");

    Canvas* const scene = read.getScenes().at(0).get();
    BoundingBox* const filled = scene->getContainedBoxes().last();
    // One plain click must now change the flag and the list together.
    filled->selectionChangeTriggered(false);
    EXPECT_EQ(scene->getSelectedBoxes(), QList<BoundingBox*>({filled}));
    EXPECT_TRUE(filled->isSelected());
}

// Media objects of one scene, some stretched, some not, in the folder given: image sequences
// of four frames and sounds of 44.4 frames at 24 fps.
void addMediaObjects(Canvas& scene, const QString& folder, const QList<qreal>& sequenceStretches,
                     const QList<qreal>& soundStretches)
{
    QDir().mkpath(folder + "/frames");
    // Writes the files 0.png to 3.png, one for each frame of the sequence.
    for (int i = 0; i < 4; i++) {
        QImage frame(8, 6, QImage::Format_ARGB32);
        frame.fill(Qt::red);
        frame.save(QString("%1/frames/%2.png").arg(folder).arg(i));
    }
    // At 24 frames per second, 1.85 seconds make 44.4 frames, so the ranges below involve
    // rounding.
    kelotest::makeSound(folder + "/tone.wav", kelotest::SoundSignal::sine, 8000, 1, 1.85);
    for (const qreal stretch : sequenceStretches) {
        const auto sequence = SelfRef::sCreate<ImageSequenceBox>();
        sequence->setFolderPath(folder + "/frames");
        // A sequence gets its stretch before it joins the scene, a sound only afterwards.
        sequence->setStretch(stretch);
        scene.addContained(sequence);
    }
    for (const qreal stretch : soundStretches) {
        const auto sound = SelfRef::sCreate<kIndependentSound>();
        sound->setFilePathNoRename(folder + "/tone.wav");
        scene.addContained(sound);
        sound->setStretch(stretch);
    }
}

// each object's stretch and visibility range
QStringList stretchesAndRanges(const Document& document)
{
    QStringList states;
    for (const auto& object : document.getScenes().first()->getContained()) {
        // One of the two casts must succeed. The scene may hold only sequences and sounds, as any
        // other object would leave both pointers null.
        const auto sequence = dynamic_cast<ImageSequenceBox*>(object.get());
        const auto sound = dynamic_cast<kIndependentSound*>(object.get());
        const qreal stretch = sequence ? sequence->getStretch() : sound->getStretch();
        const RangeRectValues range = object->getDurationRectangle()->getValues();
        // Gives text such as "0.75 0..33": the stretch, then the first and the last frame.
        states << QString("%1 %2..%3").arg(stretch).arg(range.fMin).arg(range.fMax);
    }
    return states;
}

// A stretch comes back in both formats, with the range it gives, whatever stands before or
// after it in the file.
TEST_P(ProjectFile, StretchesComeBackWithTheirRanges)
{
    Document written;
    Canvas* const scene = written.createNewScene();
    addMediaObjects(*scene, QFileInfo(path()).dir().filePath("media"), {1, 2, 1}, {1, 0.75, -1});
    const QStringList stored = stretchesAndRanges(written);
    // Objects added last come first, so the sounds lead in reverse order. A sound of 44.4 frames
    // covers 0..44, and at 0.75 its 33.3 frames cover 0..33. A stretch of -1 keeps the length.
    // Four images cover 0..3, and doubled to eight frames they cover 0..7.
    ASSERT_EQ(stored,
              QStringList({"-1 0..44", "0.75 0..33", "1 0..44", "1 0..3", "2 0..7", "1 0..3"}));
    save(written);
    Document read;
    ASSERT_EQ(kelotest::failureChainOf([&]() { load(read); }), "");
    EXPECT_EQ(stretchesAndRanges(read), stored);
}

// The binary format is read by older releases too: a faster writer must leave
// exactly the bytes it always did.
TEST(ProjectFileBytes, BinaryFileKeepsItsBytes)
{
    Document document;
    fillProject(document);
    // a fill stores its gradient's number in this run, which depends on what ran
    // before; the scene's own gradients stay in the record
    const Canvas& scene = *document.getScenes().at(0);
    const auto filled = static_cast<RectangleBox*>(scene.getContainedBoxes().last());
    filled->getFillSettings()->setGradient(nullptr);
    // The file is written to memory, so the bytes compared are those of the writer alone.
    const auto bytesOf = [&document]() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        kelotest::writeKl(document, &buffer);
        return buffer.data();
    };
    const QByteArray bytes = bytesOf();
    const std::string hash =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    // taken from the writer before it was made faster
    const int pinnedSize = 6627;
    const std::string pinnedHash =
        "0bb0fa1cb9fd39c28fd5add0b3232b76f85656295911536b28a48d951458b819";
    // The size is checked beside the hash because it tells whether bytes were added or lost, while
    // the hash shows only that something differs.
    EXPECT_EQ(bytes.size(), pinnedSize);
    EXPECT_EQ(hash, pinnedHash);
    // nothing of one save leaks into the next
    EXPECT_EQ(bytesOf(), bytes);
}

// A project keeps the version older programs read while nothing in it is stretched; a
// stretch raises it to the version that holds stretches, and an older file reads as
// unstretched.
TEST(ProjectFileBytes, OnlyAStretchRaisesTheFileVersion)
{
    QTemporaryDir dir;
    const auto bytesOf = [](const Document& document) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        kelotest::writeKl(document, &buffer);
        return buffer.data();
    };
    // Takes its bytes by value because a QBuffer needs an array it can point to and modify, which
    // must live as long as the buffer does.
    const auto versionOf = [](QByteArray bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return FileFooter::sReadKlFileVersion(&buffer);
    };
    Document plain;
    addMediaObjects(*plain.createNewScene(), dir.filePath("media"), {1}, {1});
    const QByteArray plainBytes = bytesOf(plain);
    // A stretch of 1 counts as not stretched, although both kinds of media are in the scene.
    EXPECT_EQ(versionOf(plainBytes), FileFooter::sBaseVersion);

    Document stretched;
    addMediaObjects(*stretched.createNewScene(), dir.filePath("media"), {1, 2}, {1});
    // One stretched sequence among plain objects is enough to raise the version of the whole file.
    EXPECT_EQ(versionOf(bytesOf(stretched)), kBoxOrSound::sStretchVersion);

    Document read;
    QBuffer older;
    // These bytes carry the base version, so they take the reader's path for files without
    // stretches. Each object must come out with a stretch of 1.
    older.setData(plainBytes);
    older.open(QIODevice::ReadOnly);
    kelotest::readKl(read, &older);
    EXPECT_EQ(stretchesAndRanges(read), QStringList({"1 0..44", "1 0..3"}));
}

// Projects under version control diff cleanly only when saving the same document
// writes the same text: attribute order must not follow the run's hash seed.
TEST(ProjectFileBytes, ZippedXmlEntriesKeepTheirBytesFromRunToRun)
{
    Document document;
    fillProject(document);
    QTemporaryDir dir;
    const auto entriesSavedWithSeed = [&](int seed) {
        // The seed is set before the save, so that hash tables filled while writing are ordered by
        // it.
        qSetGlobalQHashSeed(seed);
        const QString path = dir.filePath(QString("seed%1.xkl").arg(seed));
        kelotest::saveXkl(document, path);
        // Maps each entry's name to its unpacked content, so a difference is reported for the
        // entry it is in and not for the whole archive.
        QMap<QString, QByteArray> entries;
        ZipFileLoader loader;
        loader.setZipPath(path);
        for (const auto& entry : ziptest::localEntries(ziptest::fileBytes(path)))
            loader.process(entry.name,
                           [&](QIODevice* src) { entries[entry.name] = src->readAll(); });
        return entries;
    };
    // The fixed seed comes first, so the tests that follow in this process are not left with it.
    const auto fixed = entriesSavedWithSeed(0);
    // -1 draws a new random seed, as a new run of the program does
    const auto random = entriesSavedWithSeed(-1);
    // These two checks keep the loop from passing on an archive without the expected text entries.
    ASSERT_TRUE(fixed.contains("document.xml"));
    ASSERT_TRUE(fixed.contains("scenes/0/properties.xml"));
    // The maps are sorted by name, so this compares which entries exist. After it, a lookup by key
    // below cannot miss.
    EXPECT_EQ(fixed.keys(), random.keys());
    for (auto it = fixed.begin(); it != fixed.end(); it++) {
        // Images are left out, as the rule is about text entries.
        if (it.key().endsWith(".png"))
            continue;
        EXPECT_EQ(random.value(it.key()), it.value()) << qPrintable(it.key());
    }
}

// Applies to every parameterized test of the fixture in this file, also to the one defined further
// down, because the instances are created when the test program starts and not here.
INSTANTIATE_TEST_SUITE_P(Formats, ProjectFile,
                         ::testing::Values(Format{"kl", &kelotest::saveKl, &kelotest::loadKl},
                                           Format{"xkl", &kelotest::saveXkl, &kelotest::loadXkl}),
                         [](const auto& info) { return std::string(info.param.suffix); });

// A rectangle whose record fails halfway, as a full disk or a bad writer would.
class FailingBox : public RectangleBox
{
public:
    void writeBoundingBox(kWriteStream& dst) const override
    {
        // The real record is written first, so the exception comes when part of the file has
        // already been produced.
        RectangleBox::writeBoundingBox(dst);
        RuntimeThrow("The disk is full");
    }
    void writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                            const RuntimeIdToWriteId& ids, const QString& path) const override
    {
        // The zipped format has a writer of its own, so the failure has to be built in here as
        // well.
        RectangleBox::writeBoxOrSoundXKL(fileSaver, ids, path);
        RuntimeThrow("The disk is full");
    }
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which is why the caller checks that the
    // first save left some bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A save that fails midway, through its own writer or a file system that refuses to grow the
// new file as a full disk does, leaves the old file as it was.
TEST_P(ProjectFile, AFailedSaveKeepsTheOldFileAndLeavesNothingBeside)
{
    struct Case
    {
        const char* what;
        std::function<void(Canvas&)> edit;
        bool fullDisk;
        // An empty text is found in any message, so a case without a cause checks only that the
        // message names the file.
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"a box whose writer throws",
         [](Canvas& scene) { scene.addContained(SelfRef::sCreate<FailingBox>()); }, false,
         "The disk is full"},
        {"a full disk",
         [](Canvas& scene) {
             // The 200 added rectangles make the new file larger than the old one, whose size is
             // the limit, so the write has to fail.
             for (int i = 0; i < 200; i++)
                 scene.addContained(SelfRef::sCreate<RectangleBox>());
         },
         true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document document;
        fillProject(document);
        // This first save succeeds and provides the old file that the failing one must not touch.
        save(document);
        const QByteArray before = fileBytes(path());
        ASSERT_FALSE(before.isEmpty());

        c.edit(*document.getScenes().at(0));
        const auto failure = kelotest::failureChainOf([&]() {
            // The limit lives inside the lambda and ends when the lambda is left, also by an
            // exception. Reading the file back and reporting results then run without it.
            std::optional<kelotest::FileSizeLimit> limit;
            if (c.fullDisk)
                limit.emplace(before.size());
            save(document);
        });
        const auto message = "Error while writing to file " + path();
        EXPECT_NE(failure.find(message.toStdString()), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.cause), std::string::npos) << failure;
        EXPECT_EQ(fileBytes(path()), before);
        // Hidden files are listed too, so a temporary file whose name starts with a dot would be
        // found.
        EXPECT_EQ(QDir(QFileInfo(path()).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QFileInfo(path()).fileName()}));
    }
}

// An open project with an edit in its undo history, and a damaged file beside it: every
// read fails with its message nested in the file's, and the project stays as it was.
class DamagedProjectFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillProject(mDocument);
        Canvas* const scene = mDocument.getScenes().at(0).get();
        // a fill stores its gradient's number in this run, which reads change
        static_cast<RectangleBox*>(scene->getContainedBoxes().last())
            ->getFillSettings()
            ->setGradient(nullptr);
        // Leaves one entry in the undo history, and the next call closes it as a step of its own.
        // A single undo therefore leads from "Edited" back to "First".
        scene->prp_setNameAction("Edited");
        scene->newUndoRedoSet();
        mDocument.setActiveScene(scene);
        // as a window does when it shows a new scene
        QObject::connect(&mDocument, &Document::sceneCreated, &mDocument,
                         &Document::setActiveScene);
        // Taken after all the changes above, because every later comparison expects exactly this
        // state.
        mBytes = bytesOf(mDocument);
        // The file to be damaged comes from a second document, whose first scene is still named
        // "First". Anything that leaks from it into the open project makes a difference.
        Document written;
        fillProject(written);
        mFile = bytesOf(written);
        // the empty layout section ends after the first checkpoint, the scene count and
        // the scenes' settings
        const int scenes = written.getScenes().count();
        // With two scenes the offset passed below is 8 + 4 + 2 * 29 + 12 = 82. The sum holds only
        // while the layout section is empty, that is, while it consists of three numbers of 4
        // bytes.
        constexpr int kCheckpoint = 8;
        constexpr int kSettings = 29;
        constexpr int kNoLayouts = 3 * 4;
        mCheckpoints =
            kelotest::klCheckpoints(mFile, kCheckpoint + 4 + scenes * kSettings + kNoLayouts);
    }

    static QByteArray bytesOf(const Document& document)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        kelotest::writeKl(document, &buffer);
        // Clears static state of BoundingBox after each write, so that none of it carries over
        // into the load or the snapshot that follows.
        BoundingBox::sClearWriteBoxes();
        return buffer.data();
    }
    QString write(const QByteArray& bytes, const QString& name = "damaged.kl") const
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        // Opening for writing empties an existing file, so the cases can reuse one name without
        // leaving bytes of a longer predecessor.
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    void expectUntouched(const std::string& what)
    {
        // The bytes do not include the undo history, so that is tried out below. The redo at the
        // end restores the edited state, and the next case can call this again.
        EXPECT_EQ(bytesOf(mDocument), mBytes) << what;
        Canvas* const scene = mDocument.getScenes().at(0).get();
        EXPECT_EQ(mDocument.getActiveScene(), scene) << what;
        EXPECT_EQ(scene->prp_getName(), "Edited") << what;
        scene->undo();
        EXPECT_EQ(scene->prp_getName(), "First") << what;
        scene->redo();
    }

    QTemporaryDir mDir;
    Document mDocument;
    // Snapshot of the open project, to be compared after each failed read.
    QByteArray mBytes;
    // A valid file of the other document. The tests change copies of it and never this one.
    QByteArray mFile;
    // Offsets in the valid file, in the order in which the cases use them: start, layouts,
    // document, render queue.
    QList<int> mCheckpoints;
};

TEST_F(DamagedProjectFile, BinaryFilesFailWithTheirCauseAndChangeNothing)
{
    using kelotest::withInt;
    const auto cutAt = [&](const int checkpoint) {
        return kelotest::klCutAt(mFile, mCheckpoints.at(checkpoint));
    };
    const auto altered = [&](const int checkpoint) {
        // The number written is one more than the checkpoint's own offset, so it cannot agree with
        // the position of the reader.
        return withInt(mFile, mCheckpoints.at(checkpoint), mCheckpoints.at(checkpoint) + 1);
    };
    const int version = kelotest::klVersionAt(mFile);
    // the counts right before the checkpoints that close their sections
    const int renderJobs = mCheckpoints.at(3) - 4;
    // The layout section's three numbers of 4 bytes end where its checkpoint begins, so the first
    // of them starts 12 bytes earlier.
    const int customLayouts = mCheckpoints.at(1) - 3 * 4;
    struct Case
    {
        std::string name;
        QByteArray bytes;
        // Left empty where the case requires only the message that names the file.
        std::string cause;
    };
    // The scene count is at offset 8, right behind the first checkpoint. Both the largest number
    // and a negative one must be refused as a count. The version cases take the nearest number
    // above the current one, and 0.
    const Case all[] = {
        {"cut at the start", cutAt(0), ""},
        {"cut at the layouts' checkpoint", cutAt(1), ""},
        {"cut at the document's checkpoint", cutAt(2), ""},
        {"cut at the render queue's checkpoint", cutAt(3), ""},
        {"cut inside the footer", mFile.left(mFile.size() - 20), "Incompatible or incomplete data"},
        {"altered first checkpoint", altered(0), "File beginning pos mismatch"},
        {"altered layouts' checkpoint", altered(1), "Error reading Layout"},
        {"altered document's checkpoint", altered(2), "Error reading Document"},
        {"altered render queue's checkpoint", altered(3), "Error reading Render Widget"},
        {"scene count 2^31-1", withInt(mFile, 8, std::numeric_limits<qint32>::max()),
         "Invalid scene count 2147483647"},
        {"negative scene count", withInt(mFile, 8, -1), "Invalid scene count -1"},
        {"a version from the future", withInt(mFile, version, FileFooter::sCurrentVersion + 1),
         "Incompatible or incomplete data"},
        {"a version of none", withInt(mFile, version, 0), "Incompatible or incomplete data"},
        {"a render job", withInt(mFile, renderJobs, 1),
         "Render queue entries are not supported yet"},
        {"layouts without their owner", withInt(mFile, customLayouts, 1),
         "Workspace layouts are not supported here"},
    };
    for (const Case& c : all) {
        const QString path = write(c.bytes);
        // Each case loads into the same open document, so damage done by one would also show in
        // the cases after it.
        const auto failure = kelotest::failureChainOf([&]() { kelotest::loadKl(mDocument, path); });
        EXPECT_NE(failure.find(("Error while reading from file " + path).toStdString()),
                  std::string::npos)
            << c.name << ": " << failure;
        // The outer message names the file and this one names the cause, so an error that is
        // replaced on its way up would be noticed.
        EXPECT_NE(failure.find(c.cause), std::string::npos) << c.name << ": " << failure;
        expectUntouched(c.name);
    }

    const QString missing = mDir.filePath("missing.kl");
    const auto failure = kelotest::failureChainOf([&]() { kelotest::loadKl(mDocument, missing); });
    // A file that is not there is reported by a message of its own, and the open project must
    // survive this as well.
    EXPECT_NE(failure.find(("File does not exist " + missing).toStdString()), std::string::npos);
    expectUntouched("missing");
}

TEST_F(DamagedProjectFile, ArchivesFailWithTheirCauseAndChangeNothing)
{
    const QString valid = mDir.filePath("valid.xkl");
    {
        Document written;
        fillProject(written);
        // The intact archive is written once, and each case then makes its damaged copy from it.
        kelotest::saveXkl(written, valid);
    }
    struct Case
    {
        const char* name;
        // Names the entry that the copy lacks, while the next field gives new text for the
        // layouts. Each case uses one of the two.
        QString leftOut;
        QString layouts;
        std::string cause;
    };
    // The second case has a layouts element without a currentId, so the value itself is refused.
    // The third has a valid id but contains a layout that nobody here can take.
    const Case cases[] = {
        {"no layouts", "UI/layouts.xml", QString(), "No UI/layouts.xml found in"},
        {"no current layout", "", "<Layouts/>", "Invalid value "},
        {"layouts without their owner", "",
         "<Layouts currentId='0'><CustomLayout name='X'/></Layouts>",
         "Workspace layouts are not supported here"},
        {"no document", "document.xml", QString(), "No document.xml found in"},
    };
    for (const Case& c : cases) {
        const QString path = mDir.filePath("damaged.xkl");
        // The copy replaces the one of the previous case, so only one change is in effect at a
        // time.
        kelotest::copyArchive(valid, path, c.leftOut, c.layouts);
        const auto failure =
            kelotest::failureChainOf([&]() { kelotest::loadXkl(mDocument, path); });
        EXPECT_NE(failure.find(("Error while reading from file " + path).toStdString()),
                  std::string::npos)
            << c.name << ": " << failure;
        EXPECT_NE(failure.find(c.cause), std::string::npos) << c.name << ": " << failure;
        // Layouts and document are separate entries of the archive, so a failure in either must
        // leave the scenes, the name and the undo history as they were.
        expectUntouched(c.name);
    }
}

} // namespace
