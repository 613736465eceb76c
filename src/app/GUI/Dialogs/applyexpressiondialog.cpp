/*
 * Collects a frame range and an accuracy, then applies the target animator's expression over that
 * range. The spin boxes hold absolute frames, which apply() converts to the target's relative
 * frames. The dialog depends on its target staying alive, so the target's destruction closes it as
 * a cancel.
 */
#include "applyexpressiondialog.h"

#include "Animators/qrealanimator.h"
#include "GUI/Dialogs/linkedrange.h"
#include "GUI/twocolumnlayout.h"
#include "canvas.h"
#include "document.h"
#include "sizesetter.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

ApplyExpressionDialog::ApplyExpressionDialog(QrealAnimator* const target, QWidget* const parent)
    : QDialog(parent), mTarget(target), mFirstFrame(new QSpinBox(this)),
      mLastFrame(new QSpinBox(this)), mAccuracy(new QDoubleSpinBox(this))
{
    setWindowTitle("Apply Expression " + target->prp_getName());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const Canvas* const scene = target->getParentScene();
    // A target outside any scene gets frames 0 to 200 as its starting range.
    const iValueRange range = scene ? scene->getFrameRange() : iValueRange{0, 200};

    // Each box is open towards the outside and bounded on the inside by the scene: for a scene of
    // 0 to 200 the first frame may be -99999 to 200 and the last 0 to 99999.
    mFirstFrame->setRange(-99999, range.max);
    mFirstFrame->setValue(range.min);
    mLastFrame->setRange(range.min, 99999);
    mLastFrame->setValue(range.max);
    mAccuracy->setDecimals(2);
    mAccuracy->setRange(0.1, 100);
    mAccuracy->setValue(10);
    gLinkFrameRange(mFirstFrame, mLastFrame);

    const auto layout = new QVBoxLayout(this);
    const auto columns = new TwoColumnLayout;
    columns->addPair(new QLabel("First Frame:", this), mFirstFrame);
    columns->addPair(new QLabel("Last Frame:", this), mLastFrame);
    // widens the layout at its right end; rows stay as they are
    columns->QHBoxLayout::addSpacing(kSizesUI::widget.get());
    columns->addPair(new QLabel("Accuracy:", this), mAccuracy);
    layout->addLayout(columns);
    kSizesUI::widget.addSpacing(layout);
    const auto buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // OK goes to apply() and not straight to accept(), so the work is done before the dialog
    // reports success.
    connect(buttons, &QDialogButtonBox::accepted, this, &ApplyExpressionDialog::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(target, &QObject::destroyed, this, &QDialog::reject);
}

void ApplyExpressionDialog::apply()
{
    if (!mTarget)
        return;
    const iValueRange absRange{mFirstFrame->value(), mLastFrame->value()};
    mTarget->applyExpression(mTarget->prp_absRangeToRelRange(absRange), mAccuracy->value(), true);
    accept();
    // Ends the action once the expression is applied and the dialog has been accepted; without a
    // document there is no action to end.
    if (Document::sInstance)
        Document::sInstance->actionFinished();
}
