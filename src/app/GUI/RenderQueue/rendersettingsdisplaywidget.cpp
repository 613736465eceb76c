/*
 * Shows one job's settings as four lines of rich text, each a bold caption followed by its value.
 * The constructor puts up bare captions, and each later call with settings rewrites all four lines
 * whole.
 */
#include "rendersettingsdisplaywidget.h"

#include "Render/rendersettings.h"
#include "canvas.h"
#include "sizesetter.h"

#include <QLabel>
#include <QVBoxLayout>

RenderSettingsDisplayWidget::RenderSettingsDisplayWidget(QWidget* const parent) : QWidget(parent)
{
    const auto layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    mScene = new QLabel("<b>Scene:</b>", this);
    mFrameRange = new QLabel("<b>Frame range:</b>", this);
    mResolution = new QLabel("<b>Resolution:</b>", this);
    mFps = new QLabel("<b>Fps:</b>", this);
    for (QLabel* const label : {mScene, mFrameRange, mResolution, mFps}) {
        layout->addWidget(label);
        kSizesUI::widget.add(this, [label](const int size) { label->setFixedHeight(size); });
    }
}

void RenderSettingsDisplayWidget::setRenderSettings(const Canvas* const scene,
                                                    const RenderSettings& s)
{
    // A job may have no scene, so a null pointer is shown as a placeholder name.
    mScene->setText("<b>Scene:</b> " + (scene ? scene->prp_getName() : QString("-none-")));
    mFrameRange->setText(QString("<b>Frame range:</b> %1 - %2").arg(s.minFrame).arg(s.maxFrame));
    // The resolution is a fraction shown as a percentage: 0.5 with a size of 960 by 540 reads
    // "50.00%    960 x 540". The percent sign after the first marker is plain text, since no digit
    // follows it.
    mResolution->setText(QString("<b>Resolution:</b> %1%    %2 x %3")
                             .arg(100 * s.resolution, 0, 'f', 2)
                             .arg(s.videoWidth)
                             .arg(s.videoHeight));
    mFps->setText(QString("<b>Fps:</b> %1fps").arg(s.videoFps, 0, 'f', 2));
}

QStringList RenderSettingsDisplayWidget::texts() const
{
    return {mScene->text(), mFrameRange->text(), mResolution->text(), mFps->text()};
}
