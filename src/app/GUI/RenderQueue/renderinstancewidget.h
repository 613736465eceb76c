#ifndef RENDERINSTANCEWIDGET_H
#define RENDERINSTANCEWIDGET_H

#include "GUI/closablecontainer.h"
#include "Render/renderinstancesettings.h"

#include <memory>

class OutputProfilesListButton;
class OutputSettingsDisplayWidget;
class QLabel;
class QPushButton;
class RenderSettingsDisplayWidget;

// One job of the render queue: its name and state, its render and output settings with
// their summaries, its profile and destination. A view over a job of the queue; one made
// for a scene holds its own job until the panel hands it to the queue.
class RenderInstanceWidget : public ClosableContainer
{
    Q_OBJECT
public:
    explicit RenderInstanceWidget(Canvas* scene, QWidget* parent = nullptr);
    // a view over the job, which must outlive it
    explicit RenderInstanceWidget(RenderInstanceSettings& job, QWidget* parent = nullptr);
    ~RenderInstanceWidget() override;

    RenderInstanceSettings& getSettings() { return *mSettings; }
    // the job it holds, for the queue; the widget goes on showing it
    std::unique_ptr<RenderInstanceSettings> takeJob();

    void updateFromSettings();
    // the destination's suffix follows the output format
    void updateOutputDestinationFromCurrentFormat();
    // The destination with a suffix of the format (its first when it has another), and a
    // frame number pattern for an image sequence; an empty one starts in projectDir.
    static QString sDestinationForFormat(const QString& destination, const AVOutputFormat* format,
                                         const AVCodec* videoCodec, const QString& projectDir);

    QString nameText() const;
    QPushButton* renderSettingsButton() const { return mRenderSettingsButton; }
    QPushButton* outputSettingsButton() const { return mOutputSettingsButton; }
    QPushButton* destinationButton() const { return mOutputDestinationButton; }
    OutputProfilesListButton* profilesButton() const { return mOutputSettingsProfilesButton; }
    OutputSettingsDisplayWidget* outputSummary() const { return mOutputSettingsDisplayWidget; }
    RenderSettingsDisplayWidget* renderSummary() const { return mRenderSettingsDisplayWidget; }

signals:
    void duplicate(RenderInstanceSettings& settings);
    // "Delete" chosen: the job's owner removes it
    void removeRequested(RenderInstanceSettings& settings);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void iniGUI();
    void openRenderSettingsDialog();
    void openOutputSettingsDialog();
    void openOutputDestinationDialog();
    void outputSettingsProfileSelected(OutputSettingsProfile* profile);
    void updateOutputSettingsButtonText();

    std::unique_ptr<RenderInstanceSettings> mOwnJob;
    RenderInstanceSettings* mSettings;
    QLabel* mNameLabel = nullptr;
    QPushButton* mRenderSettingsButton = nullptr;
    OutputProfilesListButton* mOutputSettingsProfilesButton = nullptr;
    QPushButton* mOutputSettingsButton = nullptr;
    QPushButton* mOutputDestinationButton = nullptr;
    OutputSettingsDisplayWidget* mOutputSettingsDisplayWidget = nullptr;
    RenderSettingsDisplayWidget* mRenderSettingsDisplayWidget = nullptr;
};

#endif // RENDERINSTANCEWIDGET_H
