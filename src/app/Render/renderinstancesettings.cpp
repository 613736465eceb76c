/*
 * Keeps a render job's settings in step with its scene and its output profile, and stores the job
 * in a project. Scene and profile are held by QPointer and followed through signal connections,
 * which are replaced whenever another one is set. Reading is in two stages: values and profile are
 * restored at once, while the scene is looked up by id in a task run when the stream is done.
 * renderingAboutToStart derives the time values from the frame rates, so it has to run before they
 * are used.
 */
#include "renderinstancesettings.h"

#include "Boxes/boundingbox.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "canvas.h"
#include "outputsettingsprofile.h"

#include <cmath>

namespace {

// A bare int cast would cut the fraction off: a width of 1365 at resolution 0.5 is 682.5 and
// becomes 683, not 682.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

constexpr int kNoId = -1;

RenderState stateRead(qint32 stored)
{
    // RenderState has qint32 as its fixed underlying type, so casting an unknown number such as 9
    // is well defined and ends in the default case.
    switch (RenderState(stored)) {
    case RenderState::error:
    case RenderState::finished:
        return RenderState(stored);
    default:
        return RenderState::none;
    }
}

} // namespace

RenderInstanceSettings::RenderInstanceSettings(Canvas* const scene)
{
    setTargetCanvas(scene, true);
}

RenderInstanceSettings::RenderInstanceSettings(const RenderInstanceSettings& other) : QObject()
{
    // Order matters: the scene fills mRenderSettings and the profile fills mOutputSettings, then
    // the last two lines put the other job's own values over both, including any that differ from
    // its scene or profile.
    setTargetCanvas(other.getTargetCanvas(), true);
    mOutputDestination = other.mOutputDestination;
    setOutputSettingsProfile(other.getOutputSettingsProfile());
    mRenderSettings = other.mRenderSettings;
    mOutputSettings = other.mOutputSettings;
}

void RenderInstanceSettings::setTargetCanvas(Canvas* const scene, const bool updateSettings)
{
    // Read before mTargetScene is replaced. A scene deleted meanwhile has nulled the QPointer and
    // counts as none, so the next scene's values are taken.
    const bool hadScene = !mTargetScene.isNull();
    mTargetScene = scene;
    mSceneConn.clear();
    emit targetCanvasChanged(scene);
    emit settingsChanged();
    if (!scene)
        return;
    if (!hadScene && updateSettings) {
        RenderSettings& s = mRenderSettings;
        const iValueRange range = scene->getFrameRange();
        s.minFrame = range.min;
        s.maxFrame = range.max;
        s.baseWidth = scene->getCanvasWidth();
        s.baseHeight = scene->getCanvasHeight();
        s.videoWidth = roundHalfUp(s.baseWidth * s.resolution);
        s.videoHeight = roundHalfUp(s.baseHeight * s.resolution);
        s.baseFps = s.videoFps = scene->getFps();
    }
    followScene(scene);
}

// Qt clears QPointers before destroyed is emitted, so getTargetCanvas already returns null in
// slots of the first connection.
void RenderInstanceSettings::followScene(Canvas* const scene)
{
    // a deleted scene leaves the job without one: its entry shows so at once
    mSceneConn << connect(scene, &QObject::destroyed, this,
                          [this] { emit targetCanvasChanged(nullptr); });
    // The job's resolution is kept and the output size follows: 1920x1080 at 0.5 gives 960x540.
    mSceneConn << connect(scene, &Canvas::dimensionsChanged, this,
                          [this](const int width, const int height) {
                              RenderSettings& s = mRenderSettings;
                              s.baseWidth = width;
                              s.baseHeight = height;
                              s.videoWidth = roundHalfUp(width * s.resolution);
                              s.videoHeight = roundHalfUp(height * s.resolution);
                          });
    // An output rate set apart from the scene's is overwritten here too.
    mSceneConn << connect(scene, &Canvas::fpsChanged, this, [this](const qreal fps) {
        mRenderSettings.baseFps = mRenderSettings.videoFps = fps;
    });
}

Canvas* RenderInstanceSettings::getTargetCanvas() const
{
    return mTargetScene.data();
}

QString RenderInstanceSettings::getName() const
{
    return mTargetScene ? mTargetScene->prp_getName() : QStringLiteral("-none-");
}

void RenderInstanceSettings::setOutputDestination(const QString& path)
{
    mOutputDestination = path;
    emit settingsChanged();
}

void RenderInstanceSettings::setRenderSettings(const RenderSettings& settings)
{
    mRenderSettings = settings;
    emit settingsChanged();
}

void RenderInstanceSettings::setOutputSettings(const OutputSettings& settings)
{
    mOutputSettings = settings;
    emit settingsChanged();
}

void RenderInstanceSettings::setOutputSettingsProfile(OutputSettingsProfile* const profile)
{
    mProfile = profile;
    mProfileConn.clear();
    if (profile) {
        mProfileConn << connect(profile, &OutputSettingsProfile::changed, this,
                                [this, profile]() { setOutputSettings(profile->getSettings()); });
        // Assigned directly, not through setOutputSettings, so that binding a profile emits
        // settingsChanged once, at the end.
        mOutputSettings = profile->getSettings();
    }
    emit settingsChanged();
}

void RenderInstanceSettings::setCurrentState(const RenderState state, const QString& text)
{
    mState = state;
    // Other states leave an earlier text in place; renderingAboutToStart clears it.
    if (state == RenderState::error)
        mRenderError = text;
    emit stateChanged(state);
}

void RenderInstanceSettings::setCurrentRenderFrame(const int frame)
{
    mCurrentRenderFrame = frame;
    emit renderFrameChanged(frame);
}

void RenderInstanceSettings::renderingAboutToStart()
{
    mRenderError.clear();
    mRenderSettings.timeBase = RenderSettings::sTimeBaseFor(mRenderSettings.videoFps);
    // Scene frames per output frame: 60 over 30 gives 2. videoFps is the divisor and must not be
    // 0.
    mRenderSettings.timeStretch = mRenderSettings.baseFps / mRenderSettings.videoFps;
}

void RenderInstanceSettings::write(kWriteStream& dst) const
{
    // The order and types of everything written here must match read. The profile goes by name,
    // empty when there is none, and the scene by its ids.
    const qint32 state = qint32(mState);
    dst.write(&state, sizeof(state));
    dst << mOutputDestination << mRenderError;
    mRenderSettings.write(dst);
    mOutputSettings.write(dst);
    dst << (mProfile ? mProfile->getName() : QString());
    const Canvas* const scene = mTargetScene.data();
    dst << (scene ? scene->getWriteId() : kNoId);
    dst << (scene ? scene->getDocumentId() : kNoId);
}

void RenderInstanceSettings::read(kReadStream& src)
{
    qint32 state;
    src.read(&state, sizeof(state));
    src >> mOutputDestination >> mRenderError;
    mRenderSettings.read(src);
    mOutputSettings.read(src);
    QString profileName;
    src >> profileName;
    // Comes after mOutputSettings.read, so a profile found by name replaces the stored output
    // settings with its present ones; if none is found, the stored ones stay.
    setOutputSettingsProfile(
        profileName.isEmpty() ? nullptr : OutputSettingsProfile::sGetByName(profileName));
    int writeId;
    int documentId;
    src >> writeId >> documentId;
    setTargetCanvas(nullptr);
    if (writeId != kNoId && documentId != kNoId) {
        // The job may be deleted before the task runs, so the task holds a QPointer instead of a
        // bare this.
        const QPointer<RenderInstanceSettings> self(this);
        src.addReadStreamDoneTask([self, writeId, documentId](kReadStream& stream) {
            if (!self)
                return;
            // The id from this stream is tried first, the document id only when it finds no box.
            BoundingBox* box = stream.getBoxByReadId(writeId);
            if (!box)
                box = BoundingBox::sGetBoxByDocumentId(documentId);
            // A box that is not a Canvas leaves the job without a scene. False keeps the frame
            // range, size and rate just read from being replaced by the scene's.
            if (const auto scene = box ? dynamic_cast<Canvas*>(box) : nullptr)
                self->setTargetCanvas(scene, false);
        });
    }
    // Set last, so a throw from reading the output settings leaves the former state.
    mState = stateRead(state);
    emit stateChanged(mState);
}
