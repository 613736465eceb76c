#include "app/GUI/canvaswindowfixture.h"
#include "app/GUI/commandsfixture.h"
#include "app/GUI/mousedriver.h"

#include "Animators/customproperties.h"
#include "Animators/frameremapping.h"
#include "Boxes/boxwithpatheffects.h"
#include "Boxes/containerbox.h"
#include "Boxes/flipbookproperty.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/internallinkcanvas.h"
#include "Boxes/paintbox.h"
#include "Boxes/svglinkbox.h"
#include "Boxes/textbox.h"
#include "Boxes/videobox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/Dialogs/durationrectsettingsdialog.h"
#include "GUI/Dialogs/scenesettingsdialog.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/Timeline/keysview.h"
#include "GUI/Timeline/timelinewidget.h"
#include "GUI/editablecombobox.h"
#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "PathEffects/patheffectcollection.h"
#include "RasterEffects/rastereffectcollection.h"
#include "Sound/kindependentsound.h"
#include "TextEffects/texteffectcollection.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "sizesetter.h"
#include "support/kelotest.h"
#include "support/mediasource.h"
#include "support/menuentry.h"
#include "support/menuobjects.h"
#include "support/soundfiles.h"
#include "support/videoclips.h"
#include "undoredostack.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>

namespace {

// set in the child that reopens a project: the project's path
constexpr char kReopenChild[] = "KELO_TEST_REOPEN_PROJECT";
// what the child says of each object it finds
constexpr char kReopenedLine[] = "reopened: ";

// What a project keeps of an object: its name, stretch and visibility range.
QString describe(kBoxOrSound* const object)
{
    QString text = object->prp_getName();
    if (const auto animation = dynamic_cast<AnimationBox*>(object))
        text += QString(" stretch %1").arg(animation->getStretch());
    else if (const auto sound = dynamic_cast<kIndependentSound*>(object))
        text += QString(" stretch %1").arg(sound->getStretch());
    if (const DurationRectangle* const range = object->getDurationRectangle()) {
        const RangeRectValues values = range->getValues();
        text +=
            QString(" range %1 %2 shift %3").arg(values.fMin).arg(values.fMax).arg(values.fShift);
    }
    return text;
}

QStringList describeScene(const Canvas* const scene)
{
    QStringList lines;
    for (const auto& object : scene->getContained())
        lines << describe(object.get());
    return lines;
}

QString flag(const char* name, const bool on)
{
    return on ? QString(" ") + name : QString();
}

// All a project keeps of a box that the menus' entries change, and of what it holds.
void describeDeep(kBoxOrSound* const object, const QString& indent, QStringList& lines)
{
    QString text = indent + object->metaObject()->className() + " " + describe(object) +
                   flag("hidden", !object->isVisible());
    BoundingBox* const box = object->toBoundingBox();
    if (box) {
        const QMatrix transform = box->getRelativeTransformAtCurrentFrame();
        const QPointF pivot = box->getPivotRelPos(0);
        text += QString(" transform %1 %2 %3 %4 %5 %6 pivot %7 %8 raster %9")
                    .arg(transform.m11(), 0, 'f', 2)
                    .arg(transform.m12(), 0, 'f', 2)
                    .arg(transform.m21(), 0, 'f', 2)
                    .arg(transform.m22(), 0, 'f', 2)
                    .arg(transform.dx(), 0, 'f', 1)
                    .arg(transform.dy(), 0, 'f', 1)
                    .arg(pivot.x(), 0, 'f', 1)
                    .arg(pivot.y(), 0, 'f', 1)
                    .arg(box->getRasterEffectCollection()->ca_getNumberOfChildren());
        text += flag("blend-effects", box->blendEffectsEnabled()) +
                flag("custom-properties", box->getCustomProperties()->SWT_isVisible());
        const QString source = kelotest::mediaSourceOf(box);
        if (!source.isEmpty())
            text += " source " + QFileInfo(source).fileName();
    }
    if (const auto effects = dynamic_cast<BoxWithPathEffects*>(object)) {
        text += QString(" path-effects %1")
                    .arg(effects->getPathEffectsAnimators()->ca_getNumberOfChildren()) +
                flag("path-row", effects->getPathEffectsVisible()) +
                flag("fill-row", effects->getFillEffectsVisible()) +
                flag("outline-base-row", effects->getOutlineBaseEffectsVisible()) +
                flag("outline-row", effects->getOutlineEffectsVisible());
    }
    if (const auto animation = dynamic_cast<AnimationBox*>(object))
        text += flag("remapped", animation->getFrameRemapping()->enabled());
    if (const auto link = dynamic_cast<InternalLinkCanvas*>(object)) {
        text += flag("remapped", link->getFrameRemapping()->enabled()) + " links " +
                link->getLinkTarget()->prp_getName();
    }
    if (const auto textBox = dynamic_cast<TextBox*>(object)) {
        text +=
            " text " + textBox->getCurrentValue() +
            QString(" text-effects %1").arg(textBox->getTextEffects()->ca_getNumberOfChildren());
    }
    if (const auto paint = dynamic_cast<PaintBox*>(object)) {
        DrawableAutoTiledSurface* const surface = paint->getSurface()->getCurrentSurface();
        const QImage image = surface->toImage(false);
        text += " paint " + image.pixelColor(surface->zeroTilePos() + QPoint(40, 30)).name();
    }
    const auto group = object->toContainerBox();
    if (group) {
        text += flag("layer", group->isLayer()) +
                flag("flip-book-row", group->getFlipBookProperty()->SWT_isVisible());
    }
    lines << text;
    if (group && !dynamic_cast<SvgLinkBox*>(object) && !dynamic_cast<InternalLinkCanvas*>(object)) {
        for (const auto& each : group->getContained())
            describeDeep(each.get(), indent + "  ", lines);
    }
}

// every scene with its settings and objects
QStringList describeDocument(const Document& document)
{
    QStringList lines;
    for (const auto& scene : document.getScenes()) {
        const iValueRange range = scene->getFrameRange();
        lines << QString("scene %1 %2x%3 fps %4 frames %5 %6")
                     .arg(scene->prp_getName())
                     .arg(scene->getCanvasWidth())
                     .arg(scene->getCanvasHeight())
                     .arg(scene->getFps())
                     .arg(range.min)
                     .arg(range.max);
        for (const auto& object : scene->getContained())
            describeDeep(object.get(), "  ", lines);
    }
    return lines;
}

// Edits made through the window's menus on a project just saved, each answered through the
// hooks: the file questions choose the case's file, a number question gives the case's
// number, the save question answers as the case sets it and a menu picks the case's entry.
class MenuEdits : public kelotest::CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        kelotest::clearShownMessages();
        mOldFile = ModalHooks::sSetFileDialogHook([this](QFileDialog& dialog) {
            dialog.selectFile(chosenFile);
            return int(QDialog::Accepted);
        });
        mOldInt = ModalHooks::sSetIntHook(
            [this](QWidget*, const QString&, const QString&, int& value, int, int, int) {
                asked++;
                value = number;
                return true;
            });
        mOldMenu = ModalHooks::sSetMenuHook([this](QMenu* menu, const QPoint&) -> QAction* {
            QAction* const entry = kelotest::menuEntry(menu, menuPath);
            offered = entry && entry->isEnabled();
            if (!offered)
                return nullptr;
            entry->trigger();
            return entry;
        });
        ModalHooks::sSetQuestionHook(
            [this](QWidget*, const QString&, const QString& text, const QStringList&, int) {
                questions << text;
                return answer;
            });
    }
    void TearDown() override
    {
        ModalHooks::sSetFileDialogHook(mOldFile);
        ModalHooks::sSetIntHook(mOldInt);
        ModalHooks::sSetMenuHook(mOldMenu);
        CommandsTest::TearDown();
        FilesHandler::sInstance->clear();
    }

    QString path(const QString& name) const { return mDir.filePath(name); }

    // the menu-bar entry, with the file question answering path
    void fileCommand(const QStringList& entry, const QString& file = QString())
    {
        chosenFile = file;
        QAction* const action = menuEntry(entry);
        ASSERT_TRUE(action);
        action->trigger();
        settle();
    }

    // Edit > Undo or Redo, whose texts name the step they take
    void editCommand(const QString& command)
    {
        QAction* found = nullptr;
        for (QAction* const entry : menuEntry({"Edit"})->menu()->actions()) {
            if (entry->text().startsWith(command))
                found = entry;
        }
        ASSERT_TRUE(found && found->isEnabled()) << command.toStdString();
        found->trigger();
        settle();
    }

    // the entry chosen in the menu a right click on the object's row opens
    void rowMenu(const kBoxOrSound* const object, const QStringList& entry)
    {
        BoxSingleWidget* const row = shownRowOf(object);
        ASSERT_TRUE(row) << object->prp_getName().toStdString();
        row->layout()->activate();
        menuPath = entry;
        offered = false;
        // the release goes to the open menu, not to the row
        kelotest::MouseDriver(row).press(row->nameArea()->geometry().center(), Qt::RightButton);
        settle();
        ASSERT_TRUE(offered) << "no enabled entry " << entry.join(" > ").toStdString();
    }

    // What a fresh process finds in each project when it opens it with File > Open: no file,
    // frame or sound of this one's is in its memory.
    static QMap<QString, QStringList> reopenedInAFreshProcess(const QStringList& projects)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kReopenChild, projects.join('\n'));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=MenuEdits.ReopensInAFreshProcess"});
        EXPECT_TRUE(child.waitForStarted());
        const bool ended = child.waitForFinished(100000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_TRUE(ended && child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test"))
            << output.toStdString();
        QMap<QString, QStringList> found;
        for (const QString& line : output.split('\n')) {
            if (!line.startsWith(kReopenedLine))
                continue;
            const QString said = line.mid(int(strlen(kReopenedLine)));
            const int bar = said.indexOf('|');
            found[said.left(bar)] << said.mid(bar + 1);
        }
        return found;
    }

    // the file a file question chooses, and the entry a menu chooses by the texts leading to it
    QString chosenFile;
    QStringList menuPath;
    int asked = 0;
    int number = 0;
    bool offered = false;
    int answer = 0;
    QStringList questions;

private:
    QTemporaryDir mDir;
    ModalHooks::FileDialogHook mOldFile;
    ModalHooks::IntHook mOldInt;
    ModalHooks::MenuHook mOldMenu;
};

// The child's side of the reopening: File > Open on each project, then what it holds.
TEST_F(MenuEdits, ReopensInAFreshProcess)
{
    const QString projects = qEnvironmentVariable(kReopenChild);
    if (projects.isEmpty())
        GTEST_SKIP() << "the tests that save a project run it in a child of its own";
    for (const QString& project : projects.split('\n')) {
        fileCommand({"File", "Open..."}, project);
        for (const QString& line : describeDocument(document()))
            std::cout << kReopenedLine << (project + "|" + line).toStdString() << std::endl;
        fileCommand({"File", "Close"});
    }
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

// A video at 150 %, an image sequence at 200 % and a sound at 75 %, each stretched through its
// row's menu in a project just saved: the title shows the change, Close asks, one Undo gives
// back the object's frames and range, and both formats keep the stretch and the range when
// a fresh process opens them.
TEST_F(MenuEdits, AStretchIsOneStepThatMarksTheProjectAndIsSaved)
{
    const QString media = path("my media");
    QDir().mkpath(media + "/frames");
    // 48 frames at 24 fps; four pictures; 44.4 frames of sound at 24 fps
    kelotest::makeClip(media + "/clip.mp4", {80, 60}, 24, 2.0,
                       {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    for (int i = 0; i < 4; i++) {
        QImage frame(80, 60, QImage::Format_ARGB32);
        frame.fill(QColor(60 * i, 0, 0));
        frame.save(QString("%1/frames/%2.png").arg(media).arg(i));
    }
    kelotest::makeSound(media + "/tone.wav", kelotest::SoundSignal::sine, 44100, 2, 1.85);

    Canvas* const scene = newShownScene();
    ASSERT_TRUE(scene);
    const auto video = SelfRef::sCreate<VideoBox>();
    video->setFilePath(media + "/clip.mp4");
    scene->addContained(video);
    const auto sequence = SelfRef::sCreate<ImageSequenceBox>();
    sequence->setFolderPath(media + "/frames");
    scene->addContained(sequence);
    const auto sound = SelfRef::sCreate<kIndependentSound>();
    sound->setFilePath(media + "/tone.wav");
    scene->addContained(sound);
    document().actionFinished();
    settle();
    fileCommand({"File", "Save As..."}, path("film.kl"));
    ASSERT_EQ(window().windowTitle(), "film.kl - kelo");

    const struct
    {
        kBoxOrSound* object;
        QStringList entry;
        int percent;
        QString before;
        QString after;
    } cases[] = {
        {video.get(),
         {"Actions", "Stretch..."},
         150,
         "clip stretch 1 range 0 47 shift 0",
         "clip stretch 1.5 range 0 71 shift 0"},
        {sequence.get(),
         {"Actions", "Stretch..."},
         200,
         "Image Sequence stretch 1 range 0 3 shift 0",
         "Image Sequence stretch 2 range 0 7 shift 0"},
        {sound.get(),
         {"Stretch..."},
         75,
         "tone stretch 1 range 0 44 shift 0",
         "tone stretch 0.75 range 0 33 shift 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        ASSERT_EQ(describe(c.object), c.before);
        const QStringList projectBefore = describeScene(scene);
        asked = 0;
        number = c.percent;
        rowMenu(c.object, c.entry);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(describe(c.object), c.after);
        EXPECT_EQ(window().windowTitle(), "film.kl* - kelo");

        // "Cancel" keeps the project
        questions.clear();
        answer = 1;
        EXPECT_FALSE(window().closeProject());
        EXPECT_EQ(questions, QStringList{"Save changes to document \"film.kl\"?"});
        answer = 0;

        editCommand("Undo");
        EXPECT_EQ(describeScene(scene), projectBefore);
        editCommand("Redo");
        EXPECT_EQ(describe(c.object), c.after);
        fileCommand({"File", "Save"});
        EXPECT_EQ(window().windowTitle(), "film.kl - kelo");
    }

    const QStringList stretched = describeDocument(document());
    QStringList projects;
    for (const QString name : {"stretched.kl", "stretched.xkl"}) {
        fileCommand({"File", "Save As..."}, path(name));
        projects << path(name);
    }
    const auto reopened = reopenedInAFreshProcess(projects);
    for (const QString& project : projects)
        EXPECT_EQ(reopened.value(project), stretched) << project.toStdString();
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

// A sound, a video and an image sequence trimmed by a drag of an end of their bars in the keys
// view, then stretched down or up through their rows' "Stretch...": Edit > Undo gives back the
// trimmed range and Redo the stretched one, again and again. A range follows a stretch by rules
// that do not run backwards: a bound sound is clamped into its source, an end at the source's
// end follows it, and the undone stretch lost the trim.
TEST_F(MenuEdits, UndoAndRedoOfAStretchGiveBackTheTrimmedRangeExactly)
{
    using kelotest::ObjectKind;
    // 24 frames of sound, 48 of video at 24 fps, and 12 pictures
    const QString media = path("media");
    kelotest::makeObjectMedia(media, {24, 2.0});
    for (int i = 2; i < 12; i++) {
        QImage frame(80, 60, QImage::Format_ARGB32);
        frame.fill(Qt::green);
        frame.save(QString("%1/frames/%2.png").arg(media).arg(i));
    }
    const struct
    {
        const char* what;
        ObjectKind kind;
        // the edge dragged, by whole frames
        bool end;
        int by;
        int percent;
        // first and last frame
        const char* trimmed;
        const char* stretched;
    } cases[] = {
        {"sound end in, down", ObjectKind::sound, true, -4, 50, "0 19", "0 11"},
        {"sound start in, down past it", ObjectKind::sound, false, 3, 10, "3 23", "0 2"},
        {"sound start in, up", ObjectKind::sound, false, 3, 200, "3 23", "3 47"},
        {"video end in to the stretched end", ObjectKind::video, true, -24, 50, "0 23", "0 23"},
        {"video start in, down past it", ObjectKind::video, false, 6, 10, "6 47", "6 6"},
        {"video end in, up", ObjectKind::video, true, -7, 200, "0 40", "0 40"},
        {"sequence end in to the stretched end", ObjectKind::sequence, true, -6, 50, "0 5", "0 5"},
        {"sequence start in, up", ObjectKind::sequence, false, 3, 200, "3 11", "3 23"},
        {"sequence end in, down", ObjectKind::sequence, true, -3, 20, "0 8", "0 8"},
    };

    Canvas* const scene = newShownScene();
    ASSERT_TRUE(scene);
    TimelineWidget* const pane = shownPane();
    ASSERT_TRUE(pane);
    pane->setViewedFrameRange({0, 100});
    KeysView* const keys = pane->keysView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsptr<kBoxOrSound> object = kelotest::makeObject(c.kind, media);
        scene->addContained(object);
        document().actionFinished();
        settle();
        DurationRectangle* const bar = object->getDurationRectangle();
        const auto range = [bar] {
            return std::to_string(bar->getMinRelFrame()) + " " +
                   std::to_string(bar->getMaxRelFrame());
        };
        const char* const whole = c.kind == ObjectKind::sound      ? "0 23"
                                  : c.kind == ObjectKind::sequence ? "0 11"
                                                                   : "0 47";
        ASSERT_EQ(range(), whole);

        // the edges lie between frames: the start before the bar's first, the end after its last
        const qreal edge = c.end ? bar->getMaxRelFrame() + 0.5 : bar->getMinRelFrame() - 0.5;
        BoxSingleWidget* const row = shownRowOf(object.get());
        ASSERT_TRUE(row);
        const int h = kSizesUI::widget.get();
        const QPoint from(qRound(h / 2 + keys->frameToX(edge)), row->y() + h / 2);
        const QPoint to = from + QPoint(qRound(c.by * keys->getPixelsPerFrame()), 0);
        kelotest::MouseDriver mouse(keys);
        mouse.press(from);
        mouse.move((from + to) / 2);
        mouse.move(to);
        mouse.release(to);
        settle();
        ASSERT_EQ(range(), c.trimmed);

        number = c.percent;
        rowMenu(object.get(), c.kind == ObjectKind::sound ? QStringList{"Stretch..."}
                                                          : QStringList{"Actions", "Stretch..."});
        EXPECT_EQ(range(), c.stretched);
        for (int i = 0; i < 2; i++) {
            editCommand("Undo");
            EXPECT_EQ(range(), c.trimmed) << "undone " << i + 1;
            editCommand("Redo");
            EXPECT_EQ(range(), c.stretched) << "redone " << i + 1;
        }
        editCommand("Undo");
        EXPECT_EQ(range(), c.trimmed);
        object->removeFromParent_k();
        document().actionFinished();
        settle();
    }
}

// The scene's name typed into the layout field of a project just saved. The scene takes
// each text as it is typed and the field undoes and redoes its typing; Enter, a click away
// or another layout ends the edit as one step that Undo gives back whole, and an edit that
// ends with the name it began with is none. The project opened again has the typed name.
TEST_F(MenuEdits, ASceneNameTypedInTheLayoutFieldIsOneStepThatMarksTheProjectAndIsSaved)
{
    Canvas* const scene = newShownScene();
    ASSERT_TRUE(scene);
    scene->prp_setName("Main");
    document().actionFinished();
    LayoutHandler* const layouts = window().layoutHandler();
    QLineEdit* const field = layouts->comboBox()->lineEdit();
    // as the window system sends keys: to the focused widget
    const auto key = [](const Qt::Key key, const Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    const auto type = [](const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    const auto clickIntoField = [field] {
        QTest::mouseClick(field, Qt::LeftButton);
        return field->hasFocus();
    };
    const auto names = [field, scene] {
        return (field->text() + " | " + scene->prp_getName()).toStdString();
    };
    // a custom layout before the scene's, then the scene's again, chosen with the arrow keys
    const auto showSceneLayout = [&] {
        if (layouts->layoutAt(layouts->currentIndex()).fScene)
            return;
        ASSERT_TRUE(clickIntoField());
        key(Qt::Key_Down, Qt::NoModifier);
        ASSERT_EQ(layouts->layoutAt(layouts->currentIndex()).fScene, scene);
    };
    QTest::mouseClick(layouts->comboWidget()->findChild<QPushButton*>("addCanvasButton"),
                      Qt::LeftButton);
    showSceneLayout();
    settle();
    fileCommand({"File", "Save As..."}, path("film.kl"));
    ASSERT_EQ(window().windowTitle(), "film.kl - kelo");
    ASSERT_EQ(field->text().toStdString(), "Main");
    const UndoRedoStack* const history = scene->getUndoRedoStack();
    const int stepsBefore = history->undoSetCount();

    // a name that starts as the custom layout's does: the field offers no other layout's
    ASSERT_TRUE(clickIntoField());
    key(Qt::Key_A, Qt::ControlModifier);
    type("Lakeside");
    EXPECT_EQ(names(), "Lakeside | Lakeside");
    EXPECT_EQ(window().windowTitle(), "film.kl* - kelo");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), "Main | Main");
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(names(), "Lakeside | Lakeside");
    EXPECT_EQ(history->undoSetCount(), stepsBefore);
    key(Qt::Key_Return, Qt::NoModifier);
    settle();
    EXPECT_EQ(history->undoSetCount(), stepsBefore + 1);
    EXPECT_EQ(history->undoText(), "Undo Rename");
    editCommand("Undo");
    EXPECT_EQ(names(), "Main | Main");
    editCommand("Redo");
    EXPECT_EQ(names(), "Lakeside | Lakeside");

    // another layout's name entered is this one's new name, and this one stays shown
    ASSERT_TRUE(clickIntoField());
    key(Qt::Key_A, Qt::ControlModifier);
    type("Layout 0");
    key(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(names(), "Layout 0 | Layout 0");
    EXPECT_EQ(layouts->layoutAt(layouts->currentIndex()).fScene, scene);
    editCommand("Undo");
    EXPECT_EQ(names(), "Lakeside | Lakeside");

    const struct
    {
        const char* what;
        std::function<void()> end;
    } endings[] = {
        {"Enter", [&] { key(Qt::Key_Return, Qt::NoModifier); }},
        {"a click into the timeline",
         [this] {
             QWidget* const keys = shownPane()->keysView();
             QTest::mouseClick(keys, Qt::LeftButton, Qt::NoModifier, QPoint(5, keys->height() / 2));
         }},
        {"the layout before", [&] { key(Qt::Key_Up, Qt::NoModifier); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.what);
        const int steps = history->undoSetCount();
        ASSERT_TRUE(clickIntoField());
        key(Qt::Key_End, Qt::NoModifier);
        type("x");
        key(Qt::Key_Backspace, Qt::NoModifier);
        ending.end();
        settle();
        EXPECT_EQ(history->undoSetCount(), steps) << "an edit back to the name it began with";
        showSceneLayout();

        ASSERT_TRUE(clickIntoField());
        key(Qt::Key_End, Qt::NoModifier);
        type(" Hill");
        ending.end();
        settle();
        EXPECT_EQ(history->undoSetCount(), steps + 1);
        editCommand("Undo");
        EXPECT_EQ(scene->prp_getName().toStdString(), "Lakeside");
        editCommand("Redo");
        EXPECT_EQ(scene->prp_getName().toStdString(), "Lakeside Hill");
        showSceneLayout();
        EXPECT_EQ(field->text().toStdString(), "Lakeside Hill");
        editCommand("Undo");
        EXPECT_EQ(field->text().toStdString(), "Lakeside");
    }

    fileCommand({"File", "Save"});
    EXPECT_EQ(window().windowTitle(), "film.kl - kelo");
    fileCommand({"File", "Close"});
    ASSERT_TRUE(document().getScenes().isEmpty());
    fileCommand({"File", "Open..."}, path("film.kl"));
    ASSERT_EQ(document().getScenes().count(), 1);
    EXPECT_EQ(document().getScenes().first()->prp_getName().toStdString(), "Lakeside");
    // the scene's layout was the current one
    EXPECT_EQ(field->text().toStdString(), "Lakeside");
    EXPECT_EQ(window().windowTitle(), "film.kl - kelo");
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

} // namespace

namespace {

// what a case's project holds besides its scene: the object the entry acts on
using Kind = kelotest::ObjectKind;

// where the entry is: the menu of a right click on the object in the canvas, on its row, or
// on the canvas beside it
enum class Where
{
    canvas,
    row,
    besideTheObject
};

// what of the edit the project keeps
enum class Kept
{
    everywhere,
    // the Undo takes out the scene whose history holds the Redo: the entry is chosen again
    noRedo
};

struct MenuCase
{
    Kind kind;
    Where where;
    QStringList entry;
    // the file a file question chooses, in the media folder
    QString chosen;
    Kept kept = Kept::everywhere;
};

// The entries of the box, sound and canvas menus that edit what a project keeps, with the
// dialogs they open.
const MenuCase kMenuCases[] = {
    // every box's row
    {Kind::circle, Where::row, {"Rename"}, {}},
    {Kind::image, Where::row, {"Custom Properties"}, {}},
    {Kind::text, Where::row, {"Blend Effects"}, {}},
    {Kind::circle, Where::row, {"Visibility Range"}, {}},
    {Kind::video, Where::row, {"Visibility Range Settings..."}, {}},
    // the canvas menu of a box, which the row's "Actions" holds too
    {Kind::circle, Where::canvas, {"Create Link"}, {}},
    {Kind::image, Where::canvas, {"Center Pivot"}, {}},
    {Kind::svg, Where::row, {"Actions", "Raster Effects", "Blur"}, {}},
    {Kind::path, Where::canvas, {"Path Effects", "Sum"}, {}},
    {Kind::group, Where::canvas, {"Promote to Layer"}, {}},
    {Kind::layer, Where::canvas, {"Demote to Group"}, {}},
    {Kind::group, Where::canvas, {"Ungroup"}, {}},
    {Kind::layer, Where::canvas, {"Ungroup (Keep Transform)"}, {}},
    {Kind::image, Where::canvas, {"Set Source File..."}, "blue.png"},
    {Kind::image, Where::canvas, {"Create Paint Object"}, {}},
    {Kind::sequence, Where::canvas, {"Set Source File..."}, "other frames"},
    {Kind::sequence, Where::canvas, {"Frame Remapping"}, {}},
    {Kind::sceneLink, Where::row, {"Frame Remapping"}, {}},
    {Kind::sequence, Where::row, {"Actions", "Stretch..."}, {}},
    {Kind::sequence, Where::canvas, {"Create Paint Object..."}, {}},
    {Kind::video, Where::canvas, {"Set Source File..."}, "other clip.mp4"},
    {Kind::video, Where::canvas, {"Stretch..."}, {}},
    {Kind::paint, Where::canvas, {"Load From Image"}, "blue.png"},
    {Kind::path, Where::canvas, {"Apply Transformation"}, {}},
    {Kind::text, Where::canvas, {"Add Text Effect"}, {}},
    {Kind::text, Where::canvas, {"Set Text..."}, {}},
    {Kind::svg, Where::canvas, {"Set Source File..."}, "other shape.svg"},
    // a sound's row
    {Kind::sound, Where::row, {"Enabled"}, {}},
    {Kind::sound, Where::row, {"Stretch..."}, {}},
    {Kind::sound, Where::row, {"Delete"}, {}},
    // the canvas menu beside the objects
    {Kind::circle, Where::besideTheObject, {"Settings..."}, {}},
    {Kind::sceneLink, Where::besideTheObject, {"Link Scene", "Linked"}, {}},
    {Kind::circle, Where::besideTheObject, {"Duplicate Scene"}, {}, Kept::noRedo},
    {Kind::circle, Where::besideTheObject, {"Map to Different Fps..."}, {}},
};

class MenuEntries : public MenuEdits
{
protected:
    void SetUp() override
    {
        MenuEdits::SetUp();
        mOldName = ModalHooks::sSetNameHook([](QString& name, QWidget*) {
            name = "Renamed";
            return true;
        });
        mOldText = ModalHooks::sSetTextEditorHook([](QString& text, const QString&, QWidget*) {
            text = "Changed";
            return true;
        });
        mOldDouble = ModalHooks::sSetDoubleHook(
            [](QWidget*, const QString&, const QString&, double& value, double, double, int) {
                value = 30;
                return true;
            });
        mOldDialog = ModalHooks::sSetDialogHook([](QDialog*) { return int(QDialog::Accepted); });
        // room for the ranges and stretches the entries set
        kelotest::makeObjectMedia(media(QString()), {24, 0.5});
    }
    void TearDown() override
    {
        ModalHooks::sSetNameHook(mOldName);
        ModalHooks::sSetTextEditorHook(mOldText);
        ModalHooks::sSetDoubleHook(mOldDouble);
        ModalHooks::sSetDialogHook(mOldDialog);
        MenuEdits::TearDown();
    }

    QString media(const QString& name) const { return path("my media/" + name); }

    // the case's object in the scene, drawn; a scene link shows the linked scene
    kBoxOrSound* add(Canvas* const scene, const Kind kind, Canvas* const linked)
    {
        const auto object = kelotest::makeObject(kind, media(QString()), linked);
        if (const auto box = object->toBoundingBox())
            box->moveByRel(QPointF(400, 300));
        scene->addContained(object);
        document().actionFinished();
        settle();
        return object.get();
    }

    // the entry chosen in the menu a right click opens on the object in the canvas, or beside
    // it
    void canvasMenu(BoundingBox* const box, const bool beside, const QStringList& entry)
    {
        CanvasWindow* const view = shownView();
        ASSERT_TRUE(view);
        const QPoint at = beside ? QPoint(5, 5) : kelotest::pointOn(view, box);
        menuPath = entry;
        offered = false;
        kelotest::MouseDriver mouse(view);
        // with mouse tracking the pointer's moves come before its press
        mouse.move(at);
        mouse.click(at, Qt::RightButton);
        settle();
        ASSERT_TRUE(offered) << "no enabled entry " << entry.join(" > ").toStdString();
    }

    // the window a case's entry left up answered with its OK
    static void answerShownDialogs()
    {
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (const auto range = dynamic_cast<DurationRectSettingsDialog*>(widget)) {
                range->maxFrameSpin()->setValue(30);
                range->minFrameSpin()->setValue(2);
                range->shiftSpin()->setValue(5);
                range->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            } else if (const auto scene = qobject_cast<SceneSettingsDialog*>(widget)) {
                scene->nameEdit()->setText("Set");
                scene->okButton()->click();
            }
        }
    }

private:
    ModalHooks::NameHook mOldName;
    ModalHooks::TextEditorHook mOldText;
    ModalHooks::DoubleHook mOldDouble;
    ModalHooks::DialogHook mOldDialog;
};

// Each entry, chosen through its menu in a project just saved, and the dialog it opens
// answered: the title shows the change, Close asks before it drops it, one Undo gives back
// the project as it was and Redo the edit, and a fresh process opens the edit from both
// formats.
TEST_F(MenuEntries, EachEditMarksTheProjectIsOneStepAndIsSaved)
{
    QMap<QString, QStringList> saved;
    int index = 0;
    for (const MenuCase& c : kMenuCases) {
        const QString name = QString("case%1").arg(index++);
        SCOPED_TRACE((name + " " + c.entry.join(" > ")).toStdString());
        // a scene link's scene, small, made first: the scene made last is the one shown
        Canvas* linked = nullptr;
        if (c.kind == Kind::sceneLink) {
            linked = newShownScene();
            ASSERT_TRUE(linked);
            linked->prp_setName("Linked");
            linked->setCanvasSize(80, 60);
        }
        Canvas* const scene = newShownScene();
        ASSERT_TRUE(scene);
        scene->prp_setName("Main");
        document().setCanvasMode(CanvasMode::boxTransform);
        kBoxOrSound* const object = add(scene, c.kind, linked);
        fileCommand({"File", "Save As..."}, path(name + ".kl"));
        ASSERT_EQ(window().windowTitle(), name + ".kl - kelo");
        const QStringList before = describeDocument(document());

        chosenFile = c.chosen.isEmpty() ? QString() : media(c.chosen);
        number = 200;
        const auto choose = [&]() {
            if (c.where == Where::row)
                rowMenu(object, c.entry);
            else
                canvasMenu(object->toBoundingBox(), c.where == Where::besideTheObject, c.entry);
            answerShownDialogs();
            settle();
        };
        choose();
        const QStringList after = describeDocument(document());
        EXPECT_NE(after, before) << "the entry changed nothing";
        EXPECT_EQ(window().windowTitle(), name + ".kl* - kelo");

        questions.clear();
        answer = 1;
        EXPECT_FALSE(window().closeProject());
        EXPECT_EQ(questions, QStringList{"Save changes to document \"" + name + ".kl\"?"});
        answer = 0;

        editCommand("Undo");
        EXPECT_EQ(describeDocument(document()), before) << "Undo";
        if (c.kept == Kept::noRedo)
            choose();
        else
            editCommand("Redo");
        EXPECT_EQ(describeDocument(document()), after) << "Redo";
        fileCommand({"File", "Save"});
        saved[path(name + ".kl")] = after;
        fileCommand({"File", "Save As..."}, path(name + ".xkl"));
        saved[path(name + ".xkl")] = after;
        fileCommand({"File", "Close"});
        ASSERT_TRUE(document().getScenes().isEmpty());
        EXPECT_TRUE(kelotest::shownMessages().isEmpty());
        kelotest::clearShownMessages();
    }
    const auto reopened = reopenedInAFreshProcess(saved.keys());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_EQ(reopened.value(it.key()), it.value()) << it.key().toStdString();
}

} // namespace
