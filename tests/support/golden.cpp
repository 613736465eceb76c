/*
 * Compares test pictures with golden images on disk or with each other. Both golden comparisons
 * load through loadGolden, which first rewrites the file when an update is asked for, then turns
 * away a missing golden or one of another size, so that their loops can use the same coordinates
 * in both images. The stroke functions look at alpha alone.
 */
#include "golden.h"

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace kelotest {

namespace {

// the golden in the image's format, or the reason there is none to compare with
::testing::AssertionResult loadGolden(const QImage& image, const QString& path, QImage& golden)
{
    // Only the variable's presence matters, so an empty value asks for the update too. The run
    // then goes on to compare with the file just written, and still fails if the picture does not
    // come back from it unchanged.
    if (qEnvironmentVariableIsSet("KELO_UPDATE_GOLDENS") && !image.save(path))
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    // A file that is missing or unreadable loads as a null image, which stays null through the
    // conversion, so one check afterwards covers both.
    golden = QImage(path).convertToFormat(image.format());
    if (golden.isNull())
        return ::testing::AssertionFailure() << "no golden image " << path.toStdString();
    if (golden.size() != image.size())
        return ::testing::AssertionFailure() << "golden " << path.toStdString() << " is "
                                             << golden.width() << "x" << golden.height();
    return ::testing::AssertionSuccess();
}

int channelDifference(const QRgb a, const QRgb b)
{
    // The largest of the four differences, not their sum: channels off by 3, 0, 10 and 2 give 10.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

::testing::AssertionResult matchesGolden(const QImage& image, const QString& path)
{
    QImage golden;
    if (const auto loaded = loadGolden(image, path, golden); !loaded)
        return loaded;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            if (image.pixel(x, y) == golden.pixel(x, y))
                continue;
            return ::testing::AssertionFailure()
                   << "pixel " << x << "," << y << " is "
                   << image.pixelColor(x, y).name(QColor::HexArgb).toStdString() << ", golden "
                   << golden.pixelColor(x, y).name(QColor::HexArgb).toStdString() << " in "
                   << path.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult matchesGoldenWithin(const QImage& image, const QString& path,
                                               const GoldenTolerance& tolerance)
{
    QImage golden;
    if (const auto loaded = loadGolden(image, path, golden); !loaded)
        return loaded;
    qint64 off = 0;
    int worst = 0;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            const int difference = channelDifference(image.pixel(x, y), golden.pixel(x, y));
            worst = std::max(worst, difference);
            if (difference > tolerance.channel)
                off++;
        }
    }
    // With the default tolerance a picture of 100 by 100 may have 20 pixels off, as 20 / 10000 is
    // just 0.002; 21 fail. The product is taken in 64 bits so that large pictures do not overflow
    // it.
    const double share = double(off) / (qint64(image.width()) * image.height());
    if (share <= tolerance.share)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << off << " pixels (" << share * 100 << " %) differ by more than " << tolerance.channel
           << " (at most " << worst << ") from " << path.toStdString();
}

::testing::AssertionResult sameStrokeCover(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "the pictures differ in size";
    long gotCover = 0;
    long expectedCover = 0;
    int largest = 0;
    for (int y = 0; y < got.height(); y++) {
        for (int x = 0; x < got.width(); x++) {
            const int a = qAlpha(got.pixel(x, y));
            const int b = qAlpha(expected.pixel(x, y));
            gotCover += a;
            expectedCover += b;
            largest = std::max(largest, std::abs(a - b));
        }
    }
    // Both divisions are in whole numbers: an expected cover of 10000 allows a drift of 50, one
    // below 200 allows none, and 255 / 8 is 31, so a pixel off by 32 fails. The sum finds a stroke
    // that is too thin or too wide; the single pixel finds one of equal cover that lies elsewhere.
    if (std::abs(gotCover - expectedCover) > expectedCover / 200 || largest > 255 / 8) {
        return ::testing::AssertionFailure() << "covers " << gotCover << " for " << expectedCover
                                             << ", a pixel's alpha off by up to " << largest;
    }
    return ::testing::AssertionSuccess() << "covers " << gotCover;
}

// An alpha of 1 is enough to count, so faint anti-aliased edges are part of the number.
int markedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

} // namespace kelotest
