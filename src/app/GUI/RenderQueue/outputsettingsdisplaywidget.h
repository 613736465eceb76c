#ifndef OUTPUTSETTINGSDISPLAYWIDGET_H
#define OUTPUTSETTINGSDISPLAYWIDGET_H

#include <QWidget>

class QLabel;
struct OutputSettings;

// The summary of an output: format, then the video and the audio stream where enabled.
class OutputSettingsDisplayWidget : public QWidget
{
public:
    explicit OutputSettingsDisplayWidget(QWidget* parent = nullptr);

    void setOutputSettings(const OutputSettings& settings);

    QString formatText() const;
    // every label's text, shown or not, top to bottom
    QStringList texts() const;
    bool videoShown() const;
    bool audioShown() const;

private:
    QLabel* label(const QString& text);

    QLabel* mFormat;
    QList<QLabel*> mVideo;
    QList<QLabel*> mAudio;
};

#endif // OUTPUTSETTINGSDISPLAYWIDGET_H
