/*
 * Shows an OutputSettings record as captioned rich-text labels that are built once and rewritten
 * for each record. The constructor lays out a format line above a video and an audio column, and
 * setOutputSettings fills the columns by list position. The order in which the lists are built
 * must therefore match the indexes used there. A disabled stream has its labels hidden but still
 * written, so texts() reports them too.
 */
#include "outputsettingsdisplaywidget.h"

#include "Render/outputsettings.h"
#include "sizesetter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

// FFmpeg returns null for a pixel format it has no name for, and a QString made from that would
// leave the line blank; the dash marks it instead.
QString orDash(const char* text)
{
    return text ? QString(text) : QString("-");
}

void setLine(QLabel* label, const QString& caption, const QString& value)
{
    label->setText("<b>" + caption + ":</b> " + value);
}

} // namespace

OutputSettingsDisplayWidget::OutputSettingsDisplayWidget(QWidget* const parent) : QWidget(parent)
{
    const auto main = new QVBoxLayout(this);
    mFormat = label("Format");
    main->addWidget(mFormat);
    const auto row = new QHBoxLayout;
    row->setAlignment(Qt::AlignLeft);
    row->setSpacing(kSizesUI::widget.get());
    main->addLayout(row);
    const auto column = [row](const QList<QLabel*>& labels, Qt::Alignment align) {
        const auto layout = new QVBoxLayout;
        layout->setAlignment(align);
        layout->setSpacing(0);
        for (QLabel* const l : labels)
            layout->addWidget(l);
        row->addLayout(layout);
    };
    mVideo = {label("Video codec"), label("Pixel format"), label("Video bitrate")};
    mAudio = {label("Audio codec"), label("Audio sample rate"), label("Audio sample format"),
              label("Audio bitrate"), label("Audio channel layout")};
    column(mVideo, Qt::AlignLeft | Qt::AlignTop);
    column(mAudio, Qt::AlignLeft);
}

// The label shows the bare caption until the first record arrives. Its height is read once, here.
QLabel* OutputSettingsDisplayWidget::label(const QString& caption)
{
    const auto result = new QLabel("<b>" + caption + ":</b>", this);
    result->setFixedHeight(kSizesUI::widget.get());
    return result;
}

void OutputSettingsDisplayWidget::setOutputSettings(const OutputSettings& s)
{
    setLine(mFormat, "Format", s.outputFormat ? orDash(s.outputFormat->long_name) : "-");
    for (QLabel* const l : mVideo)
        l->setVisible(s.videoEnabled);
    setLine(mVideo[0], "Video codec", s.videoCodec ? orDash(s.videoCodec->long_name) : "-");
    setLine(mVideo[1], "Pixel format", orDash(av_get_pix_fmt_name(s.videoPixelFormat)));
    // The record counts bits per second: 8000000 reads "8 Mbps".
    setLine(mVideo[2], "Video bitrate", QString::number(s.videoBitrate / 1000000) + " Mbps");
    for (QLabel* const l : mAudio)
        l->setVisible(s.audioEnabled);
    setLine(mAudio[0], "Audio codec", s.audioCodec ? orDash(s.audioCodec->long_name) : "-");
    setLine(mAudio[1], "Audio sample rate", QString::number(s.audioSampleRate) + " Hz");
    setLine(mAudio[2], "Audio sample format",
            OutputSettings::sSampleFormatNames.value(s.audioSampleFormat, "-"));
    // Audio is shown in thousands: 192000 reads "192 kbps".
    setLine(mAudio[3], "Audio bitrate", QString::number(s.audioBitrate / 1000) + " kbps");
    setLine(mAudio[4], "Audio channel layout",
            OutputSettings::sGetChannelLayoutName(s.audioChannelsLayout));
}

QString OutputSettingsDisplayWidget::formatText() const
{
    return mFormat->text();
}

QStringList OutputSettingsDisplayWidget::texts() const
{
    QStringList result{mFormat->text()};
    for (const QLabel* l : mVideo + mAudio)
        result << l->text();
    return result;
}

bool OutputSettingsDisplayWidget::videoShown() const
{
    // isHidden tells whether the label itself was hidden, whereas isVisible would also be false
    // while a parent, such as a collapsed container, is not on screen. The first label answers for
    // its whole column, since they are switched together.
    return !mVideo[0]->isHidden();
}

bool OutputSettingsDisplayWidget::audioShown() const
{
    return !mAudio[0]->isHidden();
}
