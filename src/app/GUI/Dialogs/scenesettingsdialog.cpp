/*
 * Collects a scene's settings in widgets and writes them to a scene on acceptance. The other two
 * constructors delegate to the first, which fills the fields, lays them out and checks the name.
 * The two static openers show the dialog without blocking and connect its acceptance to
 * applySettingsToCanvas, one for a scene created at that moment, the other for the scene it was
 * opened on. They differ in their undo handling: the first blocks recording, the second makes the
 * edit a step of its own.
 */
#include "scenesettingsdialog.h"

#include "Animators/coloranimator.h"
#include "canvas.h"
#include "coloranimatorbutton.h"
#include "document.h"
#include "kwidgets.h"
#include "sceneactions.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The range must come before the value: a new spin box ends at 99 and would cut a width of 1920
// down to that. A value outside the given range is clamped too, so 12000 shows as 9999 in the
// width field.
QSpinBox* spinBox(const int min, const int max, const int value)
{
    const auto spin = new QSpinBox;
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

// The widgets come without a parent; they get the dialog as theirs once the row is added to its
// layout.
QHBoxLayout* row(const std::initializer_list<QWidget*> widgets)
{
    const auto layout = new QHBoxLayout;
    for (QWidget* const widget : widgets)
        layout->addWidget(widget);
    return layout;
}

} // namespace

SceneSettingsDialog::SceneSettingsDialog(const QString& name, const int width, const int height,
                                         const iValueRange& frameRange, const double fps,
                                         ColorAnimator* const background, QWidget* const parent)
    : QDialog(parent), mFps(fps), mNameEdit(new QLineEdit(name)),
      mWidthSpin(spinBox(1, 9999, width)), mHeightSpin(spinBox(1, 9999, height)),
      mFirstFrameSpin(spinBox(0, 999999, frameRange.min)),
      mLastFrameSpin(spinBox(0, 999999, frameRange.max)), mUnitCombo(new QComboBox),
      mFpsSpin(new QDoubleSpinBox),
      mBackgroundButton(background ? new ColorAnimatorButton(background)
                                   : new ColorAnimatorButton(Qt::white)),
      mErrorLabel(new QLabel), mOkButton(new QPushButton("Ok")),
      mCancelButton(new QPushButton("Cancel"))
{
    setWindowTitle("Scene Settings");
    mUnitCombo->addItems({"Frames", "Seconds"});
    mFpsSpin->setDecimals(Canvas::sFpsDecimals);
    mFpsSpin->setRange(1, 300);
    mFpsSpin->setValue(fps);
    // Read back after rounding and clamping, so that getFps can tell an untouched field from an
    // edited one.
    mShownFps = mFpsSpin->value();
    // the button asks the application for a colour editor, which may not exist yet
    mBackgroundButton->setEnabled(kWidgets::sInstance != nullptr);
    mErrorLabel->setObjectName("errorLabel");

    const auto layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(row({new QLabel("Name: "), mNameEdit}));
    layout->addLayout(row({new QLabel("Width:"), mWidthSpin, new QLabel("Height:"), mHeightSpin}));
    layout->addLayout(row({new QLabel("Duration:"), mFirstFrameSpin, mLastFrameSpin, mUnitCombo}));
    layout->addLayout(row({new QLabel("Fps:"), mFpsSpin}));
    layout->addLayout(row({new QLabel("Background:"), mBackgroundButton}));
    layout->addWidget(mErrorLabel);
    layout->addLayout(row({mOkButton, mCancelButton}));

    connect(mNameEdit, &QLineEdit::textChanged, this, &SceneSettingsDialog::validate);
    connect(mOkButton, &QPushButton::released, this, &QDialog::accept);
    connect(mCancelButton, &QPushButton::released, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, &QWidget::close);
    validate();
}

SceneSettingsDialog::SceneSettingsDialog(Canvas* const scene, QWidget* const parent)
    : SceneSettingsDialog(scene->prp_getName(), scene->getCanvasWidth(), scene->getCanvasHeight(),
                          scene->getFrameRange(), scene->getFps(), scene->getBgColorAnimator(),
                          parent)
{
    // Set only here, so that applySettingsToCanvas can skip the background, which the button
    // already edits in this scene.
    mTargetScene = scene;
}

SceneSettingsDialog::SceneSettingsDialog(const QString& name, QWidget* const parent)
    : SceneSettingsDialog(name, 1920, 1080, {0, 200}, 24, nullptr, parent)
{
}

QString SceneSettingsDialog::getName() const
{
    return mNameEdit->text();
}

int SceneSettingsDialog::getWidth() const
{
    return mWidthSpin->value();
}

int SceneSettingsDialog::getHeight() const
{
    return mHeightSpin->value();
}

double SceneSettingsDialog::getFps() const
{
    const double field = mFpsSpin->value();
    // If 23.976023 was given and the field shows 23.976, the result is 23.976023 as long as the
    // field reads 23.976, and the field's own value otherwise.
    return field == mShownFps ? mFps : field;
}

iValueRange SceneSettingsDialog::getFrameRange() const
{
    int first = mFirstFrameSpin->value();
    int last = mLastFrameSpin->value();
    // At 24 fps, 0 to 5 seconds becomes frames 0 to 120; at 12.5 fps, 1 second is 12.5 frames and
    // becomes 13.
    if (mUnitCombo->currentText() != "Frames") {
        const double fps = getFps();
        first = int(std::floor(first * fps + 0.5));
        last = int(std::floor(last * fps + 0.5));
    }
    // The two fields do not limit each other, so the first may hold the larger number: 50 and 10
    // give 10 to 50.
    return {qMin(first, last), qMax(first, last)};
}

bool SceneSettingsDialog::validate()
{
    QString error;
    const bool valid = Property::prp_sValidateName(getName(), &error);
    if (!error.isEmpty())
        error += "\n";
    mErrorLabel->setText(error);
    // The returned verdict alone decides whether Ok is enabled, not whether there is an error
    // text.
    mOkButton->setEnabled(valid);
    return valid;
}

void SceneSettingsDialog::applySettingsToCanvas(Canvas* const scene) const
{
    if (!scene)
        return;
    scene->pushUndoRedoName("Scene Settings");
    scene->prp_setNameAction(getName());
    SceneActions::setCanvasSize(*scene, QSize(getWidth(), getHeight()));
    // fpsChanged goes out even for an unchanged fps
    SceneActions::setFps(*scene, getFps());
    SceneActions::setFrameRange(*scene, getFrameRange());
    // the target's own button edits its background animator while the dialog is open
    if (scene != mTargetScene)
        scene->getBgColorAnimator()->setColor(mBackgroundButton->color());
}

SceneSettingsDialog* SceneSettingsDialog::sNewSceneDialog(Document& document, QWidget* const parent)
{
    // The suggested number is the count of existing scenes: the first is "Scene 0", and with three
    // present the next is "Scene 3".
    const QString name = "Scene " + QString::number(document.getScenes().count());
    const auto dialog = new SceneSettingsDialog(name, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The document is captured by reference and must outlive the dialog. The scene is made only on
    // acceptance, so cancelling leaves the document as it was.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &document]() {
        Canvas* const scene = document.createNewScene();
        // Held until the lambda returns, so the block covers the writes and actionFinished as
        // well.
        const auto block = scene->blockUndoRedo();
        dialog->applySettingsToCanvas(scene);
        // Closing only schedules the deletion, so the dialog is still there when control returns
        // to its accept.
        dialog->close();
        document.actionFinished();
    });
    dialog->show();
    return dialog;
}

SceneSettingsDialog* SceneSettingsDialog::sSceneSettingsDialog(Canvas* const scene,
                                                               QWidget* const parent)
{
    const auto dialog = new SceneSettingsDialog(scene, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, scene, [dialog, scene]() {
        Document* const document = scene->getDocument();
        // The document closes the undo sets of visible scenes only; this one's set is
        // closed here too, so that the edit is a step of its own and counts as a change.
        const auto closeSet = [scene, document]() {
            if (scene->newUndoRedoSet() && document)
                emit document->documentChanged();
        };
        // Closes what was recorded before, which would otherwise join this edit in one undo step;
        // the call at the end closes the edit itself if its set is still open.
        closeSet();
        dialog->applySettingsToCanvas(scene);
        dialog->close();
        if (document)
            document->actionFinished();
        closeSet();
    });
    dialog->show();
    return dialog;
}
