#ifndef RENDERHANDLER_H
#define RENDERHANDLER_H

#include "filerender.h"
#include "scenepreview.h"

#include <QObject>

class AudioHandler;
class Document;
class MemoryHandler;
class RenderInstanceSettings;
class VideoEncoder;

// The one road to rendering: a job to its file (FileRender) or a preview of the active
// scene (ScenePreview), never both at once. A preview asked for while a file renders does
// not start; a render to a file stops a preview first. One per process.
// Threading: GUI thread only, as the two objects it holds.
class RenderHandler : public QObject
{
    Q_OBJECT
public:
    RenderHandler(Document& document, VideoEncoder& encoder, MemoryHandler* memory = nullptr);
    ~RenderHandler() override;

    static RenderHandler* sInstance;
    // shown in the status bar when a preview's sound fell behind its pictures
    static constexpr char sFellBehindText[] = "The preview's sound fell behind its pictures";

    // The job must have a scene; a start that fails leaves the scene as it was. False when
    // the job was not taken: it has no scene, or a render runs.
    bool renderFromSettings(RenderInstanceSettings* job);
    bool outputRendering() const { return mFileRender.running(); }
    FileRender& fileRender() { return mFileRender; }

    // The preview's sound goes to the handler's output; none plays silently.
    void setAudioHandler(AudioHandler* audio);

    // The preview operations are virtual so that a view's tests can record what it asks.
    using PreviewState = ScenePreview::PreviewState;
    virtual void renderPreview();
    virtual void playPreview();
    virtual void pausePreview();
    virtual void resumePreview();
    virtual void interruptPreview();
    virtual void setLoop(bool loop);
    // plays what is rendered when memory runs out while rendering
    void outOfMemory();
    virtual PreviewState previewState() const;
    int previewInterval() const;
    int currentPreviewFrame() const;

signals:
    void previewBeingRendered();
    void previewPaused();
    void previewBeingPlayed();
    void previewFinished();
    // the playing preview's sound ran out before its last frame's end; said in the status bar
    void previewFellBehind();
    // a job's render to its file began or ended
    void outputRenderingChanged(bool rendering);

private:
    FileRender mFileRender;
    ScenePreview mPreview;
};

#endif // RENDERHANDLER_H
