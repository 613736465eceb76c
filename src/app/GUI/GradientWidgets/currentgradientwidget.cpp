#include "currentgradientwidget.h"

#include "Animators/gradient.h"
#include "GUI/reported.h"
#include "colorconversions.h"
#include "colorwidgetshaders.h"
#include "modalhooks.h"
#include "simplemath.h"
#include "sizesetter.h"

#include <QMenu>
#include <QMouseEvent>

CurrentGradientWidget::CurrentGradientWidget(QWidget* const parent) : GLWidget(parent)
{
    setMouseTracking(true);
    kSizesUI::widget.add(this, [this](const int size) { setFixedHeight(size); });
}

int CurrentGradientWidget::stopCount() const
{
    return mGradient ? mGradient->ca_getNumberOfChildren() : 0;
}

void CurrentGradientWidget::setCurrentGradient(Gradient* const gradient)
{
    mGradient = gradient;
    mGradientConn.clear();
    mSavedOrder.clear();
    mReordering = false;
    if (gradient) {
        mGradientConn << connect(gradient, &Property::prp_currentFrameChanged, this,
                                 qOverload<>(&QWidget::update));
        mGradientConn << connect(gradient, &ComplexAnimator::ca_childRemoved, this,
                                 &CurrentGradientWidget::updateCurrentColorId);
        mGradientConn << connect(gradient, &ComplexAnimator::ca_childAdded, this,
                                 &CurrentGradientWidget::updateCurrentColorId);
    }
    setCurrentColorId(0);
    update();
}

void CurrentGradientWidget::setCurrentColorId(const int id)
{
    mCurrentColorId = id;
    const int n = stopCount();
    if (n == 0) {
        mCurrentColor = nullptr;
        return;
    }
    mCurrentColorId = qBound(0, id, n - 1);
    mCurrentColor = mGradient->ca_getChildAt<ColorAnimator>(mCurrentColorId);
    emit selectedColorChanged(mCurrentColor);
    update();
}

void CurrentGradientWidget::updateCurrentColorId()
{
    setCurrentColorId(qMax(0, qMin(stopCount(), mCurrentColorId)));
}

int CurrentGradientWidget::getColorIdAtX(const int x) const
{
    const int n = stopCount();
    if (width() <= 0)
        return 0;
    return qMax(qMin(x * n / width(), n - 1), 0);
}

void CurrentGradientWidget::colorLeftPress(const int x)
{
    if (!mGradient)
        return;
    mPressPending = true;
    setCurrentColorId(getColorIdAtX(x));
}

void CurrentGradientWidget::restoreOrder(const QVector<qsptr<Property>>& order)
{
    mGradient->ca_removeAllChildren();
    for (const auto& stop : order)
        mGradient->ca_addChild(stop);
}

void CurrentGradientWidget::colorRightPress(const int x, const QPoint& globalPos)
{
    if (!mGradient)
        return;
    if (mReordering) {
        // a right click puts the stops back as the drag found them
        restoreOrder(mSavedOrder);
        return;
    }
    colorLeftPress(x);
    QMenu menu(this);
    menu.addAction("Delete Color");
    menu.addAction("Add Color");
    const auto chosen = ModalHooks::sExecMenu(&menu, globalPos);
    if (!chosen || !mGradient)
        return;
    if (chosen->text() == "Delete Color") {
        // a gradient without stops has nothing to delete
        if (!mCurrentColor)
            return;
        if (stopCount() < 2) {
            mCurrentColor->setColor(Qt::black);
        } else {
            mGradient->removeChild(mCurrentColor->ref<ColorAnimator>());
        }
    } else if (chosen->text() == "Add Color") {
        mGradient->addColor(Qt::black);
    }
    emit editFinished();
}

void CurrentGradientWidget::mousePressEvent(QMouseEvent* const e)
{
    const int x = qRound(e->localPos().x());
    if (e->button() == Qt::LeftButton) {
        gReported([&] { colorLeftPress(x); });
    } else if (e->button() == Qt::RightButton) {
        const QPoint global(qRound(e->screenPos().x()), qRound(e->screenPos().y()));
        const bool done = gReported([&] { colorRightPress(x, global); });
        if (!done)
            gReported([this] { emit editFinished(); });
    }
}

void CurrentGradientWidget::reorderTo(const int x)
{
    const int n = stopCount();
    // with no stops there is nothing to drag
    if (n == 0)
        return;
    if (mPressPending) {
        mPressPending = false;
        mReordering = true;
        mSavedOrder = mGradient->ca_getChildren();
    }
    const int target = clampInt(n * x / qMax(1, width()), 0, n - 1);
    if (target == mCurrentColorId)
        return;
    const int from = qBound(0, mCurrentColorId, n - 1);
    mGradient->ca_swapChildren(from, target);
    setCurrentColorId(target);
    emit editChanging();
}

void CurrentGradientWidget::mouseMoveEvent(QMouseEvent* const e)
{
    if (e->buttons() & Qt::LeftButton && mGradient)
        gReported([&] { reorderTo(qRound(e->localPos().x())); });
    mHoveredX = qRound(e->localPos().x());
    update();
}

void CurrentGradientWidget::finishReorder()
{
    const QPointer<Gradient> gradient = mGradient;
    const auto before = mSavedOrder;
    const auto after = mGradient->ca_getChildren();
    const auto restore = [gradient](const QVector<qsptr<Property>>& order) {
        if (!gradient)
            return;
        gradient->ca_removeAllChildren();
        for (const auto& stop : order)
            gradient->ca_addChild(stop);
    };
    mGradient->prp_pushUndoRedoName("Reorder");
    UndoRedo ur;
    ur.fUndo = [restore, before] { restore(before); };
    ur.fRedo = [restore, after] { restore(after); };
    mGradient->prp_addUndoRedo(ur);
}

void CurrentGradientWidget::mouseReleaseEvent(QMouseEvent* const e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const bool wasReordering = mReordering;
    mReordering = false;
    if (mPressPending || !wasReordering || !mGradient)
        return;
    gReported([&] { finishReorder(); });
    mSavedOrder.clear();
    gReported([this] { emit editFinished(); });
}

void CurrentGradientWidget::leaveEvent(QEvent*)
{
    mHoveredX = -1;
    update();
}

void CurrentGradientWidget::paintGL()
{
    if (!isGLReady())
        return;
    glClearColor(0.3f, 0.3f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int n = stopCount();
    if (n == 0)
        return;
    const int widgetW = width();
    const int h = height();
    // with more stops than pixels the cells are spread over the width, some of them empty
    const int w = widgetW / n;
    const auto cellLeft = [&](const int i) { return w > 0 ? i * w : i * widgetW / n; };
    const int hovered = mHoveredX < 0 ? -1 : (w > 0 ? mHoveredX / w : getColorIdAtX(mHoveredX));
    const float borderW = 1.f / qMax(1, w);
    const float borderH = 1.f / h;
    glUseProgram(PLAIN_PROGRAM.fID);
    glUniform2f(PLAIN_PROGRAM.fMeshSizeLoc, h / (3.f * qMax(1, w)), 1.f / 3);
    for (int i = 0; i < n; i++) {
        const int x = cellLeft(i);
        const int cellW = i == n - 1 ? widgetW - x : cellLeft(i + 1) - x;
        if (cellW <= 0)
            continue;
        glViewport(x, 0, cellW, h);
        const QColor c = mGradient->getColorAt(i);
        const bool light = shouldValPointerBeLightHSV(static_cast<float>(c.hueF()),
                                                      static_cast<float>(c.hsvSaturationF()),
                                                      static_cast<float>(c.valueF()));
        glUniform4f(PLAIN_PROGRAM.fRGBAColorLoc, c.redF(), c.greenF(), c.blueF(), c.alphaF());
        drawPlainSquare();
        if (i == mCurrentColorId) {
            const auto& p = DOUBLE_BORDER_PROGRAM;
            glUseProgram(p.fID);
            glUniform2f(p.fInnerBorderSizeLoc, borderW, borderH);
            glUniform2f(p.fOuterBorderSizeLoc, borderW, borderH);
            const float inner = light ? 1 : 0;
            glUniform4f(p.fInnerBorderColorLoc, inner, inner, inner, 1);
            glUniform4f(p.fOuterBorderColorLoc, 1 - inner, 1 - inner, 1 - inner, 1);
            drawPlainSquare();
            glUseProgram(PLAIN_PROGRAM.fID);
        }
        if (i == hovered) {
            glUseProgram(BORDER_PROGRAM.fID);
            glUniform2f(BORDER_PROGRAM.fBorderSizeLoc, borderW, borderH);
            const float v = light ? 1 : 0;
            glUniform4f(BORDER_PROGRAM.fBorderColorLoc, v, v, v, 1);
            drawPlainSquare();
            glUseProgram(PLAIN_PROGRAM.fID);
        }
    }
}

ColorAnimator* CurrentGradientWidget::getCurrentColorAnimator() const
{
    return mCurrentColor;
}
