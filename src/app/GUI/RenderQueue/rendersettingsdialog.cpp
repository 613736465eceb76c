/*
 * Edits the scene, size and frame range of a render job on copies taken in the constructor; the
 * job itself is not written here, and the result is read through getSettings. The percentage,
 * width and height follow one another through referenceSize, with their connections cut during
 * each update. Choosing a scene loads its frame range and recalculates the size at the current
 * percentage. Changes of width or height also rerun the check of the output settings, whose
 * complaint appears as a warning.
 */
#include "rendersettingsdialog.h"

#include "GUI/Dialogs/resetcancelok.h"
#include "GUI/outermostwidget.h"
#include "Render/encoderoutput.h"
#include "Render/renderinstancesettings.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "sizesetter.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

QHBoxLayout* row(QVBoxLayout* main)
{
    const auto layout = new QHBoxLayout;
    main->addLayout(layout);
    return layout;
}

// documentScenes returns a reference, so the list it gives without a document must outlive the
// call.
const QList<qsptr<Canvas>> noScenes;

const QList<qsptr<Canvas>>& documentScenes()
{
    return Document::sInstance ? Document::sInstance->getScenes() : noScenes;
}

} // namespace

RenderSettingsDialog::RenderSettingsDialog(RenderInstanceSettings& job, QWidget* const parent)
    : QDialog(parent), mInitialScene(job.getTargetCanvas()), mCurrentScene(job.getTargetCanvas()),
      mInitialSettings(job.getRenderSettings()), mSceneCombo(new QComboBox(this)),
      mResolutionSpin(new QDoubleSpinBox(this)), mWidthSpin(new QSpinBox(this)),
      mHeightSpin(new QSpinBox(this)), mMinFrameSpin(new QSpinBox(this)),
      mMaxFrameSpin(new QSpinBox(this)), mOutputSettings(job.getOutputSettings()),
      mDestination(job.getOutputDestination()), mWarning(new QLabel(this))
{
    setWindowTitle("Render Settings");
    gTakeWindowStyleSheet(this);
    const auto main = new QVBoxLayout(this);

    const auto sceneRow = row(main);
    sceneRow->addWidget(new QLabel("Scene: ", this));
    // The entries keep the order of the document's list, because sceneChosen uses the index of the
    // entry to look up the scene.
    for (const auto& scene : documentScenes())
        mSceneCombo->addItem(scene->prp_getName());
    if (mInitialScene)
        mSceneCombo->setCurrentText(mInitialScene->prp_getName());
    sceneRow->addWidget(mSceneCombo);
    // Connected after the initial scene is selected; otherwise filling the box would replace the
    // job's frame range with the scene's.
    connect(mSceneCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &RenderSettingsDialog::sceneChosen);

    const auto resolutionRow = row(main);
    resolutionRow->addWidget(new QLabel("Resolution: ", this));
    mResolutionSpin->setDecimals(2);
    mResolutionSpin->setSuffix(" %");
    mResolutionSpin->setRange(1, 999.99);
    mResolutionSpin->setValue(100 * mInitialSettings.resolution);
    resolutionRow->addWidget(mResolutionSpin);

    const auto sizeRow = row(main);
    sizeRow->addWidget(new QLabel("Width: ", this));
    // The range comes before the value: a spin box starts with a maximum of 99, and a width of
    // 1920 would be cut to that.
    mWidthSpin->setRange(1, 9999);
    mWidthSpin->setValue(mInitialSettings.videoWidth);
    sizeRow->addWidget(mWidthSpin);
    kSizesUI::widget.addSpacing(sizeRow);
    sizeRow->addWidget(new QLabel("Height: ", this));
    mHeightSpin->setRange(1, 9999);
    mHeightSpin->setValue(mInitialSettings.videoHeight);
    sizeRow->addWidget(mHeightSpin);
    // Connected once the stored values are in, so the job's width and height appear as saved and
    // are not recalculated from the percentage.
    connectSizeBoxes();

    const auto line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    main->addWidget(line);

    const auto framesRow = row(main);
    framesRow->addWidget(new QLabel("Frame range: ", this));
    framesRow->addWidget(mMinFrameSpin);
    framesRow->addWidget(new QLabel(" - ", this));
    framesRow->addWidget(mMaxFrameSpin);
    mMinFrameSpin->setRange(-RenderSettings::sMaxFrame, RenderSettings::sMaxFrame);
    mMaxFrameSpin->setRange(-RenderSettings::sMaxFrame, RenderSettings::sMaxFrame);
    setFrameRange(mInitialSettings.minFrame, mInitialSettings.maxFrame);
    // Each box limits the other, so the first frame cannot be moved past the last one.
    connect(mMinFrameSpin, qOverload<int>(&QSpinBox::valueChanged), mMaxFrameSpin,
            &QSpinBox::setMinimum);
    connect(mMaxFrameSpin, qOverload<int>(&QSpinBox::valueChanged), mMinFrameSpin,
            &QSpinBox::setMaximum);

    mWarning->setObjectName("errorLabel");
    mWarning->setWordWrap(true);
    main->addWidget(mWarning);
    // These connections are not part of mSizeConnections, so they also fire when a size update
    // writes the boxes. A change of percentage or scene reaches the warning this way.
    for (QSpinBox* const box : {mWidthSpin, mHeightSpin})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this,
                &RenderSettingsDialog::updateWarning);
    updateWarning();

    kSizesUI::widget.addSpacing(main);
    main->addStretch();
    gAddResetCancelOk(this, main, [this] { restoreInitialSettings(); });
}

void RenderSettingsDialog::setFrameRange(const int min, const int max)
{
    // wide limits first, so that neither value is clipped by the other's old one
    mMinFrameSpin->setMaximum(RenderSettings::sMaxFrame);
    mMaxFrameSpin->setMinimum(-RenderSettings::sMaxFrame);
    // Going from 0 - 100 to 200 - 300, the old maximum of 100 would have cut the 200.
    mMinFrameSpin->setValue(min);
    mMaxFrameSpin->setValue(max);
    // The limits are tightened explicitly, because the connections between the boxes do not exist
    // yet on the first call and do not fire for a value that stays the same.
    mMinFrameSpin->setMaximum(max);
    mMaxFrameSpin->setMinimum(min);
}

void RenderSettingsDialog::sceneChosen(const int index)
{
    const auto& scenes = documentScenes();
    // A box without a selection reports -1.
    if (index < 0 || index >= scenes.count())
        return;
    Canvas* const scene = scenes.at(index).get();
    const iValueRange range = scene->getFrameRange();
    setFrameRange(range.min, range.max);
    // Must be set before the size update, which takes its reference size from the current scene.
    // At 50 %, a scene of 1280 by 720 gives 640 by 360.
    mCurrentScene = scene;
    updateSizeBoxesFromResolution();
}

// The size that counts as 100 %: the current scene's, or without a scene the base size stored in
// the job's settings.
QSize RenderSettingsDialog::referenceSize() const
{
    if (mCurrentScene)
        return {mCurrentScene->getCanvasWidth(), mCurrentScene->getCanvasHeight()};
    return {mInitialSettings.baseWidth, mInitialSettings.baseHeight};
}

// The handles are kept so that disconnectSizeBoxes can cut exactly these connections. Calling this
// twice in a row would overwrite them and leave the earlier connections in place for good.
void RenderSettingsDialog::connectSizeBoxes()
{
    mSizeConnections = {connect(mResolutionSpin, qOverload<double>(&QDoubleSpinBox::valueChanged),
                                this, &RenderSettingsDialog::updateSizeBoxesFromResolution),
                        connect(mWidthSpin, qOverload<int>(&QSpinBox::valueChanged), this,
                                &RenderSettingsDialog::updateSizeBoxesFromWidth),
                        connect(mHeightSpin, qOverload<int>(&QSpinBox::valueChanged), this,
                                &RenderSettingsDialog::updateSizeBoxesFromHeight)};
}

void RenderSettingsDialog::disconnectSizeBoxes()
{
    for (const auto& connection : qAsConst(mSizeConnections))
        disconnect(connection);
    mSizeConnections.clear();
}

void RenderSettingsDialog::updateSizeBoxesFromResolution()
{
    // Without this, writing the width would recalculate the percentage from a rounded pixel count
    // while the update is still running.
    disconnectSizeBoxes();
    const QSize size = referenceSize();
    const double r = mResolutionSpin->value() / 100;
    mWidthSpin->setValue(roundHalfUp(size.width() * r));
    mHeightSpin->setValue(roundHalfUp(size.height() * r));
    connectSizeBoxes();
}

// without a reference size there is no ratio to follow: the boxes stay as typed
void RenderSettingsDialog::updateSizeBoxesFromWidth()
{
    const QSize size = referenceSize();
    if (size.width() <= 0)
        return;
    disconnectSizeBoxes();
    // A width of 1280 against 1920 shows 66.67 %, since the box keeps two decimals, but the height
    // is calculated from the unrounded ratio.
    const double q = double(mWidthSpin->value()) / size.width();
    mResolutionSpin->setValue(q * 100);
    mHeightSpin->setValue(roundHalfUp(size.height() * q));
    connectSizeBoxes();
}

void RenderSettingsDialog::updateSizeBoxesFromHeight()
{
    const QSize size = referenceSize();
    if (size.height() <= 0)
        return;
    disconnectSizeBoxes();
    // The mirror case: a height of 540 against 1080 gives 50 % and half the reference width.
    const double q = double(mHeightSpin->value()) / size.height();
    mResolutionSpin->setValue(q * 100);
    mWidthSpin->setValue(roundHalfUp(size.width() * q));
    connectSizeBoxes();
}

void RenderSettingsDialog::restoreInitialSettings()
{
    // The scene goes first, because a change of scene loads that scene's frame range, which the
    // last step then replaces with the initial one.
    if (mInitialScene)
        mSceneCombo->setCurrentText(mInitialScene->prp_getName());
    mResolutionSpin->setValue(100 * mInitialSettings.resolution);
    setFrameRange(mInitialSettings.minFrame, mInitialSettings.maxFrame);
}

RenderSettings RenderSettingsDialog::getSettings() const
{
    // Starting from the initial record carries over the fields that have no box here.
    RenderSettings s = mInitialSettings;
    // Read from the box and so limited to its two decimals: 66.67 % goes out as 0.6667, next to
    // the exact width and height.
    s.resolution = mResolutionSpin->value() / 100;
    s.videoWidth = mWidthSpin->value();
    s.videoHeight = mHeightSpin->value();
    s.minFrame = mMinFrameSpin->value();
    s.maxFrame = mMaxFrameSpin->value();
    // The frame rate cannot be edited here: both fields take the current scene's rate, or the
    // initial video rate without a scene.
    s.baseFps = s.videoFps = mCurrentScene ? mCurrentScene->getFps() : mInitialSettings.videoFps;
    return s;
}

QString RenderSettingsDialog::warningText() const
{
    // With video disabled the check is skipped and no warning appears.
    if (!mOutputSettings.videoEnabled)
        return QString();
    try {
        // The check reports a problem by throwing; returning normally means there is nothing to
        // warn about. For nested exceptions the innermost message is the one shown.
        EncoderOutput::sCheckSettings(mOutputSettings, getSettings(), mDestination);
    } catch (const std::exception& e) {
        return gInnermostMessage(e);
    }
    return QString();
}

void RenderSettingsDialog::updateWarning()
{
    const QString text = warningText();
    mWarning->setText(text);
    // An empty warning is hidden so that it takes up no room in the layout.
    mWarning->setVisible(!text.isEmpty());
}
