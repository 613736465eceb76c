#ifndef RENDERINSTANCEWIDGET_H
#define RENDERINSTANCEWIDGET_H

#include "closablecontainer.h"
#include "renderinstancesettings.h"

class OutputProfilesListButton;
class OutputSettingsDisplayWidget;
class QLabel;
class QPushButton;
class RenderSettingsDisplayWidget;

// One job of the render queue: its name and state, its render and output settings with
// their summaries, its profile and destination. Owns the job.
class RenderInstanceWidget : public ClosableContainer
{
    Q_OBJECT
public:
    explicit RenderInstanceWidget(Canvas* scene, QWidget* parent = nullptr);
    RenderInstanceWidget(const RenderInstanceSettings& other, QWidget* parent = nullptr);

    RenderInstanceSettings& getSettings() { return mSettings; }

    void write(kWriteStream& dst) const;
    void read(kReadStream& src);

    void updateFromSettings();
    // the destination's suffix follows the output format
    void updateOutputDestinationFromCurrentFormat();
    // The destination with a suffix of the format (its first when it has another), and a
    // frame number pattern for an image sequence; an empty one starts in projectDir.
    static QString sDestinationForFormat(const QString& destination, const AVOutputFormat* format,
                                         const AVCodec* videoCodec, const QString& projectDir);
    // the format's file name extensions; an image sequence's are those of its image encoder
    static QStringList sExtensionsFor(const AVOutputFormat* format, const AVCodec* videoCodec);

    QString nameText() const;
    QPushButton* renderSettingsButton() const { return mRenderSettingsButton; }
    QPushButton* outputSettingsButton() const { return mOutputSettingsButton; }
    QPushButton* destinationButton() const { return mOutputDestinationButton; }
    OutputProfilesListButton* profilesButton() const { return mOutputSettingsProfilesButton; }
    OutputSettingsDisplayWidget* outputSummary() const { return mOutputSettingsDisplayWidget; }
    RenderSettingsDisplayWidget* renderSummary() const { return mRenderSettingsDisplayWidget; }

signals:
    void duplicate(RenderInstanceSettings& settings);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void iniGUI();
    void openRenderSettingsDialog();
    void openOutputSettingsDialog();
    void openOutputDestinationDialog();
    void outputSettingsProfileSelected(OutputSettingsProfile* profile);
    void updateOutputSettingsButtonText();

    RenderInstanceSettings mSettings;
    QLabel* mNameLabel = nullptr;
    QPushButton* mRenderSettingsButton = nullptr;
    OutputProfilesListButton* mOutputSettingsProfilesButton = nullptr;
    QPushButton* mOutputSettingsButton = nullptr;
    QPushButton* mOutputDestinationButton = nullptr;
    OutputSettingsDisplayWidget* mOutputSettingsDisplayWidget = nullptr;
    RenderSettingsDisplayWidget* mRenderSettingsDisplayWidget = nullptr;
};

#endif // RENDERINSTANCEWIDGET_H
