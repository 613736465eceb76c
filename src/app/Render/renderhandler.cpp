/*
 * Passes preview calls on to a ScenePreview and jobs to a FileRender, and relays their signals as
 * its own, so callers need to connect to this one object. The two are kept apart in
 * renderFromSettings and renderPreview, which both ask mFileRender.running() first; the other
 * preview calls are forwarded without a check.
 */
#include "renderhandler.h"

#include "dialogsinterface.h"
#include "memoryhandler.h"

RenderHandler* RenderHandler::sInstance = nullptr;

RenderHandler::RenderHandler(Document& document, VideoEncoder& encoder, MemoryHandler* memory)
    : mFileRender(document, encoder), mPreview(document)
{
    sInstance = this;
    // Without a memory handler nothing is connected, and outOfMemory runs only when called
    // directly.
    if (memory)
        connect(memory, &MemoryHandler::allMemoryUsed, this, &RenderHandler::outOfMemory);
    connect(&mPreview, &ScenePreview::previewBeingRendered, this,
            &RenderHandler::previewBeingRendered);
    connect(&mPreview, &ScenePreview::previewPaused, this, &RenderHandler::previewPaused);
    connect(&mPreview, &ScenePreview::previewBeingPlayed, this, &RenderHandler::previewBeingPlayed);
    connect(&mPreview, &ScenePreview::previewFinished, this, &RenderHandler::previewFinished);
    // A lambda, as the status message comes on top of the relayed signal; with no dialogs instance
    // the signal still goes out.
    connect(&mPreview, &ScenePreview::previewFellBehind, this, [this] {
        if (const auto dialogs = DialogsInterface::instance())
            dialogs->showStatusMessage(sFellBehindText);
        emit previewFellBehind();
    });
    connect(&mFileRender, &FileRender::runningChanged, this,
            &RenderHandler::outputRenderingChanged);
}

RenderHandler::~RenderHandler()
{
    // A handler created later has taken sInstance over, and destroying an older one must not clear
    // it.
    if (sInstance == this)
        sInstance = nullptr;
}

bool RenderHandler::renderFromSettings(RenderInstanceSettings* const job)
{
    // Asked before the preview is interrupted, so a job refused for a running render leaves the
    // preview untouched.
    if (mFileRender.running())
        return false;
    // both drive the scheduler's callbacks and the scene's frame
    mPreview.interruptPreview();
    return mFileRender.renderFromSettings(job);
}

void RenderHandler::setAudioHandler(AudioHandler* const audio)
{
    mPreview.setAudioHandler(audio);
}

void RenderHandler::renderPreview()
{
    if (!mFileRender.running())
        mPreview.renderPreview();
}

void RenderHandler::playPreview()
{
    mPreview.playPreview();
}

void RenderHandler::pausePreview()
{
    mPreview.pausePreview();
}

void RenderHandler::resumePreview()
{
    mPreview.resumePreview();
}

void RenderHandler::interruptPreview()
{
    mPreview.interruptPreview();
}

void RenderHandler::setLoop(const bool loop)
{
    mPreview.setLoop(loop);
}

void RenderHandler::outOfMemory()
{
    mPreview.outOfMemory();
}

RenderHandler::PreviewState RenderHandler::previewState() const
{
    return mPreview.previewState();
}

int RenderHandler::previewInterval() const
{
    return mPreview.previewInterval();
}

int RenderHandler::currentPreviewFrame() const
{
    return mPreview.currentPreviewFrame();
}
