/*
 * Reads tips from a folder into a list ordered by base name and shows one at a time in four
 * labels, a movie playing its animation. loadTips fills the list but shows nothing; what is on
 * screen changes only through setCurrentTip, where the arrows, the random choice and each showing
 * of the panel all end up. Tips therefore have to be loaded before the panel is shown, or it stays
 * empty until one is set.
 */
#include "tipswidget.h"

#include "GUI/shellresources.h"
#include "Private/ksettings.h"
#include "sizesetter.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextStream>
#include <QVBoxLayout>

#include <map>

static QPushButton* arrowButton(const QString& icon, QWidget* const parent)
{
    const auto button =
        new QPushButton(QIcon(kSettings::sIconsDir() + "/" + icon), QString(), parent);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return button;
}

TipsWidget::TipsWidget(QWidget* const parent)
    : QWidget(parent), mCounter(new QLabel(this)), mTitle(new QLabel(this)),
      mAnimationLabel(new QLabel(this)), mTextLabel(new QLabel(this))
{
    const auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto navigation = new QHBoxLayout;
    navigation->setContentsMargins(0, 0, 0, 0);

    const auto previous = arrowButton("left-arrow.png", this);
    connect(previous, &QPushButton::released, this, &TipsWidget::previousTip);
    const auto next = arrowButton("right-arrow.png", this);
    connect(next, &QPushButton::released, this, &TipsWidget::nextTip);
    navigation->addWidget(previous);
    navigation->addWidget(mCounter, 0, Qt::AlignCenter);
    navigation->addWidget(next);

    mAnimationLabel->setMovie(&mMovie);
    mTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mTextLabel->setWordWrap(true);

    layout->addLayout(navigation);
    kSizesUI::widget.addSpacing(layout);
    layout->addWidget(mTitle, 0, Qt::AlignTop);
    kSizesUI::widget.addHalfSpacing(layout);
    layout->addWidget(mAnimationLabel, 0, Qt::AlignTop);
    kSizesUI::widget.addHalfSpacing(layout);
    layout->addWidget(mTextLabel, 0, Qt::AlignTop);
    kSizesUI::widget.addHalfSpacing(layout);

    // With a size of 20 the panel is 240 wide, the animation 240 by 120 and the text 120 high. The
    // fixed heights reserve the same room whatever the tip's length.
    kSizesUI::widget.add(this, [this](const int s) {
        setFixedWidth(12 * s);
        mAnimationLabel->setFixedSize(12 * s, 6 * s);
        mTextLabel->setFixedHeight(6 * s);
    });
}

void TipsWidget::loadTips(const QString& folder)
{
    gInitShellResources();
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // by base name, in plain string order
    std::map<QString, Tip> tips;
    const auto entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile())
            continue;
        // The first of a tip's files creates the entry, so "a.gif" and "a.txt" fill the same one
        // in either order.
        Tip& tip = tips[entry.completeBaseName()];
        if (entry.suffix() == "gif") {
            tip.fAnimation = entry.filePath();
        } else if (entry.suffix() == "txt") {
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream stream(&file);
            stream.setCodec("UTF-8");
            tip.fTitle = stream.readLine();
            while (!stream.atEnd()) {
                // Blank lines right after the title add nothing, as the text is still empty, while
                // later ones count: "A", "", "B" becomes "A<br/><br/>B".
                if (!tip.fText.isEmpty())
                    tip.fText += "<br/>";
                tip.fText += stream.readLine();
            }
        }
    }
    mTips.clear();
    for (const auto& tip : tips)
        mTips << tip.second;
}

void TipsWidget::setCurrentTip(const int index)
{
    if (index < 0 || index >= mTips.count())
        return;
    mCurrentTip = index;
    const Tip& tip = mTips.at(index);
    mCounter->setText(QString::number(index + 1) + "/" + QString::number(mTips.count()));
    mTitle->setText("<h2>" + tip.fTitle + "</h2>");
    // Stopped before the file changes, so that the former animation ends even when the new tip has
    // none.
    mMovie.stop();
    mMovie.setFileName(tip.fAnimation);
    // a tip without an animation starts none: a movie of no file only warns
    if (!tip.fAnimation.isEmpty()) {
        mMovie.setScaledSize(mAnimationLabel->size());
        mMovie.start();
    }
    mTextLabel->setText(tip.fText);
}

void TipsWidget::previousTip()
{
    // With three tips, index 0 gives -1 and wraps to 2. Without tips the result is -1, which
    // setCurrentTip turns away.
    const int previous = mCurrentTip - 1;
    setCurrentTip(previous < 0 ? mTips.count() - 1 : previous);
}

void TipsWidget::nextTip()
{
    // The starting index of -1 leads to the first tip.
    const int next = mCurrentTip + 1;
    setCurrentTip(next >= mTips.count() ? 0 : next);
}

void TipsWidget::randomTip()
{
    // bounded() needs a range of at least one value.
    if (!mTips.isEmpty())
        setCurrentTip(QRandomGenerator::global()->bounded(mTips.count()));
}

void TipsWidget::showEvent(QShowEvent* const event)
{
    QWidget::showEvent(event);
    randomTip();
}
