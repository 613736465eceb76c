/*
 * Ties the number field to an animator. setTarget takes over the animator's decimals, range, step
 * and value and follows its signals, while edits go back as a transform: the started step opens
 * it, each change sets the base value, and finishing or canceling closes it. Under an expression
 * the field shows the effective value, but typing and dragging work on the base value, kept in
 * mBaseValue and painted in the place of the name. Without a target the field falls back to the
 * behaviour of QDoubleSlider.
 */
#include "qrealanimatorvalueslider.h"

#include "Animators/qrealanimator.h"
#include "dialogsinterface.h"
#include "modalhooks.h"

#include <QMenu>
#include <QPainter>

QrealAnimatorValueSlider::QrealAnimatorValueSlider(const qreal minVal, const qreal maxVal,
                                                   const qreal prefferedStep, QWidget* const parent)
    : QDoubleSlider(minVal, maxVal, prefferedStep, parent)
{
}

QrealAnimatorValueSlider::QrealAnimatorValueSlider(const QString& name, const qreal minVal,
                                                   const qreal maxVal, const qreal prefferedStep,
                                                   QWidget* const parent)
    : QDoubleSlider(name, minVal, maxVal, prefferedStep, parent)
{
}

QrealAnimatorValueSlider::QrealAnimatorValueSlider(const qreal minVal, const qreal maxVal,
                                                   const qreal prefferedStep,
                                                   QrealAnimator* const animator,
                                                   QWidget* const parent)
    : QDoubleSlider(minVal, maxVal, prefferedStep, parent)
{
    // With an animator, the limits and the step passed above are replaced by the animator's own.
    setTarget(animator);
}

QrealAnimatorValueSlider::QrealAnimatorValueSlider(QrealAnimator* const animator,
                                                   QWidget* const parent)
    : QrealAnimatorValueSlider(0, 100, 1, animator, parent)
{
}

QrealAnimatorValueSlider::QrealAnimatorValueSlider(QWidget* const parent)
    : QrealAnimatorValueSlider(nullptr, parent)
{
}

void QrealAnimatorValueSlider::setTarget(QrealAnimator* const animator)
{
    if (animator == mTarget)
        return;
    mTarget = animator;
    mTargetConnections.clear();
    // Runs before the null check, so that removing the target also drops the base value connection
    // and hides the name.
    updateExpressionState();
    if (!animator)
        return;
    // setValue emits nothing, so a change made by the animator is not reported back as a user's
    // edit.
    mTargetConnections << connect(animator, &QrealAnimator::effectiveValueChanged, this,
                                  &QDoubleSlider::setValue)
                       << connect(animator, &Animator::anim_changedKeyOnCurrentFrame, this,
                                  qOverload<>(&QWidget::update))
                       << connect(animator, &QrealAnimator::expressionChanged, this,
                                  &QrealAnimatorValueSlider::updateExpressionState);
    setNumberDecimals(int(animator->getNumberDecimals()));
    // Must come before setValue, which clamps: with the old range of 0 to 100, an effective value
    // of 250 would be cut to 100.
    setRange(animator->getMinPossibleValue(), animator->getMaxPossibleValue());
    setPrefferedValueStep(animator->getPrefferedValueStep());
    setValue(animator->getEffectiveValue());
}

QrealAnimator* QrealAnimatorValueSlider::getTarget() const
{
    return mTarget;
}

bool QrealAnimatorValueSlider::targetHasExpression() const
{
    return mTarget && mTarget->hasExpression();
}

void QrealAnimatorValueSlider::setBaseValue(const qreal value)
{
    mBaseValue = value;
    // The name doubles as the display of the base value: with base 2, effective value 5 and three
    // decimals the field reads "2.000: 5.000".
    setName(valueToText(value));
}

void QrealAnimatorValueSlider::updateExpressionState()
{
    // Dropped first, so that repeated calls leave at most one connection; without an expression
    // the base value is not followed.
    disconnect(mExpressionConnection);
    if (!mTarget) {
        setNameVisible(false);
        return;
    }
    if (mTarget->hasExpression())
        mExpressionConnection = connect(mTarget, &QrealAnimator::baseValueChanged, this,
                                        &QrealAnimatorValueSlider::setBaseValue);
    setBaseValue(mTarget->getCurrentBaseValue());
    // Only an expression makes base and effective value worth showing side by side.
    setNameVisible(mTarget->hasExpression());
}

QString QrealAnimatorValueSlider::getEditText() const
{
    // typing edits the base value under the expression
    if (targetHasExpression())
        return valueToText(mBaseValue);
    return QDoubleSlider::getEditText();
}

qreal QrealAnimatorValueSlider::getDragStartValue() const
{
    // A drag that began at the effective value would write it into the base: with base 2 and
    // effective value 5, the first move would make the base jump to about 5.
    if (targetHasExpression())
        return mBaseValue;
    return QDoubleSlider::getDragStartValue();
}

void QrealAnimatorValueSlider::emitEditingStarted(const qreal value)
{
    if (mTarget) {
        // Remembered apart from mTarget, so that if the target is switched during an edit, the
        // remaining steps still go to the animator whose transform was opened.
        mTransformTarget = mTarget;
        mTransformTarget->prp_startTransform();
    }
    QDoubleSlider::emitEditingStarted(value);
}

void QrealAnimatorValueSlider::emitValueChanged(const qreal value)
{
    if (!mTransformTarget)
        return QDoubleSlider::emitValueChanged(value);
    // The field is not set here; its shown value follows effectiveValueChanged. The signal below
    // therefore carries the shown value, not the base value passed in.
    mTransformTarget->setCurrentBaseValue(value);
    emit valueEdited(this->value());
}

void QrealAnimatorValueSlider::emitEditingFinished(const qreal value)
{
    if (mTransformTarget) {
        // Closed before the base class sends its signals, so that handlers find the change
        // complete.
        mTransformTarget->prp_finishTransform();
        mTransformTarget = nullptr;
    }
    QDoubleSlider::emitEditingFinished(value);
}

void QrealAnimatorValueSlider::emitEditingCanceled()
{
    if (mTransformTarget) {
        // Canceled before the base class emits editFinished, so that listeners do not end the
        // action with the transform still open.
        mTransformTarget->prp_cancelTransform();
        mTransformTarget = nullptr;
    }
    QDoubleSlider::emitEditingCanceled();
}

void QrealAnimatorValueSlider::paint(QPainter* const p)
{
    if (!mTarget)
        return QDoubleSlider::paint(p, isEnabled());
    const bool dim = mTarget->SWT_isDisabled() || !isEnabled();
    // Keys are marked only while recording: the fill is then reddish, and the outline turns red on
    // a frame that has a key.
    if (!mTarget->anim_isRecording()) {
        QDoubleSlider::paint(p, !dim);
    } else {
        const bool key = mTarget->anim_getKeyOnCurrentFrame();
        if (dim)
            QDoubleSlider::paint(p, QColor(200, 180, 180), QColor(180, 160, 160),
                                 key ? QColor(200, 90, 90) : QColor(Qt::darkGray), Qt::darkGray);
        else
            QDoubleSlider::paint(p, QColor(255, 200, 200), QColor(255, 160, 160),
                                 key ? Qt::red : Qt::black, Qt::black);
    }
    // The dot marks an expression, blue when it is valid and orange when not, and is left out
    // while the text field is open.
    if (lineEdit()->isVisible() || !mTarget->hasExpression())
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(mTarget->hasValidExpression() ? QColor(0, 125, 255) : QColor(255, 125, 0));
    // Six pixels across and centred vertically: in a field 20 pixels high it spans 7 to 13.
    p->drawEllipse(QRectF(4, height() / 2 - 3, 6, 6));
    p->restore();
}

QMenu* QrealAnimatorValueSlider::createContextMenu()
{
    if (!mTarget)
        return nullptr;
    // The entries act on the animator the menu was opened for, even if the field gets another
    // target. The guarded pointer turns null if that animator is deleted, so each entry tests it.
    const QPointer<QrealAnimator> target = mTarget;
    const auto menu = new QMenu(this);
    const bool key = target->anim_getKeyOnCurrentFrame();
    const bool expression = target->hasExpression();
    QAction* const deleteKey = menu->addAction("Delete Key", [target]() {
        if (target)
            target->anim_deleteCurrentKeyAction();
    });
    deleteKey->setEnabled(key);
    QAction* const addKey = menu->addAction("Add Key", [target]() {
        if (target)
            target->anim_saveCurrentValueAsKey();
    });
    // A frame either has a key to delete or has room for one, so exactly one of the two entries is
    // enabled.
    addKey->setEnabled(!key);
    menu->addSeparator();
    menu->addAction("Set Expression", [target]() {
        if (target && DialogsInterface::instance())
            DialogsInterface::instance()->showExpressionDialog(target);
    });
    QAction* const apply = menu->addAction("Apply Expression...", [target]() {
        if (target && DialogsInterface::instance())
            DialogsInterface::instance()->showApplyExpressionDialog(target);
    });
    // Applying and clearing need an existing expression, while setting one stays available.
    apply->setEnabled(expression);
    QAction* const clear = menu->addAction("Clear Expression", [target]() {
        if (target)
            target->setExpressionAction(nullptr);
    });
    clear->setEnabled(expression);
    for (QAction* const action : {deleteKey, addKey, clear})
        action->setShortcut(QKeySequence());
    menu->addSeparator();
    QAction* const recording = menu->addAction("Recording");
    recording->setCheckable(true);
    recording->setChecked(target->anim_isRecording());
    // The signal carries the new check state, so recording follows what the entry shows.
    connect(recording, &QAction::triggered, menu, [target](const bool checked) {
        if (target)
            target->anim_setRecording(checked);
    });
    return menu;
}

void QrealAnimatorValueSlider::openContextMenu(const QPoint& globalPos)
{
    QMenu* const menu = createContextMenu();
    // Without a target there is nothing to offer, and no menu opens.
    if (!menu)
        return;
    const QAction* const chosen = ModalHooks::sExecMenu(menu, globalPos);
    // Deleted at once, since as a child of the field each opened menu would otherwise stay until
    // the field goes. The chosen entry dies with it, so below the pointer is only compared with
    // null.
    delete menu;
    // A chosen entry counts as a finished edit; a dismissed menu reports nothing.
    if (chosen)
        emit editFinished();
}
