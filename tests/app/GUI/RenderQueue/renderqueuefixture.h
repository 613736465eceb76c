#ifndef RENDERQUEUEFIXTURE_H
#define RENDERQUEUEFIXTURE_H

#include "app/renderfixture.h"

#include "GUI/RenderQueue/renderwidget.h"

#include <functional>

class OutputSettingsDialog;
class RenderInstanceWidget;

// A render queue panel of the render fixture's scenes, its jobs rendered as Render renders
// them and their output settings chosen in the dialog as a user chooses them.
class RenderWidgetTest : public RenderFixture
{
protected:
    // a checked job of the scene into the file, rendering QuickTime run-length pictures
    RenderInstanceWidget* addJob(Canvas* jobScene, const QString& file);
    bool idle() const;
    // Presses Render and waits for the run to end.
    void renderAll();
    // the fixture's scene cut to the frames, with a tone heard from its start
    void toneScene(int frames);

    RenderWidget panel;
};

namespace kelotest {

// The Output Settings dialog that open opens, the choice made in it, and Ok pressed, or Cancel
// when the choice says no.
void answerOutputDialog(const std::function<void()>& open,
                        const std::function<bool(OutputSettingsDialog&)>& choose);
// the same for the job's Output Settings
void chooseOutput(RenderInstanceWidget& job,
                  const std::function<bool(OutputSettingsDialog&)>& choose);

// Waits, the event loop turning, until no entry of the dialog waits for its check, as a user
// waits for the lists to settle; whether they did within the checks' bound.
bool waitSettled(const OutputSettingsDialog& dialog);

} // namespace kelotest

#endif // RENDERQUEUEFIXTURE_H
