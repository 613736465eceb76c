/*
 * Drives the SVG export dialog through its buttons and through exportTo, and judges it mainly by
 * the files that end up on disk. The fixture replaces the static preview factory, so the preview
 * is a plain widget that counts its loads, and tests that press OK install a static file dialog
 * hook that answers with a path. Exports run as tasks of TaskScheduler while the event loop turns,
 * so a test first waits for a file, a load or an end signal and only then compares. Dialogs that
 * delete themselves are watched through QPointer and are gone only after the deferred deletes have
 * run.
 */
#include "../shellfixture.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/circle.h"
#include "GUI/Dialogs/exportsvgdialog.h"
#include "GUI/scenechooser.h"
#include "Private/Tasks/taskscheduler.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "kdialogs.h"
#include "modalhooks.h"
#include "support/qtprinters.h"
#include "support/questionanswer.h"
#include "svgexporter.h"

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records what the dialog asks its preview to show.
class FakePreview : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl)
public:
    using QWidget::QWidget;
    // As a Qt property, the address can be set by name through a plain QWidget pointer, without
    // knowing this class. The Q_OBJECT macro that this needs sits in a .cpp file, which is why the
    // .moc is included at the end.
    QUrl url() const { return mUrl; }
    void setUrl(const QUrl& url)
    {
        mUrl = url;
        loads++;
    }
    // Counts calls of setUrl, not different addresses, so loading the same file again raises it
    // too.
    int loads = 0;

private:
    QUrl mUrl;
};

class ExportSvgDialogTest : public kelotest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The setter returns the factory it replaces, which is kept for TearDown to put back.
        mOldFactory = ExportSvgDialog::sSetPreviewFactory(
            [](QWidget* const parent) { return new FakePreview(parent); });
    }
    void TearDown() override
    {
        // Both hooks are static and outlive the test. Left in place, they would serve the dialogs
        // of whatever test runs next in the same process.
        ExportSvgDialog::sSetPreviewFactory(mOldFactory);
        ModalHooks::sSetFileDialogHook(nullptr);
        ShellTest::TearDown();
    }

    // answers every save question with the path
    static void answerSave(const QString& path)
    {
        // The path is captured by value because the hook runs later, when the dialog asks, long
        // after answerSave has returned.
        ModalHooks::sSetFileDialogHook([path](QFileDialog& dialog) {
            dialog.selectFile(path);
            return int(QDialog::Accepted);
        });
    }

    // Waits up to 20 seconds but returns as soon as the condition holds. Events are processed
    // meanwhile, so the signals and timers of a running export are still delivered.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

    ExportSvgDialog::PreviewFactory mOldFactory;
};

TEST_F(ExportSvgDialogTest, TheSvgSuffixIsAddedUnlessPresentExactly)
{
    Canvas* const scene = newNamedScene("Walk");
    scene->setFrameRange({0, 2});
    struct Case
    {
        const char* typed;
        const char* written;
    };
    // The suffix check is case sensitive: "out.SVG" does not count as having it and becomes
    // "out.SVG.svg", while "out.svg" stays as typed.
    const Case cases[] = {{"out", "out.svg"}, {"out.SVG", "out.SVG.svg"}, {"out.svg", "out.svg"}};
    for (const Case& c : cases) {
        const QString dir = kelotest::homeDir();
        const QString written = dir + "/" + c.written;
        // The first and the last case both write "out.svg". Without the removal, the file of the
        // first would satisfy the last one's wait at once.
        QFile::remove(written);
        answerSave(dir + "/" + c.typed);
        // The QPointer turns null when the dialog is destroyed, and with WA_DeleteOnClose that
        // proves that OK closed it.
        const QPointer<ExportSvgDialog> dialog = new ExportSvgDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&]() { return QFile::exists(written); })) << c.typed;
        // A dialog with WA_DeleteOnClose is deleted through a deferred delete event, so the
        // pointer would still be set without this.
        runDeferredDeletes();
        EXPECT_TRUE(dialog.isNull()) << c.typed;
    }
}

TEST_F(ExportSvgDialogTest, WithoutASceneOkReportsAndTheDialogStays)
{
    ASSERT_TRUE(document().getScenes().isEmpty());
    ExportSvgDialog dialog;
    EXPECT_EQ(dialog.sceneButton()->text(), "none");
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // With no scene, exportTo returns null instead of an exporter and creates no file, although OK
    // stays enabled.
    EXPECT_EQ(dialog.exportTo(kelotest::homeDir() + "/none.svg"), nullptr);
    EXPECT_FALSE(QFile::exists(kelotest::homeDir() + "/none.svg"));
}

TEST_F(ExportSvgDialogTest, PreviewReusesItsFileAndStaysDisabledWhileItRuns)
{
    Canvas* const first = newNamedScene("First");
    // The two ranges differ at both ends, so a dialog that took over the range of the newly chosen
    // scene would show 100 instead of 9 as its last frame.
    first->setFrameRange({3, 9});
    Canvas* const second = newNamedScene("Second");
    second->setFrameRange({0, 100});
    document().setActiveScene(first);
    auto dialog = std::make_unique<ExportSvgDialog>();
    EXPECT_EQ(dialog->firstFrameSpin()->value(), 3);
    EXPECT_EQ(dialog->lastFrameSpin()->value(), 9);
    // another scene leaves the frames as they are
    dialog->sceneChooser()->setCurrentScene(second);
    EXPECT_EQ(dialog->sceneButton()->text(), "Second");
    EXPECT_EQ(dialog->lastFrameSpin()->value(), 9);

    // The cast holds only because the factory installed in SetUp made this widget.
    const auto preview = static_cast<FakePreview*>(dialog->preview());
    QTest::mouseClick(dialog->previewButton(), Qt::LeftButton);
    const QString file = dialog->previewPath();
    EXPECT_TRUE(file.contains("kelo_svg_preview_"));
    EXPECT_FALSE(dialog->previewButton()->isEnabled());
    // The load marks the end of the preview's export: the button, disabled since the click, has to
    // be enabled again by then.
    ASSERT_TRUE(waitFor([&]() { return preview->loads == 1; }));
    EXPECT_EQ(preview->url(), QUrl::fromLocalFile(file));
    EXPECT_TRUE(dialog->previewButton()->isEnabled());

    QTest::mouseClick(dialog->previewButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->previewPath(), file);
    // a preview that ends after the dialog is gone loads nothing
    dialog.reset();
    // The second preview was just started, so events run on for a while to let its end arrive
    // without a dialog. Waiting for the scheduler then keeps the task from reaching into the
    // teardown.
    QTest::qWait(200);
    TaskScheduler::sInstance->waitTillFinished();
}

// The dialog hands its scene, frames and choices to the exporter unchanged: its file is the
// one the exporter writes straight for the same settings.
TEST_F(ExportSvgDialogTest, WritesWhatTheExporterWritesForItsSettings)
{
    // A second scene makes the choice in the dialog matter, since there is more than one to
    // export.
    newNamedScene("Other");
    Canvas* const scene = newNamedScene("Walk");
    scene->setFrameRange({0, 20});
    const auto circle = addCircle(scene, {50, 40}, 20, Qt::red);
    addCircle(scene, {120, 60}, 10, Qt::blue);
    QrealAnimator* const x = circle->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
    // The circle moves from x 50 at frame 0 to x 150 at frame 20, so the exported frames 4 to 16
    // lie wholly inside the movement.
    x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(50, 0, x));
    x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(150, 20, x));

    const auto waitDone = [](SvgExporter* const exporter) {
        bool done = false;
        // Both callbacks set the same flag, so the wait ends whichever of them is called. Whether
        // the export succeeded is left to the comparison of the files.
        exporter->addDependent({[&done]() { done = true; }, [&done]() { done = true; }});
        return waitFor([&done]() { return done; });
    };
    // The lambda returns a value, so it can use only EXPECT checks: a failing ASSERT returns
    // without one. After a failure it hands back an empty document.
    const auto parsed = [](const QString& path) {
        QFile file(path);
        QDomDocument doc;
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(doc.setContent(&file)) << path.toStdString();
        return doc;
    };

    ExportSvgDialog dialog;
    dialog.sceneChooser()->setCurrentScene(scene);
    dialog.firstFrameSpin()->setValue(4);
    dialog.lastFrameSpin()->setValue(16);
    dialog.backgroundCheck()->setChecked(false);
    dialog.fixedSizeCheck()->setChecked(true);
    dialog.loopCheck()->setChecked(true);
    const QString fromDialog = kelotest::homeDir() + "/dialog.svg";
    SvgExporter* const exporting = dialog.exportTo(fromDialog);
    ASSERT_NE(exporting, nullptr);
    ASSERT_TRUE(waitDone(exporting));

    const QString straight = kelotest::homeDir() + "/straight.svg";
    // The arguments repeat what was set in the dialog: the same scene, frames 4 to 16, no
    // background, fixed size and loop. Change one side and the other has to follow.
    const QSharedPointer<SvgExporter> exporter(
        new SvgExporter(straight, scene, {4, 16}, scene->getFps(), false, true, true),
        &QObject::deleteLater);
    exporter->nextStep();
    TaskScheduler::sInstance->addComplexTask(exporter);
    ASSERT_TRUE(waitDone(exporter.get()));

    const QDomDocument expected = parsed(straight);
    // Two files that both failed to parse would give equal empty documents, so the expected one
    // must have a root element first.
    ASSERT_FALSE(expected.documentElement().isNull());
    // the circle moves: the settings reach the file, not only its frame
    EXPECT_TRUE(expected.toString().contains("animate")) << expected.toString().toStdString();
    EXPECT_EQ(parsed(fromDialog).toString(), expected.toString());
}

// An export whose scene "Delete Scene" deletes while it runs ends at once and writes nothing,
// not even a part of its file; the next export writes its own.
TEST_F(ExportSvgDialogTest, AnExportWhoseSceneIsDeletedEndsWritingNothing)
{
    Canvas* const doomed = newNamedScene("Doomed");
    doomed->setFrameRange({0, 20});
    // Twenty circles, at x from 10 to 105, over 21 frames give the export enough work to be still
    // running when the scene is deleted.
    for (int i = 0; i < 20; i++)
        addCircle(doomed, {10. + 5 * i, 40}, 8, Qt::red);
    Canvas* const kept = newNamedScene("Kept");
    kept->setFrameRange({0, 2});
    addCircle(kept, {50, 40}, 20, Qt::blue);
    // A directory of its own lets the test list everything the exports leave behind.
    const QDir dir(kelotest::homeDir() + "/exports");
    ASSERT_TRUE(dir.mkpath("."));
    // OK in the dialog for the scene, the file answered
    const auto exportScene = [&dir](Canvas* const scene, const QString& name) {
        answerSave(dir.filePath(name));
        // The dialog has no owner but itself and is deleted after it closes, so nothing may use it
        // once OK is clicked.
        const auto dialog = new ExportSvgDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->sceneChooser()->setCurrentScene(scene);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    };
    QPointer<ComplexTask> exporting;
    bool ended = false;
    // the connections go with the test
    QObject followed;
    // Connected before the click, so the task is caught as it is added. The context object is
    // declared after the variables the lambdas capture and so is destroyed before them, which cuts
    // the connections in time.
    QObject::connect(TaskScheduler::sInstance, &TaskScheduler::complexTaskAdded, &followed,
                     [&](ComplexTask* const task) {
                         if (task->name() != "SVG Export")
                             return;
                         exporting = task;
                         for (const auto end : {&ComplexTask::finishedAll, &ComplexTask::canceled})
                             QObject::connect(task, end, &followed, [&ended] { ended = true; });
                     });
    exportScene(doomed, "doomed.svg");
    ASSERT_TRUE(exporting);
    // If the export had already ended here, the deletion below would test nothing.
    EXPECT_FALSE(ended);
    // The delete action is given no scene, so the doomed one is made the active one first.
    document().setActiveScene(doomed);
    {
        const kelotest::QuestionAnswer confirmed("Delete");
        Actions::sInstance->deleteSceneAction->execute();
    }
    ASSERT_TRUE(waitFor([&ended]() { return ended; }));
    runDeferredDeletes();
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList());

    exportScene(kept, "kept.svg");
    EXPECT_TRUE(waitFor([&dir]() { return dir.exists("kept.svg"); }));
    runDeferredDeletes();
}

} // namespace

#include "exportsvgdialog_test.moc"
