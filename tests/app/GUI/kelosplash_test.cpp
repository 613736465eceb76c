/*
 * Renders the splash picture for each interface size from 12 to 32, builds the splash from it and
 * compares measured text and pixels with the areas the splash reports. The application font is set
 * before the splash is built, as its text is measured with a font that may depend on it.
 */
#include "GUI/kelosplash.h"
#include "iconloader.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// At every interface size the splash is drawn at, its welcome text fits its area and the
// picture's art stays clear of the four text areas.
TEST(KeloSplash, WelcomeTextFitsAndTheArtKeepsOutOfTheTextAtEverySize)
{
    QTemporaryDir dir;
    const QFont systemFont = QApplication::font();
    // The application font is shared by the process; the guard restores it even when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([&systemFont]() { QApplication::setFont(systemFont); });
    const int systemHeight = QFontMetrics(systemFont).height();
    const QRgb ground = qRgb(0x26, 0x26, 0x26);
    for (int size = 12; size <= 32; size++) {
        SCOPED_TRACE(size);
        // the application font start-up sets for the size: three quarters of it high
        QFont font = systemFont;
        // The product is divided as integers: size 22 gives 66 / 4 = 16, and with a system height
        // of 20 the factor is 0.8.
        const qreal factor = qreal(3 * size / 4) / systemHeight;
        // pixelSize is -1 for a font given in points, so the unit the font really uses is scaled.
        if (font.pixelSize() == -1)
            font.setPointSizeF(systemFont.pointSizeF() * factor);
        else
            font.setPixelSize(qRound(systemFont.pixelSize() * factor));
        QApplication::setFont(font);

        const QString picture = dir.filePath(QString::number(size) + ".png");
        ASSERT_TRUE(IconLoader::generate(":/pixmaps/splash.svg", picture, size / 22.0));
        const KeloSplash splash(picture);
        const int m = splash.textMargin();
        const QRect area = splash.textRect().adjusted(m, m, -m, -m);
        const QRect needed =
            QFontMetrics(splash.textFont())
                .boundingRect(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, splash.text());
        EXPECT_TRUE(area.contains(needed)) << "needs " << needed.width() << " x " << needed.height()
                                           << ", has " << area.width() << " x " << area.height();

        const QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
        int art = 0;
        for (const QRect& rect : {splash.textRect(), splash.messageRect(), splash.thankYouRect(),
                                  splash.bottomRect()}) {
            // Clipping to the image keeps pixel() in range. QRect's bottom and right are the last
            // row and column inside, hence the <= in the loops.
            const QRect inside = rect & image.rect();
            for (int y = inside.top(); y <= inside.bottom(); y++) {
                for (int x = inside.left(); x <= inside.right(); x++)
                    art += image.pixel(x, y) != ground;
            }
        }
        EXPECT_EQ(art, 0) << "pixels of art inside the text areas";
    }
}
