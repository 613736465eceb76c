/*
 * Paints texts over a start-up picture. The constructor derives the text areas from the picture's
 * size, and drawContents, which QSplashScreen calls while painting, fills them with the fixed
 * texts and the current message.
 */
#include "kelosplash.h"

#include "Private/ksettings.h"
#include "kelobuild.h"

#include <QPainter>

KeloSplash::KeloSplash() : KeloSplash(kSettings::sIconsDir() + "/splash2.png") {}

KeloSplash::KeloSplash(const QString& imagePath) : QSplashScreen(QPixmap(), Qt::WindowFlags())
{
    mText = "Welcome to kelo, open-source 2D animation software.\n\n"
            "Further development will only be possible with your support. "
            "The Support entry of the menu bar tells you more.\n\n"
            "Please note that major version zero 0.x.y is for initial development; "
            "hence numerous bugs should be expected.";
    const QPixmap picture(imagePath);
    const int w = picture.width();
    const int h = picture.height();
    const int x = qRound(w * 0.03);
    const int width = qRound(w * 0.94);
    // Takes the top and height as fractions of the picture's height; the sides stay 3% clear. For
    // a picture of 1000 x 500, area(0.16, 0.42) is at 30, 80 and measures 940 x 210.
    const auto area = [&](const qreal top, const qreal height) {
        return QRect(x, qRound(h * top), width, qRound(h * height));
    };
    mTextRect = area(0.16, 0.42);
    mMessageRect = area(0.65, 0.08);
    mThankYouRect = area(0.72, 0.24);
    mBottomRect = area(0.91, 0.09);
    setPixmap(picture);
    setFixedSize(w, h);
}

QString KeloSplash::sBuildLine()
{
    // Keeps seven characters of the revision and drops whatever follows the first blank in the
    // date.
    return QString(KELO_REVISION).left(7) + " " + QString(KELO_BUILD_DATE).section(' ', 0, 0);
}

// The base handler, which hides the splash on a click, is not called, so a top-level splash stays
// up.
void KeloSplash::mousePressEvent(QMouseEvent*)
{
    // a top-level splash belongs to a start-up still running
    if (parentWidget())
        deleteLater();
}

QFont KeloSplash::textFont() const
{
    QFont result = font();
    result.setPointSizeF(result.pointSizeF() * 1.5);
    result.setFamily("FreeMono");
    return result;
}

void KeloSplash::drawContents(QPainter* const p)
{
    p->setPen(QColor(125, 125, 125));
    p->drawRect(mTextRect);
    p->drawRect(mMessageRect);

    p->setPen(Qt::white);
    p->setFont(textFont());
    const int m = textMargin();
    p->drawText(mTextRect.adjusted(m, m, -m, -m), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                mText);
    // The base drawContents is not called, so the alignment and colour given to showMessage have
    // no effect.
    p->drawText(mMessageRect, Qt::AlignCenter, message());

    p->setPen(Qt::gray);
    p->drawText(mThankYouRect, Qt::AlignLeft | Qt::AlignVCenter, "Thank you for your support!");
    p->drawText(mBottomRect, Qt::AlignLeft | Qt::AlignVCenter, KELO_AUTHOR);
    p->drawText(mBottomRect, Qt::AlignRight | Qt::AlignVCenter, sBuildLine());
}
