/*
 * Refuses picture sizes that are empty, too long on a side or too large in area; checkHeader puts
 * the size a reader declares through the same test.
 */
#include "imagelimits.h"

#include "exceptions.h"

#include <QImageReader>

bool ImageLimits::fits(const QSize& size, const int maxSide)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    if (size.width() > maxSide || size.height() > maxSide)
        return false;
    // Widened before multiplying, because a large maxSide could let the product overflow int. The
    // bound is inclusive: 32768 x 32768 is exactly sMaxPixels and fits when maxSide is
    // sMaxDrawnSide.
    return qint64(size.width()) * size.height() <= sMaxPixels;
}

void ImageLimits::check(const QSize& size, const QString& what, const int maxSide)
{
    if (fits(size, maxSide))
        return;
    RuntimeThrow(what + " is " + QString::number(size.width()) + " x " +
                 QString::number(size.height()) + " pixels; at most " + QString::number(maxSide) +
                 " pixels a side and " + QString::number(sMaxPixels) +
                 " pixels in all can be read");
}

QSize ImageLimits::checkHeader(QImageReader& reader, const QString& what, const int maxSide)
{
    const QSize size = reader.size();
    if (!size.isValid())
        RuntimeThrow("Could not read the size of " + what + ": " + reader.errorString());
    check(size, what, maxSide);
    return size;
}
