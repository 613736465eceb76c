/*
 * Keeps a width, a height and a percentage in step, all tied to a fixed base size by one factor,
 * mResolution. Editing one of the boxes runs its update method, which recomputes the factor and
 * writes the other two. The signals are disconnected meanwhile, so that one edit does not set off
 * the next. The Render button passes on the folder and the factor rather than the pixel size.
 */
#include "renderoutputwidget.h"

#include "GUI/editablecombobox.h"
#include "kdialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// halves up, as every scaled size here
int roundHalfUp(const qreal value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

RenderOutputWidget::RenderOutputWidget(const int width, const int height, QWidget* const parent)
    : QDialog(parent), mBaseWidth(width), mBaseHeight(height),
      mDirLabel(new QLabel(QDir::homePath(), this)), mDirButton(new QPushButton("...", this)),
      mRenderButton(new QPushButton("Render", this)), mWidthSpin(new QSpinBox(this)),
      mHeightSpin(new QSpinBox(this)), mResolutionCombo(new EditableComboBox(this))
{
    const auto dirRow = new QHBoxLayout;
    dirRow->addWidget(mDirLabel);
    dirRow->addWidget(mDirButton);
    connect(mDirButton, &QPushButton::pressed, this, &RenderOutputWidget::chooseDir);
    connect(mRenderButton, &QPushButton::pressed, this, &RenderOutputWidget::emitRender);

    const auto sizeRow = new QHBoxLayout;
    mWidthSpin->setRange(1, 9999);
    mWidthSpin->setValue(width);
    mHeightSpin->setRange(1, 9999);
    mHeightSpin->setValue(height);
    mResolutionCombo->addItems({"100 %", "75 %", "50 %", "25 %"});
    // The mask takes a first digit from 1 to 9 and up to two more, so typed percentages run from 1
    // to 999.
    mResolutionCombo->lineEdit()->setInputMask("D00 %");
    mResolutionCombo->setProperty("forceHandleEvent", true);
    mResolutionCombo->setCurrentText("100 %");
    // Confirming a typed percentage does not add it to the list.
    mResolutionCombo->setInsertPolicy(QComboBox::NoInsert);
    mResolutionCombo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    sizeRow->addWidget(new QLabel("Width:", this));
    sizeRow->addWidget(mWidthSpin);
    sizeRow->addWidget(new QLabel("Height:", this));
    sizeRow->addWidget(mHeightSpin);
    sizeRow->addWidget(new QLabel("Resolution:", this));
    sizeRow->addWidget(mResolutionCombo);
    // Connected only after the starting values are in, so filling the boxes triggers no
    // recalculation.
    connectSignals();

    const auto layout = new QVBoxLayout(this);
    layout->addLayout(sizeRow);
    layout->addLayout(dirRow);
    layout->addWidget(mRenderButton);
}

void RenderOutputWidget::connectSignals()
{
    connect(mHeightSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &RenderOutputWidget::updateSizeBoxesFromHeight);
    connect(mWidthSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &RenderOutputWidget::updateSizeBoxesFromWidth);
    connect(mResolutionCombo, &QComboBox::currentTextChanged, this,
            &RenderOutputWidget::updateSizeBoxesFromResolution);
}

// Must mirror connectSignals: a connection left out here would stay active during an update and be
// doubled by the next connectSignals.
void RenderOutputWidget::disconnectSignals()
{
    disconnect(mHeightSpin, qOverload<int>(&QSpinBox::valueChanged), this,
               &RenderOutputWidget::updateSizeBoxesFromHeight);
    disconnect(mWidthSpin, qOverload<int>(&QSpinBox::valueChanged), this,
               &RenderOutputWidget::updateSizeBoxesFromWidth);
    disconnect(mResolutionCombo, &QComboBox::currentTextChanged, this,
               &RenderOutputWidget::updateSizeBoxesFromResolution);
}

void RenderOutputWidget::chooseDir()
{
    const QString dir = kDialogs::openDir(tr("Open Directory"), mDirLabel->text());
    // A cancelled choice gives an empty path and keeps the folder shown.
    if (!dir.isEmpty())
        mDirLabel->setText(dir);
}

void RenderOutputWidget::emitRender()
{
    emit renderOutput(mDirLabel->text() + "/", mResolution);
    // The dialog deletes itself once control returns to the event loop, so it has to be created
    // with new.
    deleteLater();
}

void RenderOutputWidget::updateSizeBoxesFromResolution()
{
    disconnectSignals();
    QString text = mResolutionCombo->currentText();
    text.remove(" %");
    // "75 %" becomes 0.75, and a base of 1920 by 1080 gives 1440 by 810. Text that is no number
    // gives 0, which disables the Render button.
    mResolution = text.trimmed().toDouble() * 0.01;
    mWidthSpin->setValue(roundHalfUp(mBaseWidth * mResolution));
    mHeightSpin->setValue(roundHalfUp(mBaseHeight * mResolution));
    mRenderButton->setEnabled(mResolution > 0);
    connectSignals();
}

// The box shows a whole percentage while mResolution stays exact: a width of 1280 on a base of
// 1920 shows "67 %", yet the height on a base of 1080 is 720, not 724. Call it with the signals
// disconnected, or the rounded text would overwrite the factor.
void RenderOutputWidget::showResolution()
{
    mResolutionCombo->setCurrentText(QString::number(roundHalfUp(mResolution * 100)) + " %");
    mRenderButton->setEnabled(mResolution > 0);
}

void RenderOutputWidget::updateSizeBoxesFromWidth()
{
    disconnectSignals();
    mResolution = qreal(mWidthSpin->value()) / mBaseWidth;
    showResolution();
    mHeightSpin->setValue(roundHalfUp(mBaseHeight * mResolution));
    connectSignals();
}

void RenderOutputWidget::updateSizeBoxesFromHeight()
{
    // The height leads here: 540 on a base of 1080 gives 0.5, and a base width of 1920 becomes
    // 960.
    disconnectSignals();
    mResolution = qreal(mHeightSpin->value()) / mBaseHeight;
    showResolution();
    mWidthSpin->setValue(roundHalfUp(mBaseWidth * mResolution));
    connectSignals();
}
