#ifndef QREALANIMATORVALUESLIDER_H
#define QREALANIMATORVALUESLIDER_H

#include "GUI/qdoubleslider.h"
#include "conncontext.h"

#include <QPointer>

class QMenu;
class QrealAnimator;

// A number field bound to one animated number: shows its effective value, turns each
// drag or typed value into one undoable change of its base value, shows recording and
// the key on the current frame in its colours and an expression as a dot.
class QrealAnimatorValueSlider : public QDoubleSlider
{
public:
    QrealAnimatorValueSlider(qreal minVal, qreal maxVal, qreal prefferedStep,
                             QWidget* parent = nullptr);
    QrealAnimatorValueSlider(const QString& name, qreal minVal, qreal maxVal, qreal prefferedStep,
                             QWidget* parent = nullptr);
    QrealAnimatorValueSlider(qreal minVal, qreal maxVal, qreal prefferedStep,
                             QrealAnimator* animator, QWidget* parent = nullptr);
    QrealAnimatorValueSlider(QrealAnimator* animator, QWidget* parent);
    explicit QrealAnimatorValueSlider(QWidget* parent = nullptr);

    // null unbinds; the shown value and range stay
    void setTarget(QrealAnimator* animator);
    QrealAnimator* getTarget() const;

    // the context menu's entries, enabled for the target; null without one
    QMenu* createContextMenu();

protected:
    void paint(QPainter* p) override;
    void openContextMenu(const QPoint& globalPos) override;
    QString getEditText() const override;
    void emitEditingStarted(qreal value) override;
    void emitValueChanged(qreal value) override;
    void emitEditingFinished(qreal value) override;
    void emitEditingCanceled() override;
    qreal getDragStartValue() const override;

private:
    void updateExpressionState();
    void setBaseValue(qreal value);
    bool targetHasExpression() const;

    QMetaObject::Connection mExpressionConnection;
    ConnContext mTargetConnections;
    QPointer<QrealAnimator> mTarget;
    QPointer<QrealAnimator> mTransformTarget;
    qreal mBaseValue = 0;
};

#endif // QREALANIMATORVALUESLIDER_H
