/*
 * Shows one render job as a collapsible row and writes the user's choices back to it. Both
 * constructors set mSettings and then run iniGUI, which builds the widgets, connects them and
 * fills them through updateFromSettings. The same refresh runs whenever the job signals a new
 * state or target scene. The settings dialogs change the job only when accepted, and a new output
 * format is followed by a correction of the destination's suffix. Duplicating and deleting are
 * only signalled, for others to carry out.
 */
#include "renderinstancewidget.h"

#include "canvas.h"
#include "document.h"
#include "kdialogs.h"
#include "modalhooks.h"
#include "outputprofilesdialog.h"
#include "outputprofileslistbutton.h"
#include "outputsettingsdialog.h"
#include "outputsettingsdisplaywidget.h"
#include "rendersettingsdialog.h"
#include "rendersettingsdisplaywidget.h"
#include "sizesetter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used when the job has no profile: plain "Settings" until a container is chosen, then "Custom "
// and the container's long name.
QString formatButtonText(const OutputSettings& settings)
{
    if (!settings.outputFormat)
        return "Settings";
    return "Custom " + QString(settings.outputFormat->long_name);
}

// The result is markup for the name label, which is set to rich text. A state without a case of
// its own adds no text after the name.
QString stateText(const RenderInstanceSettings& job)
{
    switch (job.getCurrentState()) {
    case RenderState::error:
        return "<font color='red'>" + job.getRenderError() + "</font>";
    case RenderState::finished:
        return "<font color='green'>finished</font>";
    case RenderState::rendering:
        return "rendering...";
    case RenderState::paused:
        return "paused";
    case RenderState::waiting:
        return "waiting";
    default:
        return QString();
    }
}

QPushButton* settingsButton(const QString& text, QWidget* parent)
{
    const auto button = new QPushButton(text, parent);
    button->setObjectName("renderSettings");
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return button;
}

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    const auto label = new QLabel(text, parent);
    kSizesUI::widget.add(label, [label](const int size) { label->setFixedHeight(size); });
    return label;
}

// Empty when there is no document.
QString projectDirectory()
{
    return Document::sInstance ? Document::sInstance->projectDirectory() : QString();
}

} // namespace

// The widget owns the new job here. mOwnJob is declared before mSettings and so is initialised
// first, which is why mSettings can take its pointer.
RenderInstanceWidget::RenderInstanceWidget(Canvas* const scene, QWidget* const parent)
    : ClosableContainer(parent), mOwnJob(std::make_unique<RenderInstanceSettings>(scene)),
      mSettings(mOwnJob.get())
{
    iniGUI();
}

// mOwnJob stays null in this case, so takeJob has nothing to give.
RenderInstanceWidget::RenderInstanceWidget(RenderInstanceSettings& job, QWidget* const parent)
    : ClosableContainer(parent), mSettings(&job)
{
    iniGUI();
}

RenderInstanceWidget::~RenderInstanceWidget() = default;

// Only the ownership moves: mSettings still points at the same job, so the new owner must keep it
// alive as long as this widget uses it. A second call returns null.
std::unique_ptr<RenderInstanceSettings> RenderInstanceWidget::takeJob()
{
    return std::move(mOwnJob);
}

void RenderInstanceWidget::iniGUI()
{
    OutputSettingsProfile::sLoadProfiles();
    setCheckable(true);
    setObjectName("darkWidget");
    mNameLabel = new QLabel(this);
    mNameLabel->setTextFormat(Qt::RichText);
    mNameLabel->setObjectName("darkWidget");
    kSizesUI::widget.add(mNameLabel, [this](const int size) { mNameLabel->setFixedHeight(size); });
    setLabelWidget(mNameLabel);

    const auto content = new QWidget(this);
    content->setObjectName("darkWidget");
    const auto contentLayout = new QVBoxLayout(content);
    contentLayout->setAlignment(Qt::AlignTop);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    const auto renderGroup = new ClosableContainer(content);
    const auto renderRow = new QWidget(renderGroup);
    renderRow->setObjectName("darkWidget");
    const auto renderLayout = new QHBoxLayout(renderRow);
    renderLayout->setSpacing(0);
    renderLayout->setContentsMargins(0, 0, 0, 0);
    renderLayout->setAlignment(Qt::AlignLeft);
    kSizesUI::widget.addSpacing(renderLayout);
    renderLayout->addWidget(rowLabel("Render Settings:", renderRow));
    kSizesUI::widget.addSpacing(renderLayout);
    mRenderSettingsButton = settingsButton("Settings", renderRow);
    renderLayout->addWidget(mRenderSettingsButton);
    renderGroup->setLabelWidget(renderRow);
    mRenderSettingsDisplayWidget = new RenderSettingsDisplayWidget(renderGroup);
    renderGroup->addContentWidget(mRenderSettingsDisplayWidget);
    contentLayout->addWidget(renderGroup);

    const auto outputGroup = new ClosableContainer(content);
    const auto outputRow = new QWidget(outputGroup);
    outputRow->setObjectName("darkWidget");
    const auto outputLayout = new QHBoxLayout(outputRow);
    outputLayout->setSpacing(0);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    outputLayout->setAlignment(Qt::AlignTop);
    kSizesUI::widget.addSpacing(outputLayout);
    outputLayout->addWidget(rowLabel("Output Settings:", outputRow));
    kSizesUI::widget.addSpacing(outputLayout);
    mOutputSettingsProfilesButton = new OutputProfilesListButton(this);
    outputLayout->addWidget(mOutputSettingsProfilesButton);
    mOutputSettingsButton = settingsButton("Settings", outputRow);
    outputLayout->addWidget(mOutputSettingsButton);
    outputLayout->addSpacing(6 * kSizesUI::widget.get());
    outputLayout->addWidget(rowLabel("Output Destination:", outputRow));
    kSizesUI::widget.addSpacing(outputLayout);
    mOutputDestinationButton = settingsButton("Destination", outputRow);
    outputLayout->addWidget(mOutputDestinationButton);
    outputGroup->setLabelWidget(outputRow);
    mOutputSettingsDisplayWidget = new OutputSettingsDisplayWidget(outputGroup);
    outputGroup->addContentWidget(mOutputSettingsDisplayWidget);
    contentLayout->addWidget(outputGroup);
    addContentWidget(content);

    connect(mRenderSettingsButton, &QPushButton::pressed, this,
            &RenderInstanceWidget::openRenderSettingsDialog);
    connect(mOutputSettingsButton, &QPushButton::pressed, this,
            &RenderInstanceWidget::openOutputSettingsDialog);
    connect(mOutputDestinationButton, &QPushButton::pressed, this,
            &RenderInstanceWidget::openOutputDestinationDialog);
    connect(mOutputSettingsProfilesButton, &OutputProfilesListButton::profileSelected, this,
            &RenderInstanceWidget::outputSettingsProfileSelected);
    // Both job signals lead to a full refresh, so changes made outside this widget show up too.
    // They need mSettings to be set before iniGUI runs.
    connect(mSettings, &RenderInstanceSettings::stateChanged, this,
            &RenderInstanceWidget::updateFromSettings);
    connect(mSettings, &RenderInstanceSettings::targetCanvasChanged, this,
            &RenderInstanceWidget::updateFromSettings);
    // Until this call the name, the summaries and the button texts do not reflect the job.
    updateFromSettings();
}

void RenderInstanceWidget::updateFromSettings()
{
    const RenderState state = mSettings->getCurrentState();
    // Disabling the row also disables the buttons in it, so a job cannot be edited from here while
    // it is rendering or paused. The next state change enables it again.
    setEnabled(state != RenderState::rendering && state != RenderState::paused);
    mNameLabel->setText("&nbsp;&nbsp;" + mSettings->getName() +
                        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;" + stateText(*mSettings));
    const QString& destination = mSettings->getOutputDestination();
    mOutputDestinationButton->setText(destination.isEmpty() ? "Destination" : destination);
    updateOutputSettingsButtonText();
    mOutputSettingsDisplayWidget->setOutputSettings(mSettings->getOutputSettings());
    const RenderSettings& s = mSettings->getRenderSettings();
    mRenderSettingsDisplayWidget->setRenderSettings(mSettings->getTargetCanvas(), s);
    // Frames 0 to 100 at a resolution of 0.5, 960 by 540 and 24 frames a second read "0 - 100,
    // 50%,  960 x 540,  24fps".
    mRenderSettingsButton->setText(QString("%1 - %2,  %3%,  %4 x %5,  %6fps")
                                       .arg(s.minFrame)
                                       .arg(s.maxFrame)
                                       .arg(100 * s.resolution)
                                       .arg(s.videoWidth)
                                       .arg(s.videoHeight)
                                       .arg(s.videoFps));
}

// A profile's name takes precedence over the format's.
void RenderInstanceWidget::updateOutputSettingsButtonText()
{
    const OutputSettingsProfile* const profile = mSettings->getOutputSettingsProfile();
    mOutputSettingsButton->setText(profile ? profile->getName()
                                           : formatButtonText(mSettings->getOutputSettings()));
}

QString RenderInstanceWidget::nameText() const
{
    return mNameLabel->text();
}

QString RenderInstanceWidget::sDestinationForFormat(const QString& destination,
                                                    const AVOutputFormat* const format,
                                                    const AVCodec* const videoCodec,
                                                    const QString& projectDir)
{
    // Without a format there is no suffix to follow, so even an empty destination comes back as it
    // is.
    if (!format)
        return destination;
    QString d = destination.isEmpty() ? projectDir + "/untitled" : destination;
    const QStringList extensions = OutputSettings::sExtensionsFor(format, videoCodec);
    // Only the last path component is searched for a suffix, so a dot in a folder name does not
    // count. In ".hidden" the part before the dot is empty, so the whole name is kept and no
    // suffix is seen.
    const QStringList dotParts = d.split('/').last().split('.');
    const bool hasSuffix = dotParts.count() >= 2 && !dotParts.at(dotParts.count() - 2).isEmpty();
    const QString suffix = hasSuffix ? dotParts.last() : QString();
    // With mp4 as the first extension and mov not among them, "/a/clip.mov" loses four characters
    // and becomes "/a/clip.mp4". "/a/clip." loses just its dot and "/a/clip" loses nothing before
    // the suffix is added. The comparison is case-sensitive, and any suffix in the list is kept,
    // not just the first. A format without extensions leaves the name alone.
    if (!extensions.contains(suffix) && !extensions.isEmpty()) {
        if (!suffix.isEmpty())
            d.chop(suffix.size() + 1);
        else if (d.endsWith('.'))
            d.chop(1);
        d += "." + extensions.first();
    }
    // FFmpeg's image2 muxer writes one file per frame and needs a number pattern in the name:
    // "/a/shot.png" becomes "/a/shot%05d.png", and frame 7 goes to shot00007.png. The check for an
    // existing pattern lets the method run repeatedly on its own result, and the check for a dot
    // guarantees the two parts that the index below needs.
    if (QString(format->name) == "image2" && d.contains('.') && !d.contains("%05d")) {
        QStringList parts = d.split('.');
        parts[parts.count() - 2] += "%05d";
        d = parts.join('.');
    }
    return d;
}

// Reads the format and the encoder from the job, so new output settings must be stored there
// before this is called. Without a format neither the job nor the button changes.
void RenderInstanceWidget::updateOutputDestinationFromCurrentFormat()
{
    const OutputSettings& output = mSettings->getOutputSettings();
    if (!output.outputFormat)
        return;
    const QString destination =
        sDestinationForFormat(mSettings->getOutputDestination(), output.outputFormat,
                              output.videoCodec, projectDirectory());
    mSettings->setOutputDestination(destination);
    mOutputDestinationButton->setText(destination);
}

void RenderInstanceWidget::openRenderSettingsDialog()
{
    // The dialog takes its starting values from the job; cancelling returns before anything is
    // written back.
    RenderSettingsDialog dialog(*mSettings, this);
    if (ModalHooks::sExecDialog(&dialog) != QDialog::Accepted)
        return;
    mSettings->setRenderSettings(dialog.getSettings());
    mSettings->setTargetCanvas(dialog.getCurrentScene(), true);
    updateFromSettings();
}

void RenderInstanceWidget::openOutputSettingsDialog()
{
    OutputSettingsDialog dialog(mSettings->getOutputSettings(), this);
    if (ModalHooks::sExecDialog(&dialog) != QDialog::Accepted)
        return;
    // Settings edited by hand no longer stand for a profile. With the profile cleared, the button
    // falls back to the text made from the format.
    mSettings->setOutputSettingsProfile(nullptr);
    mSettings->setOutputSettings(dialog.getSettings());
    updateOutputSettingsButtonText();
    mOutputSettingsDisplayWidget->setOutputSettings(mSettings->getOutputSettings());
    // Comes after the new settings are stored, because the suffix is derived from them.
    updateOutputDestinationFromCurrentFormat();
}

// The destination is corrected before the refresh, so that the refresh already shows the new path.
void RenderInstanceWidget::outputSettingsProfileSelected(OutputSettingsProfile* const profile)
{
    mSettings->setOutputSettingsProfile(profile);
    updateOutputDestinationFromCurrentFormat();
    updateFromSettings();
}

void RenderInstanceWidget::openOutputDestinationDialog()
{
    const OutputSettings& output = mSettings->getOutputSettings();
    const QStringList extensions =
        output.outputFormat ? OutputSettings::sExtensionsFor(output.outputFormat, output.videoCodec)
                            : QStringList();
    // The extensions mp4 and m4v give "Output File (*.mp4 *.m4v)". An empty list would leave the
    // meaningless pattern "*.", so the filter is cleared in that case.
    QString filter = "Output File (*." + extensions.join(" *.") + ")";
    QString firstSuffix;
    if (!extensions.isEmpty())
        firstSuffix = "." + extensions.first();
    else
        filter.clear();
    const QString& current = mSettings->getOutputDestination();
    const QString start =
        current.isEmpty() ? projectDirectory() + "/untitled" + firstSuffix : current;
    const QString chosen = kDialogs::saveFile("Output Destination", start, filter);
    // An empty path means that nothing was chosen, and the old destination stays.
    if (chosen.isEmpty())
        return;
    mSettings->setOutputDestination(chosen);
    mOutputDestinationButton->setText(chosen);
    // A name chosen without a fitting suffix gets one here, so the stored path and the button text
    // can differ from what the file dialog returned.
    updateOutputDestinationFromCurrentFormat();
}

void RenderInstanceWidget::mousePressEvent(QMouseEvent* const event)
{
    // Every other button keeps the container's own behaviour.
    if (event->button() != Qt::RightButton)
        return ClosableContainer::mousePressEvent(event);
    QMenu menu(this);
    QAction* const duplicateAct = menu.addAction("Duplicate");
    QAction* const deleteAct = menu.addAction("Delete");
    const RenderState state = mSettings->getCurrentState();
    // A job that is rendering or paused cannot be deleted from the menu, while duplicating it
    // stays possible.
    deleteAct->setEnabled(state != RenderState::rendering && state != RenderState::paused);
    QAction* const chosen = ModalHooks::sExecMenu(&menu, event->globalPos());
    // A menu closed without a choice yields neither action, and nothing is signalled.
    if (chosen == duplicateAct)
        emit duplicate(*mSettings);
    else if (chosen == deleteAct)
        emit removeRequested(*mSettings);
}
