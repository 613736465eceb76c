#include "../shellfixture.h"
#include "GUI/Dialogs/exportsvgdialog.h"
#include "GUI/scenechooser.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "document.h"
#include "kdialogs.h"
#include "modalhooks.h"
#include "support/qtprinters.h"

#include <QCheckBox>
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
    QUrl url() const { return mUrl; }
    void setUrl(const QUrl& url)
    {
        mUrl = url;
        loads++;
    }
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
        mOldFactory = ExportSvgDialog::sSetPreviewFactory(
            [](QWidget* const parent) { return new FakePreview(parent); });
    }
    void TearDown() override
    {
        ExportSvgDialog::sSetPreviewFactory(mOldFactory);
        ModalHooks::sSetFileDialogHook(nullptr);
        ShellTest::TearDown();
    }

    // answers every save question with the path
    static void answerSave(const QString& path)
    {
        ModalHooks::sSetFileDialogHook([path](QFileDialog& dialog) {
            dialog.selectFile(path);
            return int(QDialog::Accepted);
        });
    }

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
    const Case cases[] = {{"out", "out.svg"}, {"out.SVG", "out.SVG.svg"}, {"out.svg", "out.svg"}};
    for (const Case& c : cases) {
        const QString dir = kelotest::homeDir();
        const QString written = dir + "/" + c.written;
        QFile::remove(written);
        answerSave(dir + "/" + c.typed);
        const QPointer<ExportSvgDialog> dialog = new ExportSvgDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&]() { return QFile::exists(written); })) << c.typed;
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
    EXPECT_EQ(dialog.exportTo(kelotest::homeDir() + "/none.svg"), nullptr);
    EXPECT_FALSE(QFile::exists(kelotest::homeDir() + "/none.svg"));
}

TEST_F(ExportSvgDialogTest, PreviewReusesItsFileAndStaysDisabledWhileItRuns)
{
    Canvas* const first = newNamedScene("First");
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

    const auto preview = static_cast<FakePreview*>(dialog->preview());
    QTest::mouseClick(dialog->previewButton(), Qt::LeftButton);
    const QString file = dialog->previewPath();
    EXPECT_TRUE(file.contains("kelo_svg_preview_"));
    EXPECT_FALSE(dialog->previewButton()->isEnabled());
    ASSERT_TRUE(waitFor([&]() { return preview->loads == 1; }));
    EXPECT_EQ(preview->url(), QUrl::fromLocalFile(file));
    EXPECT_TRUE(dialog->previewButton()->isEnabled());

    QTest::mouseClick(dialog->previewButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->previewPath(), file);
    // a preview that ends after the dialog is gone loads nothing
    dialog.reset();
    QTest::qWait(200);
    TaskScheduler::sInstance->waitTillFinished();
}

} // namespace

#include "exportsvgdialog_test.moc"
