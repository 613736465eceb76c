#ifndef RENDERSETTINGSDISPLAYWIDGET_H
#define RENDERSETTINGSDISPLAYWIDGET_H

#include <QWidget>

class Canvas;
class QLabel;
struct RenderSettings;

// The four-line summary of a job's scene, frames, size and rate.
class RenderSettingsDisplayWidget : public QWidget
{
public:
    explicit RenderSettingsDisplayWidget(QWidget* parent = nullptr);

    void setRenderSettings(const Canvas* scene, const RenderSettings& settings);
    QStringList texts() const;

private:
    QLabel* mScene;
    QLabel* mFrameRange;
    QLabel* mResolution;
    QLabel* mFps;
};

#endif // RENDERSETTINGSDISPLAYWIDGET_H
