#ifndef RENDERINSTANCESETTINGS_H
#define RENDERINSTANCESETTINGS_H

#include "conncontext.h"
#include "outputsettings.h"
#include "outputsettingsprofile.h"
#include "rendersettings.h"

#include <QObject>
#include <QPointer>

class Canvas;

enum class RenderState : qint32
{
    none = 0,
    error = 1,
    finished = 2,
    rendering = 3,
    paused = 4,
    waiting = 5
};

// One job of the render queue: a scene, its frames and size, the output's container and
// codecs (perhaps following a saved profile), the destination and the job's progress.
class RenderInstanceSettings : public QObject
{
    Q_OBJECT
public:
    explicit RenderInstanceSettings(Canvas* scene = nullptr);
    // A duplicate: the same scene, destination, profile and settings, in state none.
    RenderInstanceSettings(const RenderInstanceSettings& other);
    RenderInstanceSettings& operator=(const RenderInstanceSettings&) = delete;

    // updateSettings takes the scene's range, size and rate only when the job had no scene
    void setTargetCanvas(Canvas* scene, bool updateSettings = true);
    Canvas* getTargetCanvas() const;
    QString getName() const;

    const QString& getOutputDestination() const { return mOutputDestination; }
    // each setter tells settingsChanged
    void setOutputDestination(const QString& path);
    RenderSettings& getRenderSettings() { return mRenderSettings; }
    const RenderSettings& getRenderSettings() const { return mRenderSettings; }
    void setRenderSettings(const RenderSettings& settings);
    OutputSettings& getOutputSettings() { return mOutputSettings; }
    const OutputSettings& getOutputSettings() const { return mOutputSettings; }
    void setOutputSettings(const OutputSettings& settings);

    OutputSettingsProfile* getOutputSettingsProfile() const { return mProfile.data(); }
    // null only unbinds; the output settings stay
    void setOutputSettingsProfile(OutputSettingsProfile* profile);

    RenderState getCurrentState() const { return mState; }
    // the text is kept with the error state only
    void setCurrentState(RenderState state, const QString& text = QString());
    const QString& getRenderError() const { return mRenderError; }

    void setCurrentRenderFrame(int frame);
    int currentRenderFrame() const { return mCurrentRenderFrame; }

    void renderingAboutToStart();

    void write(kWriteStream& dst) const;
    // A job read in a state of a run (waiting, rendering, paused), or in no known state,
    // reads as none: no run carries on in a file just opened.
    void read(kReadStream& src);

signals:
    void stateChanged(RenderState state);
    void renderFrameChanged(int frame);
    // also when a project's job finds its scene once the whole file is read
    void targetCanvasChanged(Canvas* scene);
    // what the job saves changed through a setter or its profile: scene, destination,
    // settings or profile; not its state nor what follows the scene's size and rate
    void settingsChanged();

private:
    void followScene(Canvas* scene);

    RenderState mState = RenderState::none;
    int mCurrentRenderFrame = 0;
    QString mOutputDestination;
    QString mRenderError;
    QPointer<OutputSettingsProfile> mProfile;
    ConnContext mProfileConn;
    QPointer<Canvas> mTargetScene;
    ConnContext mSceneConn;
    RenderSettings mRenderSettings;
    OutputSettings mOutputSettings;
};

Q_DECLARE_METATYPE(RenderState)

#endif // RENDERINSTANCESETTINGS_H
