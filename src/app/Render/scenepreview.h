#ifndef SCENEPREVIEW_H
#define SCENEPREVIEW_H

#include "framestepper.h"

#include <QObject>
#include <QPointer>

class AudioHandler;
class Document;
class QTimer;

// The preview of the active scene: its frames rendered into the scene's cache, then played
// on a timer at the scene's rate with its mixed sound pushed to the audio output whenever
// the output asks for it. Threading: GUI thread only. The frames render on the scheduler's
// threads and reach this object through the scheduler's callbacks; the audio device plays
// what was pushed on Qt Multimedia's own thread. A preview that reaches its last frame leaves
// the sound up to that frame's end to play out; a stop by the user, a new preview or a render
// cuts it. A preview whose scene the document lets go of stops. A device that runs dry before
// the last frame's end, while the preview plays or plays out, makes the preview say it fell
// behind; the sound goes on where it was.
class ScenePreview : public QObject
{
    Q_OBJECT
public:
    enum class PreviewState
    {
        stopped,
        rendering,
        playing,
        paused
    };

    explicit ScenePreview(Document& document, QObject* parent = nullptr);

    // The preview's sound goes to the handler's output; none plays silently.
    void setAudioHandler(AudioHandler* audio);

    void renderPreview();
    void playPreview();
    void pausePreview();
    void resumePreview();
    void interruptPreview();
    void stopPreview();
    void setLoop(bool loop) { mLoop = loop; }
    // plays what is rendered when memory runs out while rendering
    void outOfMemory();
    PreviewState previewState() const { return mPreviewState; }
    int previewInterval() const;
    int currentPreviewFrame() const { return mCurrentPreviewFrame; }

signals:
    void previewBeingRendered();
    void previewPaused();
    void previewBeingPlayed();
    void previewFinished();
    // the sound ran out before the last frame's end: it is heard late; once per playback
    void previewFellBehind();

private:
    void setPreviewState(PreviewState state);
    void nextPreviewRenderFrame();
    void playPreviewAfterAllTasksCompleted();
    void nextPreviewFrame();
    void interruptPreviewRendering();
    // Stops a preview whose scene went; true when it did.
    bool stopIfSceneLost();
    enum class SoundEnd
    {
        cut,
        playOut
    };
    void finishPreview(SoundEnd sound);
    void startAudio();
    void stopAudio();
    // the output plays what it holds and the rest up to the last frame's end, then stops
    void playOutAudio();
    // the sound of the preview before ends now
    void cutPlayOut();
    // Fills the output's room with the mixed sound, up to the last frame's end.
    void pushToAudioOutput();
    void soundRanDry();
    // what is left of the mix up to the last frame's end, in bytes
    qint64 soundLeft() const;

    Document& mDocument;
    FrameStepper mStepper;
    QPointer<AudioHandler> mAudioHandler;
    QTimer* mPreviewTimer;
    bool mLoop = false;
    bool mFellBehind = false;
    PreviewState mPreviewState = PreviewState::stopped;
    int mCurrentPreviewFrame = 0;
    int mMaxPreviewFrame = 0;
    int mLoopStartFrame = 0;
};

#endif // SCENEPREVIEW_H
