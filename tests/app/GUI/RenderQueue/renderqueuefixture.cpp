/*
 * Queues jobs in a render queue panel, runs them to their end and answers the output settings
 * dialog from code. A test adds jobs first and then calls renderAll, which drives the panel
 * through its own button. The dialog helpers share one process-wide hook, set just while the
 * dialog is opened.
 */
#include "renderqueuefixture.h"

#include "GUI/RenderQueue/outputsettingsdialog.h"
#include "GUI/RenderQueue/renderinstancewidget.h"
#include "Private/Tasks/taskscheduler.h"
#include "Render/outputreadback.h"
#include "canvas.h"
#include "modalhooks.h"
#include "support/kelotest.h"

#include <QPushButton>
#include <QTest>

RenderInstanceWidget* RenderWidgetTest::addJob(Canvas* const jobScene, const QString& file)
{
    panel.createRenderInstanceForScene(jobScene);
    RenderInstanceWidget* const widget = panel.instanceWidgets().last();
    widget->getSettings().setOutputSettings(qtrleOutput());
    widget->getSettings().setOutputDestination(path(file));
    return widget;
}

bool RenderWidgetTest::idle() const
{
    return panel.renderButton()->isEnabled() && !panel.pauseButton()->isEnabled() &&
           !panel.stopButton()->isEnabled();
}

void RenderWidgetTest::renderAll()
{
    QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
    // A run that starts nothing leaves the panel idle, so this returns at once; a timeout is
    // recorded and the test goes on.
    EXPECT_TRUE(
        kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 60000));
    TaskScheduler::sInstance->waitTillFinished();
}

void RenderWidgetTest::toneScene(const int frames)
{
    // Both ends count: 12 frames give the range 0 to 11.
    scene->setFrameRange({0, frames - 1});
    addTone(scene, 0);
}

void kelotest::answerOutputDialog(const std::function<void()>& open,
                                  const std::function<bool(OutputSettingsDialog&)>& choose)
{
    // The hook holds choose by reference, so open must show the dialog before it returns.
    ModalHooks::sSetDialogHook([&choose](QDialog* shown) {
        const auto dialog = dynamic_cast<OutputSettingsDialog*>(shown);
        // A dialog of another type is rejected without calling choose.
        return int(dialog && choose(*dialog) ? QDialog::Accepted : QDialog::Rejected);
    });
    open();
    ModalHooks::sSetDialogHook({});
}

void kelotest::chooseOutput(RenderInstanceWidget& job,
                            const std::function<bool(OutputSettingsDialog&)>& choose)
{
    answerOutputDialog([&job] { job.outputSettingsButton()->click(); }, choose);
}

bool kelotest::waitSettled(const OutputSettingsDialog& dialog)
{
    // The extra second lets a check that runs to its own timeout still be seen as settled.
    return kelotest::waitUntil([&dialog] { return dialog.settled(); },
                               OutputReadBack::sTimeoutMs + 1000);
}
