#include "../shellfixture.h"

#include "GUI/Dialogs/exportsvgdialog.h"
#include "GUI/Dialogs/svgpreview.h"
#include "Private/Tasks/taskscheduler.h"
#include "canvas.h"
#include "modalhooks.h"

#include <QLabel>
#include <QMenu>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace {

// The preview kelo puts into the SVG export, a real web view; the other test programs use
// a stand-in that records what it is asked to show.
class SvgPreviewTest : public kelotest::ShellTest
{
protected:
    void SetUp() override
    {
        // the web engine's sandbox refuses to start as root, as tests may run
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        ShellTest::SetUp();
        mOldFactory = ExportSvgDialog::sSetPreviewFactory(
            [](QWidget* const parent) { return new SvgPreview(parent); });
    }
    void TearDown() override
    {
        ExportSvgDialog::sSetPreviewFactory(mOldFactory);
        ShellTest::TearDown();
    }

    ExportSvgDialog::PreviewFactory mOldFactory;
};

// what the page's script answers, or a null value after the time-out
QVariant evaluated(QWebEnginePage* const page, const QString& script)
{
    QVariant answer;
    bool answered = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        answer = value;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 20000))
        ADD_FAILURE() << "the page did not answer " << script.toStdString();
    return answer;
}

TEST_F(SvgPreviewTest, ShowsTheExportedSceneAndRestartsFromItsMenu)
{
    Canvas* const scene = newNamedScene("Walk");
    scene->setFrameRange({0, 10});
    addCircle(scene, {50, 40}, 20, Qt::red);
    ExportSvgDialog dialog;
    dialog.resize(800, 600);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto view = qobject_cast<QWebEngineView*>(dialog.preview());
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);

    QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, 60000));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(dialog.previewPath()));
    // the page is the exported picture, with the circle in it
    EXPECT_EQ(evaluated(view->page(), "document.documentElement.nodeName").toString(), "svg");
    EXPECT_GE(evaluated(view->page(), "document.querySelectorAll('path, circle, ellipse').length")
                  .toInt(),
              1);

    QStringList offered;
    const auto oldMenu = ModalHooks::sSetMenuHook([&offered](QMenu* const menu, const QPoint&) {
        for (QAction* const action : menu->actions()) {
            offered << action->text();
            if (action->text() == "Restart")
                return action;
        }
        return static_cast<QAction*>(nullptr);
    });
    const auto restoreMenu = qScopeGuard([&] { ModalHooks::sSetMenuHook(oldMenu); });
    // the view swallows menu events sent to it and asks the page, which asks back: a right
    // click goes to the page's own widget
    QWidget* const page = view->focusProxy();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page, Qt::RightButton, Qt::NoModifier, {20, 20});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }, 20000));
    EXPECT_EQ(offered, QStringList({"Restart"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 2; }, 60000));
    EXPECT_TRUE(loaded.at(1).at(0).toBool());
    TaskScheduler::sInstance->waitTillFinished();
}

// As root the web engine ends the process unless its sandbox is off: the preview is then not
// made at all, and a note in its place says why, while the user's own choices are followed.
TEST(SvgPreviewBlocker, RootWithTheSandboxOnGetsANoteInsteadOfTheEngine)
{
    const auto environment = [](const char* name, const char* value) {
        QProcessEnvironment e;
        if (name)
            e.insert(name, value);
        return e;
    };
    const struct
    {
        const char* name;
        bool root;
        QProcessEnvironment environment;
        QStringList arguments;
        bool blocked;
    } cases[] = {
        {"another user", false, environment(nullptr, ""), {}, false},
        {"root", true, environment(nullptr, ""), {"kelo"}, true},
        {"root, the variable says 0",
         true,
         environment("QTWEBENGINE_DISABLE_SANDBOX", "0"),
         {},
         true},
        {"root, sandbox off by variable",
         true,
         environment("QTWEBENGINE_DISABLE_SANDBOX", "1"),
         {},
         false},
        {"root, sandbox off by the engine's flags",
         true,
         environment("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox"),
         {},
         false},
        {"root, sandbox off by an argument",
         true,
         environment(nullptr, ""),
         {"kelo", "--no-sandbox"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString blocker = SvgPreview::sBlocker(c.root, c.environment, c.arguments);
        EXPECT_EQ(!blocker.isEmpty(), c.blocked) << blocker.toStdString();
    }
    QWidget parent;
    const QString blocker = SvgPreview::sBlocker(true, environment(nullptr, ""), {});
    QWidget* const note = SvgPreview::sCreate(&parent, blocker);
    EXPECT_EQ(qobject_cast<QWebEngineView*>(note), nullptr);
    const auto label = qobject_cast<QLabel*>(note);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), blocker);
}

} // namespace
